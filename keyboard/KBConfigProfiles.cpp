// Operations over the four profiles of a keyboard's settings record.
#include <algorithm>

#include "keyboard/KBConfigData.h"

using DuiLib::CDuiString;

// Each key takes the first matrix place whose code equals its default code, in the matrix's
// iteration order, or kKBNoPosition when none does. That place is written to the same key name in
// every profile, so ReadKeyMapIni and the profile maps must be filled first.
void KBConfigData::AssignKeyPositions() {
    if (m_ProfileKeys.empty())
        return;
    for (const auto& [name, item] : m_ProfileKeys.front()) {
        CDuiString position = kKBNoPosition;
        // 0 marks an empty matrix position, never a key.
        for (const auto& [place, code] : m_KeyMatrix) {
            if (code != 0 && code == item.defaultCode) {
                position = place;
                break;
            }
        }
        for (auto& profile : m_ProfileKeys) {
            auto found = profile.find(name);
            if (found != profile.end())
                found->second.position = position;
        }
    }
}

void KBConfigData::ResetProfiles() {
    for (auto& profile : m_ProfileKeys) {
        for (auto& [name, item] : profile) {
            item.code = item.defaultCode;
            item.grpGuid = L"";
            item.macGuid = L"";
        }
    }
    // m_UsedMacros ends with one empty entry per profile, whatever size it had before.
    m_UsedMacros.assign(kKBProfileCount, {});
}

int KBConfigData::CurrentProfile() const {
    // An out-of-range value is pulled to the nearest profile: -1 gives 0.
    return std::clamp(curporfile, 0, kKBProfileCount - 1);
}
