// The keyboard's register image, built from the device object's fields.
#include "keyboard/KeyboardApply.h"
#include "keyboard/KeyboardImageLayout.h"
#include "keyboard/KeyboardMacroBody.h"

namespace {

using Channel = std::array<std::uint8_t, kKBColourSlots>;

int Bit(int value) {
    return value != 0 ? 1 : 0;
}

// 1-based index of the first set flag; 0 when none is set.
int FirstSetFlag(const std::array<int, 12>& flags) {
    for (int k = 0; k < 12; ++k)
        if (flags[k])
            return k + 1;
    return 0;
}

struct ColourOrder {
    const Channel* first;
    const Channel* middle;
    const Channel* last;
};

ColourOrder OrderOf(const DuiLib::CDuiString& order, const Channel& red, const Channel& green,
                    const Channel& blue) {
    const wchar_t f = order[0];
    const wchar_t m = order[1];
    const wchar_t l = order[2];
    return ColourOrder{
        f == L'G'   ? &green
        : f == L'B' ? &blue
                    : &red,
        m == L'R'   ? &red
        : m == L'B' ? &blue
                    : &green,
        l == L'R'   ? &red
        : l == L'G' ? &green
                    : &blue,
    };
}

int AlignUp(int value, int alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The colour slot written at offset 25: slot 1 stands for the first
// enabled slot.
int SelectedColour(const KeyboardApply& kb) {
    if (kb.m_SelColour != 1)
        return kb.m_SelColour;
    for (int i = 0; i < kKBColourSlots; ++i)
        if (kb.m_ColourEnable[i])
            return i + 1;
    return kb.m_SelColour;
}

namespace ki = keyboardimage;

static_assert(ki::kMatrixOffset == kKeyboardMatrixOffset && ki::kFnOffset == kKeyboardFnOffset &&
              ki::kDirectoryOffset == kKeyboardMacroDirOffset && ki::kEntryBytes == kKeyboardDirEntryBytes);

// Header fields 0..32: switches, colour levels in the keyboard's channel
// order with the mode nibbles, masks, lighting, the matrix and directory
// addresses, the knob values.
void PutHeader(FieldWriter& w, const KeyboardApply& kb, int base, int selected) {
    const ColourOrder order = OrderOf(kb.m_RGBLED, kb.m_Red, kb.m_Green, kb.m_Blue);
    w.Set(ki::kAllKeys, Bit(kb.m_AllKeyEn));
    w.Set(ki::kWinApp, Bit(kb.m_WinAppEn));
    w.Set(ki::kFnW, Bit(kb.FN_W_ENB));
    w.Set(ki::kWinLockSave, Bit(kb.WIN_LOCK_SAVE_EN));
    w.Set(ki::kAltF4Off, kb.m_AltF4En == 0 ? 1 : 0);
    w.Set(ki::kHeaderFlag, Bit(kb.m_HeaderFlag));
    for (int i = 0; i < kKBColourSlots; ++i) {
        w.Set(ki::kFirstLevels, (*order.first)[i], i);
        w.Set(ki::kMiddleLevels, (*order.middle)[i], i);
        w.Set(ki::kLastLevels, (*order.last)[i], i);
    }
    for (int k = 0; k < 3; ++k) {
        const int nibble = kb.m_ModeNibbles[k] != 0 ? kb.m_ModeNibbles[k] : FirstSetFlag(kb.m_EffectFlags[k]);
        w.Set(ki::kModeNibbles, nibble, k);
    }
    w.Set(ki::kMask1High, kb.m_Mask1 >> 8);
    w.Set(ki::kMask2High, kb.m_Mask2 >> 8);
    w.Set(ki::kMask3High, kb.m_Mask3 >> 8);
    w.Set(ki::kSecondaryFlag, Bit(kb.m_SecondaryFlag));
    w.Set(ki::kReserved16, 0);
    w.Set(ki::kModeLow, kb.m_Mode);
    w.Set(ki::kReserved18, 0);
    w.Set(ki::kMask2Low, kb.m_Mask2);
    for (int i = 0; i < ki::kReserved20.count; ++i)
        w.Set(ki::kReserved20, 0, i);
    w.Set(ki::kMask3Low, kb.m_Mask3);
    w.Set(ki::kSpeed, kb.m_Speed);
    w.Set(ki::kBrightness, kb.m_Brightness);
    w.Set(ki::kDirection, kb.m_Direction);
    w.Set(ki::kMode, kb.m_Mode);
    w.Set(ki::kSelectedColour, selected);
    w.Set(ki::kSymmetry, Bit(kb.m_Symmetry));
    w.Set(ki::kColourMask, kb.m_ColourMask);
    w.Set(ki::kColourMarker, 1);
    w.Set(ki::kMask1Low, kb.m_Mask1);
    w.Set(ki::kMatrixAddress, base + kKeyboardMatrixOffset);
    w.Set(ki::kDirectoryAddress, base + kKeyboardMacroDirOffset);
    w.Set(ki::kKnob0, kb.m_Scr0);
    w.Set(ki::kKnob1, kb.m_Scr1);
}

// The key matrix (column-major, 8 rows) and the Fn row.
void PutKeys(FieldWriter& w, const KeyboardApply& kb) {
    for (int c = 0; c < kKBMatrixColumns; ++c)
        for (int r = 0; r < kKBMatrixRows; ++r)
            w.Set(ki::kKeyMatrix, kb.m_KeyMatrix[r][c], 8 * c + r);
    for (int i = 0; i < ki::kFnKeys; ++i)
        w.Set(ki::kFnRow, kb.m_FnKeys[i], i);
    for (int i = 0; i < ki::kFnReserved.count; ++i)
        w.Set(ki::kFnReserved, 0, i);
}

// The macro area: one directory entry per slot and the bodies of the bound
// slots, one after another from the first 8-byte boundary after the
// directory.
struct DirectoryEntry {
    int count = 0;
    int loop2 = 0;     // of the last bound slot up to this one
    int loopModes = 0; // the same
    int start = 0;
};

struct MacroArea {
    bool ok = true; // false: a macro's step count or one of its records does not fit
    std::array<DirectoryEntry, kKBMacroSlots> entries{};
    std::vector<std::vector<std::uint8_t>> bodies = std::vector<std::vector<std::uint8_t>>(kKBMacroSlots);
    std::array<int, kKBMacroSlots> starts{};
    int end = 0; // address after the last body
};

MacroArea PlanMacroArea(const KeyboardApply& kb, int base) {
    MacroArea area;
    int start = AlignUp(base + kKeyboardMacroBodyOffset, 8);
    area.end = base + kKeyboardMacroBodyOffset;
    int loop2 = 0;     // bit 7 of byte 1 of the last bound slot
    int loopModes = 0; // bits 6..7 of byte 3 of the last bound slot
    for (int k = 0; k < kKBMacroSlots; ++k) {
        int count = 0;
        if (const MacroStepTable* bound = kb.SlotMacro(k)) {
            const MacroStepTable& table = *bound;
            KBMacroBody body = BuildKeyboardMacroBody(table, start, kb.m_MaxDelay);
            if (!body.ok || body.entries > kKeyboardMaxMacroEntries) {
                area.ok = false;
                return area;
            }
            count = body.entries;
            const int loop = table.rptType & 3;
            loop2 = loop == 2 ? 1 : 0;
            loopModes = (loop == 1 ? 2 : 0) | ((table.rptType & 4) ? 1 : 0);
            area.starts[k] = start;
            area.bodies[k] = std::move(body.bytes);
        }
        area.entries[k] = DirectoryEntry{count, loop2, loopModes, start};
        if (!area.bodies[k].empty()) {
            start += static_cast<int>(area.bodies[k].size());
            area.end = start;
        }
    }
    return area;
}

void PutDirectory(FieldWriter& w, const MacroArea& area) {
    for (int k = 0; k < kKBMacroSlots; ++k) {
        const DirectoryEntry& e = area.entries[k];
        w.Set(ki::kEntrySize, 8, k);
        w.Set(ki::kEntryCount, e.count, k);
        w.Set(ki::kEntryLoop2, e.loop2, k);
        w.Set(ki::kEntryStart, e.start, k);
        w.Set(ki::kEntryLoopModes, e.loopModes, k);
        w.Set(ki::kEntryCountBit7, e.count >> 7, k);
    }
}

} // namespace

const MacroStepTable* KeyboardApply::SlotMacro(int slot) const {
    const auto found = m_MacroSlots.find(slot);
    if (found == m_MacroSlots.end())
        return nullptr;
    const auto [group, macro] = found->second;
    if (group < 0 || group >= static_cast<int>(m_MacroGroups.size()))
        return nullptr;
    const auto& macros = m_MacroGroups[group].Macros;
    if (macro < 0 || macro >= static_cast<int>(macros.size()))
        return nullptr;
    return &macros[macro].MacData;
}

KeyboardImage KeyboardApply::BuildImage(int base) const {
    KeyboardImage result;
    result.selectedColour = SelectedColour(*this);

    // The macro area decides whether the image can be built at all: it is
    // worked out before a byte is placed.
    const MacroArea area = PlanMacroArea(*this, base);
    if (!area.ok) {
        result.status = KeyboardImageStatus::BadMacro;
        return result;
    }
    result.end = area.end;
    for (int k = 0; k < kKBMacroSlots; ++k)
        result.bodySizes[k] = static_cast<int>(area.bodies[k].size());
    // Every address of the image, sub-records included, has to lie inside
    // the keyboard's memory and inside the 14 bits the pointers carry.
    if (area.end > m_Capacity - kKeyboardMatrixOffset || area.end > kKeyboardAddressLimit) {
        result.status = KeyboardImageStatus::TooLarge;
        return result;
    }

    RegisterImage& image = result.image;
    FieldWriter fields(keyboardimage::Layout(), base);
    PutHeader(fields, *this, base, result.selectedColour);
    PutKeys(fields, *this);
    PutDirectory(fields, area);
    fields.PutInto(image);
    for (int k = 0; k < kKBMacroSlots; ++k)
        for (std::size_t i = 0; i < area.bodies[k].size(); ++i)
            PutRegister(image, area.starts[k] + static_cast<int>(i), area.bodies[k][i]);
    return result;
}
