// The pad image through its declared fields: the settings decode back and
// the fields cover exactly the 26 bytes the pad gets.
#include <gtest/gtest.h>

#include <set>

#include "multidevice/PadApply.h"
#include "multidevice/PadImageLayout.h"
#include "support/DecodedFieldLookup.h"
#include "support/EditionProfiles.h"

namespace {

using testsupport::FindField;

// Every setting gets a distinct value; the image is decoded by field name, and the bytes the
// layout declares must equal the addresses the image writes.
TEST(PadImageLayout, TheSettingsDecodeBackAndTheFieldsCoverTheImage) {
    PadApply pad{testsupport::CurrentProfile()};
    // Red counts up from 0, green from 7 and blue down from 15, so slot 2, say, holds red 2, green
    // 9 and blue 13.
    for (int i = 0; i < kPadColourSlots; ++i) {
        pad.m_Red[i] = static_cast<std::uint8_t>(i);
        pad.m_Green[i] = static_cast<std::uint8_t>(7 + i);
        pad.m_Blue[i] = static_cast<std::uint8_t>(15 - i);
    }
    pad.m_Enable[7] = 1;
    pad.m_Word1 = 0x0ABC;
    pad.m_Word2 = 0x0123;
    pad.m_Word3 = 0x0FED;
    pad.m_Mode = 9;
    pad.m_Brightness = 2;
    pad.m_Speed = 6;
    pad.m_Symmetry = 1;
    pad.m_Direction = 3;
    pad.m_ColourChoice = 5;
    pad.m_EnableMask = 0x5A;
    const RegisterImage image = pad.BuildImage();
    ASSERT_TRUE(image.IsValid());
    const DecodedFields fields = DecodePadImage(image);
    struct Row {
        const char* field;
        std::vector<int> values;
    };
    // 0xA, 0x1 and 0xF are bits 8..11 of 0x0ABC, 0x0123 and 0x0FED; 0x23 is the low byte of
    // 0x0123; brightness 2 decodes as 7 - 2 = 5.
    const Row rows[] = {
        {"15 - red", {0, 1, 2, 3, 4, 5, 6}},
        {"15 - blue", {15, 14, 13, 12, 11, 10, 9}},
        {"15 - green", {7, 8, 9, 10, 11, 12, 13}},
        {"slot code 0..2", {5, 5, 5}},
        {"words 1..3 bits 8..11", {0xA, 0x1, 0xF}},
        {"eighth enable", {1}},
        {"word 2 bits 0..7", {0x23}},
        {"word 3 bits 0..7", {0xED}},
        {"speed", {6}},
        {"7 - brightness", {5}},
        {"direction", {3}},
        {"mode", {9}},
        {"colour choice", {5}},
        {"symmetry", {1}},
        {"enable mask", {0x5A}},
    };
    for (const Row& r : rows) {
        const DecodedField* field = FindField(fields, r.field);
        ASSERT_NE(field, nullptr) << r.field;
        EXPECT_EQ(field->values, r.values) << r.field;
    }
    std::set<int> covered;
    // A field spans count elements spaced stride apart, each ByteCount bytes wide: one byte at 281
    // with count 3 and stride 2 covers 281, 283 and 285.
    for (const RegisterField& f : padimage::Layout().fields)
        for (int e = 0; e < f.count; ++e)
            for (int b = 0; b < f.ByteCount(); ++b)
                covered.insert(f.address + e * f.stride + b);
    std::set<int> written;
    for (const auto& [address, value] : image)
        written.insert(address);
    // Equal sets mean no declared byte goes unwritten and no written byte lies outside every
    // field.
    EXPECT_EQ(written, covered);
    EXPECT_EQ(written.size(), 26u);
}

} // namespace
