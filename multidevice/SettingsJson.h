// Reading the lighting settings files: member and element access that treats
// anything missing as null (so the JSON library's own type error reports it),
// numbers taken the way the settings records keep them, and the
// load-or-create rule the pad and shared-lighting files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace settingsjson {

// The member of an object; a null value when it is missing or `object` is
// no object.
const nlohmann::json& Member(const nlohmann::json& object, std::string_view key);
// Element i of an array; a null value when it is missing or `array` is no
// array.
const nlohmann::json& Element(const nlohmann::json& array, std::size_t i);

// A number (or boolean) as int: integers keep their low 32 bits, fractions
// are cut toward zero and held to the int range. Any other type throws the
// library's type error "type must be number, but is ...".
int ToInt(const nlohmann::json& value);
// The same as a 32-bit unsigned value (a colour 0xAARRGGBB).
std::uint32_t ToUInt32(const nlohmann::json& value);
// Booleans only; anything else throws "type must be boolean, but is ...".
bool ToBool(const nlohmann::json& value);

// What a settings record does with its file.
struct RecordOps {
    std::function<void()> setDefaults;               // factory values
    std::function<void(const nlohmann::json&)> read; // fill from a parsed file
    std::function<nlohmann::json()> write;           // the file's document
};

// Load-or-create:
// - a readable file that parses is read;
// - a missing file is created with the defaults;
// - a file that exists but cannot be read leaves the defaults in the record
//   and the file as it is;
// - a file that is not valid JSON is moved aside (kept next to it as
//   "<name>.invalid", numbered when that exists) and replaced by the factory
//   file of the same folder ("Reset" + name) when that one parses, else by
//   the defaults.
void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops);

// Writes the document with an indent of 4, atomically; false (with a
// debugger line) when the file could not be written.
bool WriteSettingsFile(const std::filesystem::path& file, const nlohmann::json& document);

// The factory file that belongs to a settings file: "Reset" + its name in
// the same folder; empty when the file already is a factory file.
std::filesystem::path FactoryFileFor(const std::filesystem::path& file);

} // namespace settingsjson
