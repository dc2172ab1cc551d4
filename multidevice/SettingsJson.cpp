#include "multidevice/SettingsJson.h"

#include <cmath>
#include <limits>

namespace settingsjson {

namespace {

const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}

// Low 32 bits of a JSON number; throws the library's type error otherwise.
std::uint32_t LowBits(const nlohmann::json& value) {
    if (value.is_number_unsigned())
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    if (value.is_boolean())
        return value.get<bool>() ? 1u : 0u;
    return static_cast<std::uint32_t>(value.get<int>()); // throws for non-numbers
}

double Truncated(const nlohmann::json& value, double low, double high) {
    const double d = std::trunc(value.get<double>());
    if (d < low)
        return low;
    if (d > high)
        return high;
    return d;
}

} // namespace

const nlohmann::json& Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return Null();
    const auto it = object.find(key);
    return it == object.end() ? Null() : *it;
}

const nlohmann::json& Element(const nlohmann::json& array, std::size_t i) {
    if (!array.is_array() || i >= array.size())
        return Null();
    return array[i];
}

int ToInt(const nlohmann::json& value) {
    if (value.is_number_float())
        return static_cast<int>(
            Truncated(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return static_cast<int>(LowBits(value));
}

std::uint32_t ToUInt32(const nlohmann::json& value) {
    if (value.is_number_float())
        return static_cast<std::uint32_t>(Truncated(value, 0.0, std::numeric_limits<std::uint32_t>::max()));
    return LowBits(value);
}

bool ToBool(const nlohmann::json& value) {
    return value.get<bool>();
}

} // namespace settingsjson
