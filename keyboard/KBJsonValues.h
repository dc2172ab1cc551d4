// Numbers of the keyboard's JSON files as the record's int fields: any JSON
// number is taken and limited to the field's range (a number too large for
// the field never wraps or overflows); anything else throws the JSON
// library's type error, like a typed get.
#pragma once

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

template <typename T> T JsonNumber(const nlohmann::json& value) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return d <= static_cast<double>(lo) ? lo : d >= static_cast<double>(hi) ? hi : static_cast<T>(d);
    }
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u >= static_cast<std::uint64_t>(hi) ? hi : static_cast<T>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        return i <= static_cast<std::int64_t>(lo)   ? lo
               : i >= static_cast<std::int64_t>(hi) ? hi
                                                    : static_cast<T>(i);
    }
    return value.get<T>(); // throws: "type must be number, but is ..."
}

inline int JsonInt(const nlohmann::json& value) {
    return JsonNumber<int>(value);
}
