/*
 * Converts between wide strings and JSON arrays of UTF-16 code units, passing through a UTF-16
 * string in both directions.
 */
#include "platform/win/JsonText.h"

#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

#include <nlohmann/json.hpp>

namespace win {

std::wstring JsonUnitsToWide(const nlohmann::json& array) {
    if (!array.is_array())
        return {};
    std::u16string units;
    units.reserve(array.size());
    for (const auto& element : array)
        if (const auto unit = CheckedJsonLowBits<std::uint16_t>(element))
            units += static_cast<char16_t>(*unit);
    return Utf16ToWide(units);
}

nlohmann::json WideToJsonUnits(std::wstring_view text) {
    nlohmann::json array = nlohmann::json::array();
    for (char16_t unit : WideToUtf16(text))
        array.push_back(static_cast<unsigned>(unit));
    return array;
}

} // namespace win
