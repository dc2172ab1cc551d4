// The mouse image through its declared fields: the image of a model decodes
// to the model's settings, the fields cover exactly the bytes the image
// holds, and building changes nothing in the model.
#include <gtest/gtest.h>

#include <set>

#include "MouseFixture.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseImageLayout.h"
#include "support/DecodedFieldLookup.h"
#include "support/EditionProfiles.h"

namespace mouseimagelayouttest {

using testsupport::FindField;

namespace mi = mouseimage;

MouseImage ImageOfTheFixture(MouseApply4th& model) {
    mousefixture::Fill(model);
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    return model.BuildImage();
}

std::set<int> CoveredAddresses(const RegisterLayout& layout) {
    std::set<int> covered;
    for (const RegisterField& f : layout.fields)
        for (int e = 0; e < f.count; ++e)
            for (int b = 0; b < f.ByteCount(); ++b)
                covered.insert(f.address + e * f.stride + b);
    return covered;
}

// One row per setting: the field, the values it decodes to, and one of its
// addresses with the byte the image holds there.
struct FieldRow {
    const char* field;
    std::vector<int> values;
    int address;
    int byte;
};

TEST(MouseImageLayout, TheFixturesImageDecodesToItsSettings) {
    MouseApply4th model{testsupport::CurrentProfile()};
    const MouseImage built = ImageOfTheFixture(model);
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    const DecodedFields fields = DecodeMouseImage(built.image);
    const FieldRow rows[] = {
        {"magic", {0x5A}, 0, 0x5A},
        {"current profile", {0}, 1, 0x03},
        {"custom PID", {0x5678}, 3, 0x78},
        {"custom VID", {0x1234}, 6, 0x12},
        {"SEN_ANG", {2}, 7, 0x12},
        {"POR_MODEA_EN", {1}, 7, 0x12},
        {"DPI code bit 4 by level", {0x18}, 19, 0x18},
        {"DPI code levels 0 2 4", {1, 5, 5}, 21, 0x13},
        {"DPI code levels 1 3 5", {3, 1, 9}, 23, 0x59},
        {"current DPI level", {2}, 24, 0x1A},
        {"DPI enable mask", {0x0F}, 25, 0x0F},
        {"fire value / 8", {100}, 26, 100},
        {"lighting speed", {2}, 28, 0xB2},
        {"lighting mode bits 0..2", {3}, 28, 0xB2},
        {"lighting colour mask", {0x55}, 29, 0xD5},
        {"polling code", {0}, 30, 0},
        {"LED_NUM - 1", {9}, 58, 0x59},
        {"direction", {1}, 58, 0x59},
        {"symmetry", {1}, 58, 0x59},
        {"brightness register", {5}, 63, 0x57},
        {"LOG_LED_EN", {1}, 64, 0x88},
        {"CFGD_EN", {1}, 67, 0xAB},
        {"configuration selector", {1}, 118, 0xC1},
        {"device name bytes", {5}, 125, 0x45},
        {"macro colours slots 1 3 5 7 9 11", {1, 3, 5, 0, 2, 4}, 157, 0x04},
        {"slot consumer usage", {0, 0, 0xB6}, 163 + 20, 0xB6},
        {"random number", {0xBEEF}, 3968, 0xEF},
        {"device name", {'D', 'e', 'm', 'o', 0}, 4000, 'D'},
        {"maker text", {'A', 'C', 'M', 'E', 0}, 4032, 'A'},
    };
    for (const FieldRow& r : rows) {
        const DecodedField* field = FindField(fields, r.field);
        ASSERT_NE(field, nullptr) << r.field;
        const std::vector<int> leading(
            field->values.begin(), field->values.begin() + std::min(field->values.size(), r.values.size()));
        EXPECT_EQ(leading, r.values) << r.field;
        EXPECT_EQ(built.image.at(r.address), r.byte) << r.field;
    }
    // The descriptors say where each bound slot's stream lies.
    const DecodedField* offsets = FindField(fields, "slot stream offset");
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->values[2], 0x400);
    EXPECT_EQ(FindField(fields, "data end")->values, std::vector<int>{0x4D0});
}

TEST(MouseImageLayout, TheFieldsCoverExactlyTheHeaderAndTailBytesOfTheImage) {
    MouseApply4th model{testsupport::CurrentProfile()};
    const MouseImage built = ImageOfTheFixture(model);
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    std::set<int> covered = CoveredAddresses(mi::HeaderLayout());
    const std::set<int> tail = CoveredAddresses(mi::TailLayout());
    covered.insert(tail.begin(), tail.end());
    std::set<int> written;
    for (const auto& [address, value] : built.image)
        if (address < kMouseDataStart || address >= kMouseRandomAddress)
            written.insert(address);
    // Addresses 128..151 and 158..159 belong to no setting and are not written.
    std::set<int> unused;
    for (int a = 0; a < 720; ++a)
        if (!covered.count(a))
            unused.insert(a);
    std::set<int> gaps;
    for (int a = 128; a < 152; ++a)
        gaps.insert(a);
    gaps.insert({158, 159});
    EXPECT_EQ(unused, gaps);
    EXPECT_EQ(written, covered);
}

TEST(MouseImageLayout, BuildingLeavesTheModelAsItWas) {
    MouseApply4th model{testsupport::CurrentProfile()};
    mousefixture::Fill(model);
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    // Lighting mode 13 keeps the mode register it finds; slot 12 of
    // profile 1 plays the preset macro through the extra-slot fields.
    model.m_LedMode = 13;
    model.m_LedModeReg = 9;
    model.m_Mode12 = 1;
    model.m_SpeedOr7 = 4;
    model.m_ExtraC12[1] = 13;
    model.m_ExtraKind12[1] = 40;
    const MouseApply4th before = model;

    const MouseImage first = model.BuildImage();
    ASSERT_EQ(first.status, MouseImageStatus::Ok);
    EXPECT_EQ(model.m_LedModeReg, before.m_LedModeReg);
    EXPECT_EQ(model.m_Mode12, before.m_Mode12);
    EXPECT_EQ(model.m_SpeedOr7, before.m_SpeedOr7);
    EXPECT_EQ(model.m_KeyCode, before.m_KeyCode);
    EXPECT_EQ(model.m_Kind, before.m_Kind);
    EXPECT_EQ(model.BuildImage().image, first.image);

    // The image carries what the derived registers and the extra slot say.
    const DecodedFields fields = DecodeMouseImage(first.image);
    EXPECT_EQ(FindField(fields, "lighting speed")->values, std::vector<int>{7});
    EXPECT_EQ(FindField(fields, "lighting mode 12")->values, std::vector<int>{0});
    EXPECT_EQ(FindField(fields, "lighting mode bits 0..2")->values, std::vector<int>{1});
    EXPECT_EQ(FindField(fields, "lighting mode bit 3")->values, std::vector<int>{1});
    EXPECT_EQ(FindField(fields, "profile 1 keys 12..13")->values, (std::vector<int>{13, 0}));
    const int slot = kMouseSlots + 12;
    EXPECT_EQ(FindField(fields, "slot steps bits 0..6")->values[slot], 4); // two steps, two delay chunks
}

} // namespace mouseimagelayouttest
