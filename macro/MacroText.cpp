#include "macro/MacroText.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/win/Text.h"

char* WideToMultiByte(char* buffer, const wchar_t* text, int capacityBytes, unsigned /*codePage*/) {
    if (buffer == nullptr || text == nullptr)
        return nullptr;
    if (capacityBytes > 0)
        buffer[0] = '\0';
    const std::string narrow = win::WideToUtf8(text);
    if (capacityBytes <= 0 || narrow.size() + 1 > static_cast<std::size_t>(capacityBytes))
        return nullptr;
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    return buffer;
}

std::vector<std::int32_t> TextToCodeUnits(const DuiLib::CDuiString& text) {
    const std::u16string units = win::WideToUtf16(TextView(text));
    return std::vector<std::int32_t>(units.begin(), units.end());
}

nlohmann::json TextToJsonUnits(const DuiLib::CDuiString& text) {
    nlohmann::json array = nlohmann::json::array();
    for (std::int32_t unit : TextToCodeUnits(text))
        array.push_back(unit);
    return array;
}

std::uint32_t JsonNumber(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned:
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_integer:
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18)
            return 0;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)));
    }
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1u : 0u;
    default:
        // Throws the library's "type must be number, but is ..." error.
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    }
}

DuiLib::CDuiString JsonUnitsToText(const nlohmann::json& units) {
    if (!units.is_array())
        units.get<std::vector<std::int64_t>>(); // throws the library's type error
    // Every element is checked; the text ends at the first 0 unit.
    std::u16string text;
    for (const auto& element : units)
        text.push_back(static_cast<char16_t>(JsonNumber(element) & 0xFFFF));
    const auto end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return FromWide(win::Utf16ToWide(text));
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
    if (!(in >> value))
        return false;
    char rest = 0;
    return !(in >> rest);
}
