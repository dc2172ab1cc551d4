/*
 * Reads and writes the lighting-mode table as a JSON object keyed by decimal mode number, and
 * keeps each entry's LedEn in step with a bitmask of offered modes. Three constexpr tables pair
 * each JSON key with a pointer to the LedModeEntry member it fills. ReadEntry and EntryObject walk
 * the same tables, so a key added to a table is both read and written. ReadLedTable fills a local
 * map and hands it over only after the document was parsed.
 */
#include "mouse/ui/LedModeTable.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/win/Text.h"
#include "uikit/PageJsonFile.h"

namespace {

// The integer fields of an entry, in the order of the file.
constexpr std::pair<const char*, int LedModeEntry::*> kIntKeys[] = {
    {"LedEn", &LedModeEntry::LedEn},
    {"LedColorTextEn", &LedModeEntry::LedColorTextEn},
    {"LedBrightTextEn", &LedModeEntry::LedBrightTextEn},
    {"LedBrightSliderEn", &LedModeEntry::LedBrightSliderEn},
    {"LedBrightEn", &LedModeEntry::LedBrightEn},
    {"LedSpeedTextEn", &LedModeEntry::LedSpeedTextEn},
    {"LedSpeedEn", &LedModeEntry::LedSpeedEn},
    {"LedSpeedSliderEn", &LedModeEntry::LedSpeedSliderEn},
    {"LedSymmeTextEn", &LedModeEntry::LedSymmeTextEn},
    {"LedSymmeEn", &LedModeEntry::LedSymmeEn},
    {"LedDirtectTextEn", &LedModeEntry::LedDirtectTextEn},
    {"LedBackwardValEn", &LedModeEntry::LedBackwardValEn},
    {"LedPositiveValEn", &LedModeEntry::LedPositiveValEn},
    {"LedTwowayValEn", &LedModeEntry::LedTwowayValEn},
    {"LedCoverValEn", &LedModeEntry::LedCoverValEn},
    {"LedSpeedMax", &LedModeEntry::LedSpeedMax},
    {"LedBrightMax", &LedModeEntry::LedBrightMax},
};

// The array members go through these pairs just like the integer ones; each holds kLedModeColours
// ints.
constexpr std::pair<const char*, std::array<int, kLedModeColours> LedModeEntry::*> kArrayKeys[] = {
    {"LedColor", &LedModeEntry::LedColor},
    {"LedColorEn", &LedModeEntry::LedColorEn},
};

constexpr std::pair<const char*, DuiLib::CDuiString LedModeEntry::*> kTextKeys[] = {
    {"LedName", &LedModeEntry::LedName},
    {"LedGif", &LedModeEntry::LedGif},
};

LedModeEntry ReadEntry(const nlohmann::json& object) {
    LedModeEntry entry;
    // Only a JSON string is taken for a text key; any other type leaves the default empty
    // CDuiString. The UTF-8 text is widened for the UI.
    for (const auto& [key, field] : kTextKeys) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string())
            entry.*field = DuiLib::CDuiString(win::Utf8ToWide(it->get<std::string>()));
    }
    for (const auto& [key, field] : kIntKeys)
        entry.*field = pagejson::IntOr(object, key);
    for (const auto& [key, field] : kArrayKeys) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_array())
            continue;
        auto& values = entry.*field;
        // The loop stops at the shorter of the two sizes, and the {} initialisation supplies the
        // zeros. A file array of 5 leaves slots 5 and 6 at 0, and one of 9 drops its last two.
        for (std::size_t i = 0; i < values.size() && i < it->size(); ++i)
            values[i] = pagejson::IntOf((*it)[i]);
    }
    return entry;
}

// Every key of every table is written whatever its value, so each written entry carries the full
// key set. The std::array members become JSON arrays of seven ints.
nlohmann::json EntryObject(const LedModeEntry& entry) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, field] : kTextKeys)
        object[key] = win::WideToUtf8((entry.*field).str());
    for (const auto& [key, field] : kIntKeys)
        object[key] = entry.*field;
    for (const auto& [key, field] : kArrayKeys)
        object[key] = entry.*field;
    return object;
}

} // namespace

pagejson::ReadResult ReadLedTable(const std::filesystem::path& file, LedModeTable& table,
                                  std::string* error) {
    pagejson::ReadResult result{};
    const auto document = pagejson::ReadObject(file, result, error);
    // ReadObject could not open or parse the file, so the caller's table is left as it was.
    if (!document)
        return result;
    // The whole table is replaced, so a mode that the file no longer lists disappears rather than
    // keeping its old entry.
    LedModeTable read;
    for (const auto& [name, value] : document->items()) {
        const std::optional<int> mode = pagejson::DecimalName(name, kLedModeCount);
        if (mode && value.is_object())
            read.emplace(*mode, ReadEntry(value));
    }
    table = std::move(read);
    return result;
}

bool WriteLedTable(const std::filesystem::path& file, const LedModeTable& table, std::string* error) {
    nlohmann::json document = nlohmann::json::object();
    // std::to_string gives the same decimal names that ReadLedTable accepts, e.g. mode 3 is
    // written as "3".
    for (const auto& [mode, entry] : table)
        document[std::to_string(mode)] = EntryObject(entry);
    return pagejson::Write(file, document, error);
}

bool SyncLedEnable(LedModeTable& table, int modeSwitches) {
    bool changed = false;
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        // Only bits 0 to 13 are looked at. For modeSwitches 0b101, modes 0 and 2 get LedEn 1, and
        // a mode 1 holding LedEn 1 is set to 0.
        const int bit = (modeSwitches >> mode) & 1;
        const auto it = table.find(mode);
        // A mode missing from the table counts as off. A clear bit for it therefore matches and
        // adds no entry; only a set bit reaches table[mode], which default-constructs the entry.
        const int current = it == table.end() ? 0 : it->second.LedEn;
        if (current == bit)
            continue;
        table[mode].LedEn = bit;
        changed = true;
    }
    return changed;
}
