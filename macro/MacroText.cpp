/*
 * Converts the UI's wide strings to and from UTF-16 code-unit arrays, JSON unit arrays, and UTF-8,
 * delegating the encoding work to the win helpers.
 */
#include "macro/MacroText.h"

#include <sstream>
#include <utility>

#include "platform/win/JsonNumber.h"
#include "platform/win/JsonText.h"
#include "platform/win/Text.h"

std::vector<std::int32_t> TextToCodeUnits(const DuiLib::CDuiString& text) {
    const std::u16string units = win::WideToUtf16(TextView(text));
    // Each char16_t is widened into an int32, so every value from 0 to 65535 is kept as it is.
    return std::vector<std::int32_t>(units.begin(), units.end());
}

nlohmann::json TextToJsonUnits(const DuiLib::CDuiString& text) {
    return win::WideToJsonUnits(TextView(text));
}

std::uint32_t JsonNumber(const nlohmann::json& value) {
    return win::JsonNumberLowBits<std::uint32_t>(value);
}

DuiLib::CDuiString JsonUnitsToText(const nlohmann::json& units) {
    if (!units.is_array())
        units.get<std::vector<std::int64_t>>(); // throws the library's type error
    // Every element is checked; the text ends at the first 0 unit.
    std::u16string text;
    for (const auto& element : units)
        text.push_back(static_cast<char16_t>(JsonNumber(element) & 0xFFFF));
    return CodeUnitsToText(std::move(text));
}

DuiLib::CDuiString CodeUnitsToText(std::u16string units) {
    const auto end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    // A view is given rather than the buffer, so units after the cut are not converted.
    return FromWide(win::Utf16ToWide(units));
}

std::string ToNarrow(const DuiLib::CDuiString& text) {
    return win::WideToUtf8(TextView(text));
}

DuiLib::CDuiString FromNarrow(std::string_view narrow) {
    return FromWide(win::Utf8ToWide(narrow));
}

DuiLib::CDuiString FromWide(std::wstring_view wide) {
    return DuiLib::CDuiString(std::wstring(wide));
}

bool IsIntegerText(std::string_view text) {
    std::istringstream in{std::string(text)};
    int value = 0;
    // Leading white space is skipped by the read; the read fails on a non-digit start or on a
    // value outside int, so "3000000000" is false.
    if (!(in >> value))
        return false;
    char rest = 0;
    // Any further non-space character rejects the text: " 42 " is true, "42x" is false.
    return !(in >> rest);
}
