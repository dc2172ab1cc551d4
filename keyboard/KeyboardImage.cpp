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
    RegisterImage& image = result.image;
    auto put = [&](int offset, int value) { PutRegister(image, base + offset, value); };

    // Colour order and mode nibbles.
    const ColourOrder order = OrderOf(m_RGBLED, m_Red, m_Green, m_Blue);
    const Channel& F = *order.first;
    const Channel& M = *order.middle;
    const Channel& L = *order.last;
    std::array<int, 3> modeNibbles{};
    for (int k = 0; k < 3; ++k)
        modeNibbles[k] = m_ModeNibbles[k] != 0 ? m_ModeNibbles[k] : FirstSetFlag(m_EffectFlags[k]);

    int selected = m_SelColour;
    if (selected == 1) {
        for (int i = 0; i < kKBColourSlots; ++i) {
            if (m_ColourEnable[i]) {
                selected = i + 1;
                break;
            }
        }
    }
    result.selectedColour = selected;

    // Header.
    put(0, Bit(m_AllKeyEn) + 4 * Bit(m_WinAppEn) + 16 * Bit(FN_W_ENB) + 32 * Bit(WIN_LOCK_SAVE_EN) +
               64 * (m_AltF4En == 0 ? 1 : 0) + 128 * Bit(m_HeaderFlag));
    for (int i = 0; i < kKBColourSlots; ++i)
        put(1 + 2 * i, (F[i] & 15) << 4 | (L[i] & 15));
    for (int k = 0; k < 3; ++k)
        put(2 + 2 * k, (modeNibbles[k] & 15) << 4 | (M[k] & 15));
    put(8, ((m_Mask1 >> 4) & 0xF0) | (M[3] & 15));
    put(10, ((m_Mask2 >> 4) & 0xF0) | (M[4] & 15));
    put(12, ((m_Mask3 >> 4) & 0xF0) | (M[5] & 15));
    put(14, M[6] & 15);
    put(15, 128 * Bit(m_SecondaryFlag));
    put(16, 0);
    put(17, m_Mode & 15);
    put(18, 0);
    put(19, m_Mask2 & 0xFF);
    put(20, 0);
    put(21, 0);
    put(22, 0);
    put(23, m_Mask3 & 0xFF);
    put(24, ((m_Direction << 6) & 0xC0) | ((m_Brightness << 3) & 0x38) | (m_Speed & 7));
    put(25, Bit(m_Symmetry) << 7 | ((selected << 4) & 0x70) | (m_Mode & 15));
    put(26, 0x80 | (m_ColourMask & 0x7F));
    put(27, m_Mask1 & 0xFF);
    const int matrix = base + kKeyboardMatrixOffset;
    const int directory = base + kKeyboardMacroDirOffset;
    put(28, matrix & 0xFF);
    put(29, (matrix >> 8) & 0xFF);
    put(30, directory & 0xFF);
    put(31, (directory >> 8) & 0xFF);
    put(32, (m_Scr1 & 15) << 4 | (m_Scr0 & 15));

    // Key matrix (column-major) and Fn row.
    for (int c = 0; c < kKBMatrixColumns; ++c)
        for (int r = 0; r < kKBMatrixRows; ++r)
            put(kKeyboardMatrixOffset + 8 * c + r, m_KeyMatrix[r][c] & 0xFF);
    for (int i = 0; i < 12; ++i)
        put(kKeyboardFnOffset + i, m_FnKeys[i]);
    for (int i = 12; i < 16; ++i)
        put(kKeyboardFnOffset + i, 0);

    // Macro directory and bodies.
    std::array<std::uint8_t, kKBMacroSlots * kKeyboardDirEntryBytes> entries{};
    std::vector<std::vector<std::uint8_t>> bodies(kKBMacroSlots);
    std::array<int, kKBMacroSlots> starts{};
    int start = AlignUp(base + kKeyboardMacroBodyOffset, 8);
    int end = base + kKeyboardMacroBodyOffset;
    std::uint8_t countLoopBit = 0;  // bit 7 of byte 1 of the last bound slot
    std::uint8_t startLoopBits = 0; // bits 6..7 of byte 3 of the last bound slot
    for (int k = 0; k < kKBMacroSlots; ++k) {
        std::uint8_t* entry = &entries[k * kKeyboardDirEntryBytes];
        entry[0] = 8;
        int count = 0;
        if (const MacroStepTable* bound = SlotMacro(k)) {
            const MacroStepTable& table = *bound;
            KBMacroBody body = BuildKeyboardMacroBody(table, start, m_MaxDelay);
            if (!body.ok || body.entries > kKeyboardMaxMacroEntries) {
                result.status = KeyboardImageStatus::BadMacro;
                return result;
            }
            count = body.entries;
            const int loop = table.rptType & 3;
            countLoopBit = loop == 2 ? 0x80 : 0;
            startLoopBits =
                static_cast<std::uint8_t>((loop == 1 ? 0x80 : 0) | ((table.rptType & 4) ? 0x40 : 0));
            starts[k] = start;
            result.bodySizes[k] = static_cast<int>(body.bytes.size());
            bodies[k] = std::move(body.bytes);
        }
        entry[1] = static_cast<std::uint8_t>((count & 0x7F) | countLoopBit);
        entry[2] = static_cast<std::uint8_t>(start & 0xFF);
        entry[3] = static_cast<std::uint8_t>(((start >> 8) & 0x3F) | startLoopBits);
        entry[4] = static_cast<std::uint8_t>(count & 0x80);
        if (!bodies[k].empty()) {
            start += static_cast<int>(bodies[k].size());
            end = start;
        }
    }
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        put(kKeyboardMacroDirOffset + i, entries[i]);
    result.end = end;
    // Every address of the image, sub-records included, has to lie inside
    // the keyboard's memory and inside the 14 bits the pointers carry.
    if (end > m_Capacity - kKeyboardMatrixOffset || end > kKeyboardAddressLimit) {
        result.status = KeyboardImageStatus::TooLarge;
        return result;
    }
    for (int k = 0; k < kKBMacroSlots; ++k)
        for (std::size_t i = 0; i < bodies[k].size(); ++i)
            PutRegister(image, starts[k] + static_cast<int>(i), bodies[k][i]);
    return result;
}
