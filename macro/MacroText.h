// Small text helpers of the macro model: names as arrays of UTF-16 code
// units, narrow (UTF-8) text, and the integer test used for unique names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dui/string/CDuiString.h"

// The UTF-16 code units of a text (each held in a 32-bit integer); lossless.
std::vector<std::int32_t> TextToCodeUnits(const DuiLib::CDuiString& text);

// A JSON array of the text's UTF-16 code units.
nlohmann::json TextToJsonUnits(const DuiLib::CDuiString& text);

// Reads a JSON array of code units: every element must be a number or a
// boolean (cut to 16 bits), otherwise nlohmann::json's type error is thrown
// ("type must be number, but is ..."); the text ends at the array's end or
// at a 0 element. A value that is not an array throws the same way.
DuiLib::CDuiString JsonUnitsToText(const nlohmann::json& units);
// The text of UTF-16 code units, ending at the first 0 unit.
DuiLib::CDuiString CodeUnitsToText(std::u16string units);

// A view of a text's characters.
inline std::wstring_view TextView(const DuiLib::CDuiString& text) {
    return std::wstring_view(text.GetData(), static_cast<std::size_t>(text.GetLength()));
}

// A JSON number or boolean as an unsigned value cut to 32 bits
// (win::JsonNumberLowBits: floating point truncated); any other type throws
// nlohmann::json's type error ("type must be number, but is ..."), a
// floating-point value outside the 64-bit range its out_of_range error.
std::uint32_t JsonNumber(const nlohmann::json& value);

// Wide <-> narrow (UTF-8) for GUIDs and binding texts.
std::string ToNarrow(const DuiLib::CDuiString& text);
DuiLib::CDuiString FromNarrow(std::string_view narrow);
DuiLib::CDuiString FromWide(std::wstring_view wide);

// True when the narrow text holds one 32-bit integer and nothing else but
// white space around it.
bool IsIntegerText(std::string_view text);
