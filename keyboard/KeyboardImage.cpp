// The keyboard's register image, built from the device object's fields.
#include "keyboard/KeyboardApply.h"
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

// Header bytes 0..32: switches, colour levels in the keyboard's channel
// order with the mode nibbles, masks, lighting, the matrix and directory
// addresses, the knob values.
void PutHeader(RegisterImage& image, const KeyboardApply& kb, int base, int selected) {
    const auto put = [&](int offset, int value) { PutRegister(image, base + offset, value); };
    const ColourOrder order = OrderOf(kb.m_RGBLED, kb.m_Red, kb.m_Green, kb.m_Blue);
    const Channel& F = *order.first;
    const Channel& M = *order.middle;
    const Channel& L = *order.last;
    std::array<int, 3> modeNibbles{};
    for (int k = 0; k < 3; ++k)
        modeNibbles[k] = kb.m_ModeNibbles[k] != 0 ? kb.m_ModeNibbles[k] : FirstSetFlag(kb.m_EffectFlags[k]);

    put(0, Bit(kb.m_AllKeyEn) + 4 * Bit(kb.m_WinAppEn) + 16 * Bit(kb.FN_W_ENB) +
               32 * Bit(kb.WIN_LOCK_SAVE_EN) + 64 * (kb.m_AltF4En == 0 ? 1 : 0) + 128 * Bit(kb.m_HeaderFlag));
    for (int i = 0; i < kKBColourSlots; ++i)
        put(1 + 2 * i, (F[i] & 15) << 4 | (L[i] & 15));
    for (int k = 0; k < 3; ++k)
        put(2 + 2 * k, (modeNibbles[k] & 15) << 4 | (M[k] & 15));
    put(8, ((kb.m_Mask1 >> 4) & 0xF0) | (M[3] & 15));
    put(10, ((kb.m_Mask2 >> 4) & 0xF0) | (M[4] & 15));
    put(12, ((kb.m_Mask3 >> 4) & 0xF0) | (M[5] & 15));
    put(14, M[6] & 15);
    put(15, 128 * Bit(kb.m_SecondaryFlag));
    put(16, 0);
    put(17, kb.m_Mode & 15);
    put(18, 0);
    put(19, kb.m_Mask2 & 0xFF);
    put(20, 0);
    put(21, 0);
    put(22, 0);
    put(23, kb.m_Mask3 & 0xFF);
    put(24, ((kb.m_Direction << 6) & 0xC0) | ((kb.m_Brightness << 3) & 0x38) | (kb.m_Speed & 7));
    put(25, Bit(kb.m_Symmetry) << 7 | ((selected << 4) & 0x70) | (kb.m_Mode & 15));
    put(26, 0x80 | (kb.m_ColourMask & 0x7F));
    put(27, kb.m_Mask1 & 0xFF);
    const int matrix = base + kKeyboardMatrixOffset;
    const int directory = base + kKeyboardMacroDirOffset;
    put(28, matrix & 0xFF);
    put(29, (matrix >> 8) & 0xFF);
    put(30, directory & 0xFF);
    put(31, (directory >> 8) & 0xFF);
    put(32, (kb.m_Scr1 & 15) << 4 | (kb.m_Scr0 & 15));
}

// The key matrix (column-major, 8 rows) and the Fn row.
void PutKeys(RegisterImage& image, const KeyboardApply& kb, int base) {
    const auto put = [&](int offset, int value) { PutRegister(image, base + offset, value); };
    for (int c = 0; c < kKBMatrixColumns; ++c)
        for (int r = 0; r < kKBMatrixRows; ++r)
            put(kKeyboardMatrixOffset + 8 * c + r, kb.m_KeyMatrix[r][c] & 0xFF);
    for (int i = 0; i < 12; ++i)
        put(kKeyboardFnOffset + i, kb.m_FnKeys[i]);
    for (int i = 12; i < 16; ++i)
        put(kKeyboardFnOffset + i, 0);
}

// The macro area: one directory entry per slot and the bodies of the bound
// slots, one after another from the first 8-byte boundary after the
// directory.
struct MacroArea {
    bool ok = true; // false: a macro's step count or one of its records does not fit
    std::array<std::uint8_t, kKBMacroSlots * kKeyboardDirEntryBytes> entries{};
    std::vector<std::vector<std::uint8_t>> bodies = std::vector<std::vector<std::uint8_t>>(kKBMacroSlots);
    std::array<int, kKBMacroSlots> starts{};
    int end = 0; // address after the last body
};

MacroArea PlanMacroArea(const KeyboardApply& kb, int base) {
    MacroArea area;
    int start = AlignUp(base + kKeyboardMacroBodyOffset, 8);
    area.end = base + kKeyboardMacroBodyOffset;
    std::uint8_t countLoopBit = 0;  // bit 7 of byte 1 of the last bound slot
    std::uint8_t startLoopBits = 0; // bits 6..7 of byte 3 of the last bound slot
    for (int k = 0; k < kKBMacroSlots; ++k) {
        std::uint8_t* entry = &area.entries[k * kKeyboardDirEntryBytes];
        entry[0] = 8;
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
            countLoopBit = loop == 2 ? 0x80 : 0;
            startLoopBits =
                static_cast<std::uint8_t>((loop == 1 ? 0x80 : 0) | ((table.rptType & 4) ? 0x40 : 0));
            area.starts[k] = start;
            area.bodies[k] = std::move(body.bytes);
        }
        entry[1] = static_cast<std::uint8_t>((count & 0x7F) | countLoopBit);
        entry[2] = static_cast<std::uint8_t>(start & 0xFF);
        entry[3] = static_cast<std::uint8_t>(((start >> 8) & 0x3F) | startLoopBits);
        entry[4] = static_cast<std::uint8_t>(count & 0x80);
        if (!area.bodies[k].empty()) {
            start += static_cast<int>(area.bodies[k].size());
            area.end = start;
        }
    }
    return area;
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
    PutHeader(image, *this, base, result.selectedColour);
    PutKeys(image, *this, base);
    for (int i = 0; i < static_cast<int>(area.entries.size()); ++i)
        PutRegister(image, base + kKeyboardMacroDirOffset + i, area.entries[i]);
    for (int k = 0; k < kKBMacroSlots; ++k)
        for (std::size_t i = 0; i < area.bodies[k].size(); ++i)
            PutRegister(image, area.starts[k] + static_cast<int>(i), area.bodies[k][i]);
    return result;
}
