/*
 * Reads and writes the colour picker's custom swatches as a JSON object of decimal target keys,
 * each with a "dpiCustColor" array. Reading builds a fresh map and moves it into the caller's only
 * after the whole object is walked, so a failed read leaves the old colours.
 */
#include "uikit/DpiColorFile.h"

#include <cstddef>
#include <limits>

#include "uikit/PageJsonFile.h"

namespace {

// Takes the value whether JSON holds it as signed or unsigned, if it lies in 0 to 4294967295; a
// float, string, negative or larger number gives kBlankSwatch.
std::uint32_t SwatchOf(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= std::numeric_limits<std::uint32_t>::max())
            return static_cast<std::uint32_t>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= 0 && v <= std::numeric_limits<std::uint32_t>::max())
            return static_cast<std::uint32_t>(v);
    }
    return kBlankSwatch;
}

} // namespace

pagejson::ReadResult ReadDpiColorFile(const std::filesystem::path& file, CustomColourMap& colours,
                                      std::string* error) {
    pagejson::ReadResult result{};
    const auto document = pagejson::ReadObject(file, result, error);
    if (!document)
        return result;
    CustomColourMap read;
    for (const auto& [name, value] : document->items()) {
        const std::optional<int> key = pagejson::DecimalName(name, std::numeric_limits<int>::max());
        if (!key || !value.is_object())
            continue;
        const auto list = value.find("dpiCustColor");
        if (list == value.end() || !list->is_array())
            continue;
        SwatchColours swatches;
        swatches.fill(kBlankSwatch);
        // Copies at most eight elements: a 3-element array leaves places 3 to 7 blank, and a
        // 10-element array loses its last two.
        for (std::size_t i = 0; i < swatches.size() && i < list->size(); ++i)
            swatches[i] = SwatchOf((*list)[i]);
        read[*key] = swatches;
    }
    colours = std::move(read);
    return result;
}

bool WriteDpiColorFile(const std::filesystem::path& file, const CustomColourMap& colours,
                       std::string* error) {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, swatches] : colours)
        document[std::to_string(key)] = {{"dpiCustColor", swatches}};
    return pagejson::Write(file, document, error);
}

int TargetKeyOf(std::wstring_view name) {
    int value = 0;
    int digits = 0;
    for (wchar_t c : name) {
        // Non-digits are skipped wherever they stand and digits past the ninth are ignored, so the
        // value stays below 10^9 and fits an int: "Color12_3" gives 123.
        if (c < L'0' || c > L'9' || digits == 9)
            continue;
        value = value * 10 + (c - L'0');
        ++digits;
    }
    return value;
}
