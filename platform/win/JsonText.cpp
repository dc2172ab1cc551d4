#include "platform/win/JsonText.h"

#include "platform/win/Text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace win {

std::wstring JsonUnitsToWide(const nlohmann::json& array) {
    if (!array.is_array())
        return {};
    std::u16string units;
    units.reserve(array.size());
    for (const auto& element : array) {
        std::uint64_t value = 0;
        if (element.is_number_unsigned()) {
            value = element.get<std::uint64_t>();
        } else if (element.is_number_integer()) {
            value = static_cast<std::uint64_t>(element.get<std::int64_t>());
        } else if (element.is_number_float()) {
            const double d = element.get<double>();
            if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
                continue;
            value = static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
        } else if (element.is_boolean()) {
            value = element.get<bool>() ? 1 : 0;
        } else {
            continue;
        }
        units += static_cast<char16_t>(value & 0xFFFF);
    }
    return Utf16ToWide(units);
}

nlohmann::json WideToJsonUnits(std::wstring_view text) {
    nlohmann::json array = nlohmann::json::array();
    for (char16_t unit : WideToUtf16(text))
        array.push_back(static_cast<unsigned>(unit));
    return array;
}

} // namespace win
