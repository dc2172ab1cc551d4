// Reading the lighting settings files: member and element access that treats
// anything missing as null (so the JSON library's own type error reports it)
// and numbers taken the way the settings records keep them. The files
// themselves are read and written with core/SettingsFile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace settingsjson {

// The member of an object; a null value when it is missing or `object` is
// no object.
const nlohmann::json& Member(const nlohmann::json& object, std::string_view key);
// Element i of an array; a null value when it is missing or `array` is no
// array.
const nlohmann::json& Element(const nlohmann::json& array, std::size_t i);

// A number (or boolean) as int (win::JsonNumberAs): fractions are cut
// toward zero; a number an int cannot hold throws the library's
// out_of_range error, any other type its type error "type must be number,
// but is ...".
int ToInt(const nlohmann::json& value);
// A number (or boolean) converted to a 32-bit colour 0xAARRGGBB: its low 32
// bits (win::JsonNumberLowBits).
std::uint32_t ToUInt32(const nlohmann::json& value);
// Booleans only; anything else throws "type must be boolean, but is ...".
bool ToBool(const nlohmann::json& value);

} // namespace settingsjson
