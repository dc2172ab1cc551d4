// Key-map preparation (function kinds to device key codes and consumer
// usages) and the direct commands of the older device generations.
#include "macro/RandomDelay.h"
#include "mouse/MouseApply4th.h"

namespace {

// Maps kinds 29..39 to consumer usage numbers; every other kind gives 0.
int ConsumerUsageOfKind(int kind) {
    switch (kind) {
    case 29:
        return 0x223;
    case 30:
        return 0x183;
    case 31:
        return 0x18A;
    case 32:
        return 0xE9;
    case 33:
        return 0xEA;
    case 34:
        return 0xB6;
    case 35:
        return 0xB5;
    case 36:
        return 0xE2;
    case 37:
        return 0xCD;
    case 38:
        return 0x192;
    case 39:
        return 0xB7;
    default:
        return 0;
    }
}

// A macro is empty only when all four step counters are zero; PrepareShortcutMacros then leaves
// its slot at code 0.
bool HasSteps(const MacroInfo& macro) {
    const MacroStepTable& t = macro.MacData;
    return t.num != 0 || t.numXY != 0 || t.numWhl != 0 || t.numCpi != 0;
}

// Matches the group GUID first, then the macro GUID inside that group, returning the first hit.
// The pointer refers into groups and is valid only while that vector is unchanged.
const MacroInfo* ByGuid(const std::vector<MacroGroup>& groups, const DuiLib::CDuiString& grp,
                        const DuiLib::CDuiString& mac) {
    for (const MacroGroup& group : groups) {
        if (!(group.GrpGuid == grp))
            continue;
        for (const MacroInfo& macro : group.Macros)
            if (macro.MacroGuid == mac)
                return &macro;
    }
    return nullptr;
}

// Negative or past-the-end indexes give null instead of touching the list.
template <class List> const MacroInfo* At(const List& list, long index) {
    return (index >= 0 && index < static_cast<long>(list.size())) ? &list[index] : nullptr;
}

} // namespace

// Resolves the slot's stored kind; out-of-range profile or slot gives null.
const MacroInfo* MouseApply4th::SlotMacro(int p, int k) const {
    if (p < 0 || p >= kMouseProfiles || k < 0 || k >= kMouseSlots)
        return nullptr;
    return SlotMacro(p, k, m_Kind[p][k]);
}

// Kinds below 40 are key functions with no macro. The gun test comes before the preset fallback
// because gun kinds are also 40 or above; kind 43 resolves to preset 3.
const MacroInfo* MouseApply4th::SlotMacro(int p, int k, int kind) const {
    if (p < 0 || p >= kMouseProfiles || k < 0 || k >= kMouseSlots)
        return nullptr;
    if (kind < 40)
        return nullptr;
    // Both programs bind by the same kinds: one mouse, one set of settings,
    // one image. A binding whose macro is gone leaves the slot unbound: it
    // never falls back to another macro.
    if (kind == 50)
        return ByGuid(m_MacroGroups, m_GrpGuid[p][k], m_MacGuid[p][k]);
    if (kind == 60)
        return At(m_LeftMacros, 0);
    if (kind == 100) {
        const auto profile = m_ShortcutMacros.find(p);
        if (profile == m_ShortcutMacros.end())
            return nullptr;
        const auto slot = profile->second.find(k);
        return slot == profile->second.end() ? nullptr : &slot->second;
    }
    // Kind 150 + n plays gun n of the gun list, whatever gun the page shows.
    if (kind >= kMouseFirstGunKind)
        return At(m_GunMacros, kind - kMouseFirstGunKind);
    return At(m_PresetMacros, kind - 40);
}

// Both tables are cleared first, so slots the loop skips and kinds that match no branch keep code
// and usage 0. Kinds 0..28 pass through as key codes, and 29..39 become code 15 with a consumer
// usage. Macro kinds become 13, or 14 when rptType is 2; gun kinds become 30 or 31. A slot the
// software plays gets 0 so the device does not play it.
void MouseApply4th::PrepareKeyMap() {
    for (auto& profile : m_Consumer)
        profile.fill(0);
    for (auto& profile : m_KeyCode)
        profile.fill(0);
    const bool inSoftware = Edition().playsMacrosInSoftware;
    // The random-delay settings are read only when the edition plays macros in software.
    const bool randomDelay = inSoftware && ReadRandomDelaySettings().use;
    const auto software = [&](int p, int k, const MacroInfo& macro) {
        return inSoftware && m_LeftValEn[p][k] != 1 && (macro.MacData.rptType == 5 || randomDelay);
    };

    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int k = 0; k < kMouseButtons; ++k) {
            const int kind = m_Kind[p][k];
            int code = 0;
            int usage = 0;
            if (kind >= 0 && kind <= 28) {
                code = kind;
            } else if (kind >= 29 && kind <= 39) {
                code = 15;
                usage = ConsumerUsageOfKind(kind);
            } else if (kind >= 40 && kind <= 48) {
                code = SlotMacro(p, k) ? 13 : 0;
            } else if (kind == 50 || kind == 60 || kind == 100) {
                if (const MacroInfo* macro = SlotMacro(p, k)) {
                    code = macro->MacData.rptType == 2 ? 14 : 13;
                    if (kind == 50 && software(p, k, *macro))
                        code = 0;
                }
            } else if (kind >= kMouseFirstGunKind) {
                if (const MacroInfo* macro = SlotMacro(p, k)) {
                    code = macro->MacData.rptType == 2 ? 31 : 30;
                    if (software(p, k, *macro))
                        code = 0;
                }
            }
            m_KeyCode[p][k] = static_cast<std::uint8_t>(code);
            m_Consumer[p][k] = usage;
        }
    }
}

// Rewrites only kind-50 slots and leaves m_Consumer untouched, so it is meant to follow
// PrepareKeyMap. Here m_LeftValEn chooses the code pair: non-zero gives 30/31, zero gives 13/14. A
// missing or empty macro gives 0.
void MouseApply4th::PrepareShortcutMacros() {
    const bool inSoftware = Edition().playsMacrosInSoftware;
    const bool randomDelay = inSoftware && ReadRandomDelaySettings().use;
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int k = 0; k < kMouseButtons; ++k) {
            const int kind = m_Kind[p][k];
            if (kind != 50)
                continue;
            const MacroInfo* macro = SlotMacro(p, k);
            int code = 0;
            if (macro && HasSteps(*macro)) {
                const bool loop2 = macro->MacData.rptType == 2;
                code = m_LeftValEn[p][k] != 0 ? (loop2 ? 31 : 30) : (loop2 ? 14 : 13);
                if (inSoftware && m_LeftValEn[p][k] != 1 && (macro->MacData.rptType == 5 || randomDelay))
                    code = 0;
            }
            m_KeyCode[p][k] = static_cast<std::uint8_t>(code);
        }
    }
}

// Sends one 0x10 command per slot of the current profile (masked to 0..3), numbering slots from 1.
// Device kinds 1..3 pass listed kinds through and send 0 for the rest; other devices remap.
int MouseApply4th::SendKeyMapCmd(FindDev& channel, hid::Handle handle) {
    const int p = m_CurProfile & 3;
    bool accepted = true;
    for (int i = 0; i < kMouseSlots; ++i) {
        const int kind = m_Kind[p][i];
        int c = 0;
        if (m_DevKind >= 1 && m_DevKind <= 3) {
            if ((kind >= 0 && kind <= 9) || kind == 11 || kind == 12 || kind == 16 || kind == 21)
                c = kind;
        } else if ((kind >= 0 && kind <= 5) || kind == 7 || kind == 9) {
            c = kind;
        } else if (kind == 6 || kind == 8 || kind == 11 || kind == 12 || kind >= 40) {
            c = 31;
        } else {
            switch (kind) {
            case 29:
                c = 10;
                break;
            case 30:
                c = 11;
                break;
            case 31:
                c = 12;
                break;
            case 32:
                c = 13;
                break;
            case 33:
                c = 14;
                break;
            case 34:
                c = 17;
                break;
            case 35:
                c = 16;
                break;
            case 37:
                c = 15;
                break;
            default:
                c = 0;
                break; // no key function for this kind on these devices
            }
        }
        // SendCommand comes before && so every slot is sent even after a refusal; the result is 1
        // only if all were accepted.
        accepted = channel.SendCommand(handle, 0x10, static_cast<std::uint8_t>(i + 1),
                                       static_cast<std::uint8_t>(c)) &&
                   accepted;
    }
    return accepted ? 1 : 0;
}

// Device kind 0 sends fire / 8 in one byte; others send fire / 16 as high and low bytes, so 800
// gives 0 and 50.
bool MouseApply4th::SendDpiCmd(FindDev& channel, hid::Handle h) {
    std::uint8_t b2 = 0, b3 = 0;
    if (m_DevKind == 0) {
        b2 = static_cast<std::uint8_t>(m_FireValue / 8);
    } else {
        const int v = m_FireValue / 16;
        b2 = static_cast<std::uint8_t>(v >> 8);
        b3 = static_cast<std::uint8_t>(v & 0xFF);
    }
    bool accepted = channel.SendCommand(h, 0x12, b2, b3);
    accepted = channel.SendCommand(h, 0x11) && accepted;
    // Packs the four enables into bits 0..3; {1,1,0,1} gives 11.
    const int enables = m_DpiEn[0] + m_DpiEn[1] * 2 + m_DpiEn[2] * 4 + m_DpiEn[3] * 8;
    for (int i = 0; i < 4; ++i) {
        if (m_DevKind == 2 || m_DevKind == 3)
            accepted = channel.SendCommand(h, 0x1C, 0x00, 0x20) && accepted;
        const int code = m_DpiCode[i];
        // Bit 4 of the code is added as 64 to the current level. The code's low nibble fills the
        // high half of the next byte, and i + 8 fills its low half: code 0x13 at level 2 gives the
        // current level + 64, then 0x3A.
        accepted = channel.SendCommand(h, 0x09, static_cast<std::uint8_t>(m_CurDpi + (code >> 4) * 64),
                                       static_cast<std::uint8_t>(code * 16 + i + 8),
                                       static_cast<std::uint8_t>(enables)) &&
                   accepted;
    }
    return accepted;
}
