/*
 * Provides helpers over the loaded mouse settings for the key panel. They map mark-button names to
 * entry names and look up entries in the current profile's key list. StoreKeyChoice writes a
 * choice into an entry and moves the store macros' bound-key counts by the change it caused. It
 * counts macro-bound entries over all profiles before and after the write, so the counts stay
 * right whichever entry changed. FindMacroPlace and MacroAt convert between GUIDs and group and
 * macro indexes.
 */
#include "mouse/ui/KeyEntries.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

#include "mouse/ui/KeyPages.h"

namespace {

constexpr std::wstring_view kMarkPrefix = L"btn_MouseKey_Mark";

using GuidPair = std::pair<std::wstring, std::wstring>;

// How many entries of all profiles bind each store macro (by GUIDs).
std::map<GuidPair, int> CountBoundEntries(const MouseConfigData& config) {
    // Only entries with the macro code and a non-empty macro GUID are counted, keyed by the group
    // GUID and macro GUID together.
    std::map<GuidPair, int> counts;
    for (const MouseKeyList& keys : config.KeyLists)
        for (const auto& [name, key] : keys)
            if (key.Code == keypages::kMacroCode && !key.MacGuid.IsEmpty())
                ++counts[{key.GrpGuid.str(), key.MacGuid.str()}];
    return counts;
}

} // namespace

DuiLib::CDuiString KeyEntryName(const DuiLib::CDuiString& buttonName) {
    const std::wstring& name = buttonName.str();
    // The mark prefix may appear anywhere in the name. The text before it is dropped and the text
    // after it is kept: "btn_MouseKey_Mark3" gives the entry prefix followed by "3".
    const std::size_t at = name.find(kMarkPrefix);
    if (at == std::wstring::npos)
        return buttonName;
    return DuiLib::CDuiString(std::wstring(kMouseKeyPrefix) + name.substr(at + kMarkPrefix.size()));
}

// Digits are taken from anywhere in the name ("b2_x5" gives 25) and capped at INT_MAX.
int ButtonNumber(const DuiLib::CDuiString& name) {
    long value = 0;
    for (wchar_t c : name.str())
        if (c >= L'0' && c <= L'9')
            value = std::min<long>(value * 10 + (c - L'0'), INT_MAX);
    return static_cast<int>(value);
}

MouseKeyList& CurrentKeys(MouseConfigData& config) {
    // The mask keeps the index within 0..3 (a CurProfile of 5 selects list 1), so KeyLists must
    // hold at least four lists.
    return config.KeyLists[static_cast<std::size_t>(config.CurProfile & 3)];
}

const MouseKeyList& CurrentKeys(const MouseConfigData& config) {
    return config.KeyLists[static_cast<std::size_t>(config.CurProfile & 3)];
}

MouseKeyRecord* FindKeyEntry(MouseConfigData& config, const DuiLib::CDuiString& entryName) {
    MouseKeyList& keys = CurrentKeys(config);
    const auto it = keys.find(entryName);
    return it == keys.end() ? nullptr : &it->second;
}

bool IsOnlyLeftClick(const MouseConfigData& config, const DuiLib::CDuiString& entryName) {
    const MouseKeyList& keys = CurrentKeys(config);
    const auto it = keys.find(entryName);
    if (it == keys.end() || it->second.Code != keypages::kLeftClickCode)
        return false;
    return std::none_of(keys.begin(), keys.end(), [&](const auto& key) {
        return key.first != entryName && key.second.Code == keypages::kLeftClickCode;
    });
}

bool StoreKeyChoice(MouseConfigData& config, MacroStore* store, const DuiLib::CDuiString& entryName,
                    const KeyChoice& choice) {
    MouseKeyRecord* entry = FindKeyEntry(config, entryName);
    if (!entry)
        return false;
    // Choosing the left click always passes. Any other choice is refused before anything is
    // written when the entry holds the profile's only left click.
    if (choice.code != keypages::kLeftClickCode && IsOnlyLeftClick(config, entryName))
        return false;
    // These counts must be taken before the entry is written.
    const auto before = CountBoundEntries(config);
    entry->Code = choice.code;
    entry->Caption = choice.text;
    entry->GrpGuid = choice.grpGuid;
    entry->MacGuid = choice.macGuid;
    // Without a store, the entry is still written but no count moves.
    if (!store)
        return true;
    const auto after = CountBoundEntries(config);
    for (MacroGroup& group : store->m_MacroGroups) {
        for (MacroInfo& macro : group.Macros) {
            const GuidPair key{group.GrpGuid.str(), macro.MacroGuid.str()};
            const auto was = before.find(key);
            const auto now = after.find(key);
            // A macro bound by 2 entries before and 1 after gets -1, so a BindKeys of 5 becomes 4.
            // Macros that do not appear in the store are not touched.
            const int change =
                (now == after.end() ? 0 : now->second) - (was == before.end() ? 0 : was->second);
            if (change != 0)
                macro.BindKeys = std::max(0, macro.BindKeys + change);
        }
    }
    return true;
}

std::optional<MacroPlace> FindMacroPlace(const MacroStore& store, const DuiLib::CDuiString& grpGuid,
                                         const DuiLib::CDuiString& macGuid) {
    const auto& groups = store.m_MacroGroups;
    // The group GUID must match before its macros are searched. The first match in group order
    // wins.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].GrpGuid != grpGuid)
            continue;
        const auto& macros = groups[g].Macros;
        for (std::size_t m = 0; m < macros.size(); ++m)
            if (macros[m].MacroGuid == macGuid)
                return MacroPlace{static_cast<int>(g), static_cast<int>(m)};
    }
    return std::nullopt;
}

const MacroInfo* MacroAt(const MacroStore& store, int group, int macro) {
    // Either index out of range gives null.
    if (group < 0 || group >= static_cast<int>(store.m_MacroGroups.size()))
        return nullptr;
    const auto& macros = store.m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    return macro >= 0 && macro < static_cast<int>(macros.size()) ? &macros[static_cast<std::size_t>(macro)]
                                                                 : nullptr;
}
