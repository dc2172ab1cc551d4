/*
 * Gives the settings readers lookups that never fail on a missing member or element: Member and
 * Element return a reference into the document or to one shared null, so the conversion step is
 * where a missing value shows up.
 */
#include "multidevice/SettingsJson.h"

#include "platform/win/JsonNumber.h"

namespace settingsjson {

namespace {

const nlohmann::json& Null() {
    // This is a function-local static, so the returned reference stays valid after the call and
    // lookups can be chained on it.
    static const nlohmann::json null;
    return null;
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
    return win::JsonNumberAs<int>(value);
}

std::uint32_t ToUInt32(const nlohmann::json& value) {
    return win::JsonNumberLowBits<std::uint32_t>(value);
}

bool ToBool(const nlohmann::json& value) {
    return value.get<bool>();
}

} // namespace settingsjson
