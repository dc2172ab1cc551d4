/*
 * Holds the main window's decisions that depend only on their inputs. Most helpers are pure
 * functions. ChooseRememberedDevice also reads Set.ini and writes Head and Tail into each chip
 * record. PresentLedModes reads a device's led.json. MiddleClickDetector keeps the time of the
 * last unpaired press between calls.
 */
#include "shell/StartupRules.h"

#include "core/SettingsFile.h"
#include "platform/win/Profile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// key, '=' and value together may take at most 199 characters: a 10-character key with a
// 189-character value gives 200 and is skipped.
constexpr std::size_t kMaxPublicLedEntry = 199;

// The index is bounds-checked before the list is read; the device must exist (Exist 1) and carry
// the record's key.
bool IsPresentWithKey(const FindDev& devices, int index, const DuiLib::CDuiString& key) {
    if (index < 0 || index >= static_cast<int>(devices.m_QorDeive.size()))
        return false;
    const DevEntry& entry = devices.m_QorDeive[static_cast<std::size_t>(index)];
    return entry.Exist == 1 && entry.ChipString == key;
}

} // namespace

bool IsSilentSwitch(std::wstring_view commandLine) {
    return commandLine == L"-silent";
}

bool HideAtStart(std::wstring_view commandLine, int automaticallyOpen, int automaticallyHide) {
    return automaticallyOpen != 0 && automaticallyHide != 0 && IsSilentSwitch(commandLine);
}

std::map<std::wstring, int>
ParsePublicLed(const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
    std::map<std::wstring, int> table;
    for (const auto& [key, value] : entries) {
        // emplace leaves an existing key untouched, so a repeated key keeps its first value.
        // wcstol reads leading digits: "12abc" gives 12, "abc" gives 0.
        if (value.empty() || key.size() + 1 + value.size() > kMaxPublicLedEntry)
            continue;
        table.emplace(key, static_cast<int>(std::wcstol(value.c_str(), nullptr, 10)));
    }
    return table;
}

int ChooseRememberedDevice(FindDev& devices, const std::filesystem::path& setIni) {
    std::optional<int> chosen;
    for (ChipEntry& record : devices.m_ChipList) {
        const std::wstring key = record.ChipString.str();
        // Tail holds the record's enabled flag; Head, the stored index, is read only for enabled
        // records.
        record.Tail = win::GetPrivateProfileInt(L"Device", key + L"En", 0, setIni);
        if (record.Tail == 0)
            continue;
        record.Head = win::GetPrivateProfileInt(L"Device", key, 0, setIni);
        // Only the first matching record chooses; later ones still get Head and Tail filled.
        if (!chosen && IsPresentWithKey(devices, record.Head, record.ChipString))
            chosen = record.Head;
    }
    // The default -1 fails the bounds check. A match here overrides the first loop: if record A
    // chose 2 but curDeviceID 0 names a present device with enabled record B's key, 0 is returned.
    const int current = win::GetPrivateProfileInt(L"Device", L"curDeviceID", -1, setIni);
    for (const ChipEntry& record : devices.m_ChipList)
        if (record.Tail != 0 && IsPresentWithKey(devices, current, record.ChipString))
            chosen = current;
    return chosen.value_or(-1);
}

std::vector<std::vector<int>> DeviceBarRows(const std::vector<int>& presentDevices) {
    constexpr std::size_t kPerRow = 3;
    std::vector<std::vector<int>> rows;
    // Seven devices give rows of 3, 3 and 1; no devices give no rows.
    for (std::size_t i = 0; i < presentDevices.size(); ++i) {
        if (i % kPerRow == 0)
            rows.emplace_back();
        rows.back().push_back(presentDevices[i]);
    }
    return rows;
}

std::optional<int> StepDpiLevel(int code, int current, const std::array<bool, kDpiLevels>& enabled) {
    const auto on = [&](int level) { return level >= 0 && level < kDpiLevels && enabled[level]; };
    switch (code) {
    case 12: // down
        // Example: enabled levels {0, 2}, current 3 gives 2; current 0 gives nullopt.
        for (int level = current - 1; level >= 0; --level)
            if (on(level))
                return level;
        return std::nullopt;
    case 11: // up
        for (int level = current + 1; level < kDpiLevels; ++level)
            if (on(level))
                return level;
        return std::nullopt;
    case 6: // cycle
        for (int i = 1; i <= kDpiLevels; ++i) {
            // The double modulo keeps the result in 0..5 even for a negative current: current 5
            // with i = 1 gives 0. i reaches 6, so current itself is tried last and is returned
            // when it is the only enabled level.
            const int level = ((current + i) % kDpiLevels + kDpiLevels) % kDpiLevels;
            if (on(level))
                return level;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<int> NextLedMode(int mode, const std::array<bool, kLedModes>& present) {
    // i stops below 14, so mode itself is never returned: mode 13 with present[0] gives 0.
    for (int i = 1; i < kLedModes; ++i) {
        const int next = ((mode + i) % kLedModes + kLedModes) % kLedModes;
        if (present[static_cast<std::size_t>(next)])
            return next;
    }
    return std::nullopt;
}

std::array<bool, kLedModes> PresentLedModes(const std::filesystem::path& deviceFolder) {
    std::array<bool, kLedModes> present;
    // All modes stay present when the file is missing or not an object.
    present.fill(true);
    const auto read = settingsfile::ReadJsonFile(deviceFolder / "Config" / "led.json");
    if (!read || !read->is_object())
        return present;
    const nlohmann::json& doc = *read;
    for (int mode = 0; mode < kLedModes; ++mode) {
        // Modes are keyed "0" to "13". In a readable file, a missing or non-object entry marks
        // that mode absent.
        const auto it = doc.find(std::to_string(mode));
        bool on = false;
        if (it != doc.end() && it->is_object()) {
            const auto en = it->find("LedEn");
            // Any non-zero number counts, 1 or 0.5; a string "1" does not.
            on = en != it->end() && en->is_number() && en->get<double>() != 0.0;
        }
        present[static_cast<std::size_t>(mode)] = on;
    }
    return present;
}

bool MiddleClickDetector::Press(std::uint32_t now, std::uint32_t doubleClickTime) {
    // Unsigned subtraction still gives the elapsed time across the tick wrap: last 4294967290, now
    // 5 gives 11.
    if (m_pending && now - m_last < doubleClickTime) {
        // Cleared so a third press starts a new pair instead of completing another.
        m_pending = false;
        m_last = 0;
        return true;
    }
    m_pending = true;
    m_last = now;
    return false;
}

bool IsDpiFunction(int code) {
    return code == 6 || code == 11 || code == 12;
}

bool IsProfileFunction(int code) {
    return code >= 22 && code <= 26;
}

int SavedFunction(const MouseConfigData& record, int button) {
    // An out-of-range CurProfile selects the nearest profile: below 0 gives 0, above the last
    // gives kMouseProfiles - 1.
    const int profile = std::clamp(record.CurProfile, 0, kMouseProfiles - 1);
    const auto& keys = record.KeyLists[static_cast<std::size_t>(profile)];
    // The key is kMouseKeyPrefix followed by the button number in decimal.
    const auto it = keys.find(DuiLib::CDuiString(std::wstring(kMouseKeyPrefix) + std::to_wstring(button)));
    return it == keys.end() ? 0 : it->second.Code;
}

bool LevelEnabled(const MouseConfigData& record, int level) {
    return level >= 0 && level < static_cast<int>(record.DpiList.size()) &&
           record.DpiList[static_cast<std::size_t>(level)].Enable == 1;
}
