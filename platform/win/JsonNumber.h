// Numbers read from JSON files: the one checked conversion every reader
// uses. A JSON number may be an integer of up to 64 bits, an unsigned one or
// a floating-point value; a field of the programs holds 8, 16 or 32 bits.
// Converting without a check wraps integers silently and is undefined for a
// floating-point value outside the field's range.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace win {

// The value of a JSON number or boolean as T when T can hold it: integers
// as they are, floating point cut toward zero, false and true as 0 and 1.
// Nothing for any other type, for NaN and infinities and for a value outside
// T's range.
template <std::integral T, typename Json> std::optional<T> CheckedJsonNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.template get<std::uint64_t>();
        return std::in_range<T>(u) ? std::optional<T>(static_cast<T>(u)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.template get<std::int64_t>();
        return std::in_range<T>(i) ? std::optional<T>(static_cast<T>(i)) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.template get<double>());
        // T's range as doubles: [-2^digits, 2^digits) for signed types,
        // [0, 2^digits) for unsigned ones; both ends are exact.
        const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double low = std::numeric_limits<T>::is_signed ? -end : 0.0;
        if (!(d >= low && d < end))
            return std::nullopt; // NaN fails both comparisons
        return static_cast<T>(d);
    }
    if (value.is_boolean())
        return static_cast<T>(value.template get<bool>() ? 1 : 0);
    return std::nullopt;
}

// The value as T, as CheckedJsonNumber takes it. Anything else throws the
// JSON library's errors, so a reader's error handling covers both: a value
// that is no number "type must be number, but is ..." (302), a number T
// cannot hold "number out of range" (406).
template <std::integral T, typename Json> T JsonNumberAs(const Json& value) {
    if (const auto number = CheckedJsonNumber<T>(value))
        return *number;
    if (!value.is_number() && !value.is_boolean())
        return value.template get<T>(); // throws the type error
    throw nlohmann::json::out_of_range::create(406, "number out of range: " + value.dump(), &value);
}

// The value's low bits as T, for fields whose file format says a number is
// cut to the field's width (a 32-bit colour, a byte of a step table): every
// 64-bit integer is taken and cut, floating point is cut toward zero and
// must lie within the 64-bit range. Nothing for anything else.
template <std::integral T, typename Json> std::optional<T> CheckedJsonLowBits(const Json& value) {
    if (value.is_number_unsigned())
        return static_cast<T>(value.template get<std::uint64_t>());
    if (const auto number = CheckedJsonNumber<std::int64_t>(value))
        return static_cast<T>(*number);
    return std::nullopt;
}

// CheckedJsonLowBits that throws as JsonNumberAs.
template <std::integral T, typename Json> T JsonNumberLowBits(const Json& value) {
    if (const auto number = CheckedJsonLowBits<T>(value))
        return *number;
    return static_cast<T>(JsonNumberAs<std::int64_t>(value)); // throws
}

} // namespace win
