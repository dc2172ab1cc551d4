// The keyboard image through its declared fields: what the device object
// holds decodes back field by field, at any base, and the fields cover
// exactly the bytes before the macro bodies.
#include <gtest/gtest.h>

#include <set>

#include "KeyboardTestSupport.h"
#include "keyboard/KeyboardApply.h"
#include "keyboard/KeyboardImageLayout.h"
#include "support/DecodedFieldLookup.h"
#include "support/EditionProfiles.h"

namespace {

using testsupport::FindField;

std::vector<int> Values(const DecodedFields& fields, const char* name) {
    const DecodedField* field = FindField(fields, name);
    // A missing field yields {-1}, so the comparison fails instead of dereferencing null.
    return field ? field->values : std::vector<int>{-1};
}

TEST(KeyboardImageLayout, TheDeviceObjectsSettingsDecodeBackAtAnyBase) {
    KeyboardApply kb{testsupport::CurrentProfile()};
    kb.m_RGBLED = L"GRB";
    // Red, green and blue run 0 to 6, 8 to 14 and 15 to 9, so each channel decodes to a distinct
    // sequence.
    for (int i = 0; i < kKBColourSlots; ++i) {
        kb.m_Red[i] = static_cast<std::uint8_t>(i);
        kb.m_Green[i] = static_cast<std::uint8_t>(8 + i);
        kb.m_Blue[i] = static_cast<std::uint8_t>(15 - i);
    }
    kb.m_ModeNibbles = {3, 0, 9};
    kb.m_EffectFlags[1][4] = 1; // the second nibble is the first set flag: 5
    kb.m_Mask1 = 0xABC;
    kb.m_Mask2 = 0x123;
    kb.m_Mask3 = 0xF0F;
    kb.m_Mode = 6;
    kb.m_Speed = 3;
    kb.m_Brightness = 5;
    kb.m_Direction = 2;
    kb.m_Symmetry = 1;
    kb.m_SelColour = 4;
    kb.m_ColourMask = 0x55;
    kb.m_Scr0 = 7;
    kb.m_Scr1 = 12;
    kb.m_AltF4En = 0;
    kb.m_WinAppEn = 3;
    kb.FN_W_ENB = 1;
    kb.m_KeyMatrix[2][1] = 165;
    kb.m_KeyMatrix[7][19] = 0x29;
    kb.m_FnKeys[11] = 0xE3;

    // Base 261 is not a multiple of 8, so any address that ignores the base or its rounding would
    // differ from base 0.
    for (const int base : {0, 261}) {
        const KeyboardImage built = kb.BuildImage(base);
        ASSERT_EQ(built.status, KeyboardImageStatus::Ok);
        const DecodedFields fields = DecodeKeyboardImage(built.image, base);
        struct Row {
            const char* field;
            std::vector<int> values;
        };
        const Row rows[] = {
            {"all keys", {0}},
            {"Win and App keys", {1}},
            {"FN_W_ENB", {1}},
            {"Alt+F4 off", {1}},
            {"header flag", {1}},
            // GRB: green first, red in the middle, blue last.
            {"15 - first channel", {8, 9, 10, 11, 12, 13, 14}},
            {"15 - middle channel", {0, 1, 2, 3, 4, 5, 6}},
            {"15 - last channel", {15, 14, 13, 12, 11, 10, 9}},
            {"mode nibbles", {3, 5, 9}},
            {"mask 1 bits 8..11", {0xA}},
            {"mask 1 bits 0..7", {0xBC}},
            {"mask 2 bits 8..11", {0x1}},
            {"mask 2 bits 0..7", {0x23}},
            {"mask 3 bits 0..7", {0x0F}},
            {"mode", {6}},
            {"lighting mode", {6}},
            {"speed", {3}},
            {"brightness", {5}},
            {"direction", {2}},
            {"selected colour", {4}},
            {"symmetry", {1}},
            {"colour mask", {0x55}},
            {"colour marker", {1}},
            {"key matrix address", {base + 72}},
            {"macro directory address", {base + 248}},
            {"scroll knob 0", {7}},
            {"scroll knob 1", {12}},
        };
        for (const Row& r : rows)
            EXPECT_EQ(Values(fields, r.field), r.values) << r.field << " at base " << base;
        const std::vector<int> matrix = Values(fields, "key matrix");
        ASSERT_EQ(matrix.size(), 160u);
        // The matrix is column-major: row r of column c is at 8c + r, so [2][1] is at 10 and
        // [7][19] at 159.
        EXPECT_EQ(matrix[8 * 1 + 2], 165);
        EXPECT_EQ(matrix[8 * 19 + 7], 0x29);
        EXPECT_EQ(Values(fields, "Fn row").back(), 0xE3);
        // No macro bound: every entry starts at the first body address.
        const int start = (base + 348 + 7) / 8 * 8;
        EXPECT_EQ(Values(fields, "macro start"), std::vector<int>(kKBMacroSlots, start));
        EXPECT_EQ(Values(fields, "macro entry size"), std::vector<int>(kKBMacroSlots, 8));

        // The fields cover every byte of the image and nothing more.
        std::set<int> covered;
        // Each field covers count entries spaced stride apart, each entry ByteCount bytes wide.
        for (const RegisterField& f : keyboardimage::Layout().fields)
            for (int e = 0; e < f.count; ++e)
                for (int b = 0; b < f.ByteCount(); ++b)
                    covered.insert(base + f.address + e * f.stride + b);
        std::set<int> written;
        for (const auto& [address, value] : built.image)
            written.insert(address);
        std::set<int> gaps;
        // Bytes base + 33 through base + 71 belong to no field.
        for (int a = base + 33; a < base + 72; ++a)
            gaps.insert(a); // between the header and the key matrix
        for (int a : gaps)
            EXPECT_FALSE(covered.count(a)) << a;
        // Every written address lies in some field, and every field byte is written.
        EXPECT_EQ(written, covered);
    }
}

} // namespace
