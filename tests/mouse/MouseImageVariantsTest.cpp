// The register image of mice that differ on every axis the image branches
// on (MouseVariants.h): key bytes of models with fewer buttons than slots,
// DPI levels with gaps and gears without a code, every combination of the
// profile configurations, macros of more than 127 steps up to the data
// area's limit, and one mouse loaded after another into the same model.
// The expected bytes are those of the image's layout, written out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MouseFixture.h"
#include "MouseVariants.h"
#include "mouse/MouseApply4th.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

using mousevariants::MouseVariant;

// Addresses of the key bytes of slots 0..11 of each profile.
int KeyAddress(int profile, int slot) {
    switch (profile) {
    case 0:
        return slot <= 8 ? 8 + slot : 59 + (slot - 9);
    case 1:
        return 68 + slot;
    case 2:
        return 80 + slot;
    default:
        return 96 + slot;
    }
}

struct ImageCase {
    const MouseVariant* mouse;
    // Key byte of slots 0..11, the same in every profile: flag A (32) on
    // slots 0..6, over the device code, which is the function code here.
    std::array<int, kMouseButtons> keys;
    std::vector<std::pair<int, int>> bytes; // address, value
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.mouse->name;
}

const ImageCase kImageCases[] = {
    {&mousevariants::kTwelveButtons,
     {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x09, 0x10, 0x15, 0x19, 0x1A},
     {{1, 0x03},  // profile 0
      {19, 0x00}, // no DPI code with bit 4
      {21, 0x35},
      {22, 0x79},
      {23, 0xCF}, // codes 3 5 7 9 12 15
      {24, 0x00}, // current level 0
      {25, 0x3F}, // every level on
      {26, 0x64},
      {27, 0x00}, // fire 800 / 8
      {58, 0x05}, // six LEDs
      {67, 0x43}, // CFG_LED_TYPE, configurations A and B
      {118, 0x01}}},
    {&mousevariants::kFiveButtons,
     {0x21, 0x22, 0x23, 0x24, 0x25, 0x20, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
     {{1, 0x63},  // profile 3
      {19, 0x14}, // levels 2 and 4 (codes 0x12, 0x16)
      {21, 0x59},
      {22, 0x23},
      {23, 0x65}, // codes 5 9 0x12 3 0x16 and 5 for the gear past the count
      {24, 0x02},
      {25, 0x25}, // levels 0, 2 and 5
      {26, 0x7D},
      {27, 0x00},
      {58, 0x05},
      {67, 0x4C}, // configurations C and D
      {118, 0x02}}},
    {&mousevariants::kSevenScattered,
     {0x22, 0x21, 0x24, 0x23, 0x20, 0x20, 0x30, 0x00, 0x05, 0x00, 0x00, 0x06},
     {{1, 0x23},  // profile 1
      {19, 0x06}, // levels 1 and 2 (code 0x16)
      {21, 0x36},
      {22, 0x67},
      {23, 0x5F}, // codes 3 0x16 0x16 7, 5 for gear 0, 15
      {24, 0x05},
      {25, 0x16}, // levels 1, 2 and 4
      {26, 0x02},
      {27, 0x00},
      {58, 0x05},
      {67, 0x49}, // configurations A and D
      {118, 0x03}}},
    {&mousevariants::kFourWithHoles,
     {0x27, 0x20, 0x20, 0x2C, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
     {{1, 0x43}, // profile 2
      {19, 0x00},
      {21, 0x33},
      {22, 0x33},
      {23, 0x33},
      {24, 0x01},
      {25, 0x00}, // no level on
      {26, 0x00},
      {27, 0x00},
      {58, 0x05},
      {67, 0x40}, // no configuration
      {118, 0x01}}},
};

class MouseImageVariant : public ::testing::TestWithParam<ImageCase> {
protected:
    MouseConfigData Config(const MouseVariant& v) { return mousevariants::LoadVariant(v, dir.path() / v.name); }
    // The image the model makes after the page's preparation.
    static RegisterImage Image(MouseApply4th& model) {
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        MouseImage built = model.BuildImage();
        EXPECT_EQ(built.status, MouseImageStatus::Ok);
        return built.image;
    }
    static void ExpectCase(const RegisterImage& image, const ImageCase& c) {
        const auto at = [&](int address) {
            const auto it = image.find(static_cast<std::uint16_t>(address));
            return it == image.end() ? -1 : int(it->second);
        };
        for (int p = 0; p < kMouseProfiles; ++p)
            for (int k = 0; k < kMouseButtons; ++k)
                EXPECT_EQ(at(KeyAddress(p, k)), c.keys[k]) << "profile " << p << " slot " << k;
        for (int a : {65, 66, 92, 93, 94, 95, 108, 109})
            EXPECT_EQ(at(a), 0) << "extra slot byte " << a;
        for (const auto& [address, value] : c.bytes)
            EXPECT_EQ(at(address), value) << "address " << address;
        // No key slot is a macro or consumer key: every descriptor is zero.
        for (int a = kMouseDescriptorBase; a < kMouseDescriptorBase + 560; ++a)
            ASSERT_EQ(at(a), 0) << "descriptor byte " << a;
    }

    testsupport::ScopedTempDir dir;
};

TEST_P(MouseImageVariant, HeaderFollowsTheButtonsLevelsAndConfigurations) {
    const ImageCase& c = GetParam();
    MouseApply4th model{testsupport::CurrentProfile()};
    mousevariants::Take(model, Config(*c.mouse));
    ExpectCase(Image(model), c);
}

// The model lives as long as the page: the mouse shown before must leave
// nothing behind in the slots, levels or switches of the next one.
TEST_P(MouseImageVariant, TheSameImageAfterAnotherMouse) {
    const ImageCase& c = GetParam();
    for (const MouseVariant& before : mousevariants::AllVariants()) {
        if (&before == c.mouse || before.name == std::string(c.mouse->name))
            continue;
        SCOPED_TRACE(std::string("after ") + before.name);
        MouseApply4th model{testsupport::CurrentProfile()};
        mousevariants::Take(model, Config(before));
        Image(model);
        mousevariants::Take(model, Config(*c.mouse));
        ExpectCase(Image(model), c);
    }
}

INSTANTIATE_TEST_SUITE_P(Mice, MouseImageVariant, ::testing::ValuesIn(kImageCases));

// Byte 67 carries the four enables; byte 118's selector chooses B before C
// before D, and 1 when none of them is on.
TEST(MouseImageSelector, EveryCombinationOfTheProfileConfigurations) {
    struct Case {
        int a, b, c, d;
        int low67, selector;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x0, 1}, {1, 0, 0, 0, 0x1, 1}, {0, 1, 0, 0, 0x2, 1}, {1, 1, 0, 0, 0x3, 1},
        {0, 0, 1, 0, 0x4, 2}, {1, 0, 1, 0, 0x5, 2}, {0, 1, 1, 0, 0x6, 1}, {1, 1, 1, 0, 0x7, 1},
        {0, 0, 0, 1, 0x8, 3}, {1, 0, 0, 1, 0x9, 3}, {0, 1, 0, 1, 0xA, 1}, {1, 1, 0, 1, 0xB, 1},
        {0, 0, 1, 1, 0xC, 2}, {1, 0, 1, 1, 0xD, 2}, {0, 1, 1, 1, 0xE, 1}, {1, 1, 1, 1, 0xF, 1},
    };
    for (const Case& c : cases) {
        MouseApply4th model{testsupport::CurrentProfile()};
        model.CFGA_EN = c.a;
        model.CFGB_EN = c.b;
        model.CFGC_EN = c.c;
        model.CFGD_EN = c.d;
        model.LOG_FOR_CFG_EN = 0;
        model.CFG_LED_TYPE = 1;
        const MouseImage built = model.BuildImage();
        ASSERT_EQ(built.status, MouseImageStatus::Ok);
        EXPECT_EQ(built.image.at(67) & 0x0F, c.low67) << c.a << c.b << c.c << c.d;
        EXPECT_EQ(built.image.at(118), c.selector) << c.a << c.b << c.c << c.d;
    }
}

// ---- long macros ----

// A preset macro of `steps` key steps (presses and releases of A), each
// with the delay `delay(i)`, in loop mode `loop`, repeated 3 times.
MacroInfo LongMacro(int steps, int loop, const std::function<int(int)>& delay) {
    MacroInfo macro = mousefixture::Macro(L"long", static_cast<std::uint8_t>(loop), 3, {});
    MacroStepTable& t = macro.MacData;
    t.num = static_cast<std::uint16_t>(steps);
    for (int i = 0; i < steps; ++i) {
        t.macVal[i] = 4;
        t.macSta[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 2);
        t.macDly[i] = static_cast<std::uint16_t>(delay(i));
    }
    return macro;
}

struct LongMacroCase {
    const char* name;
    int steps, loop;
    std::function<int(int)> delay;
    int profile, slot; // where the macro is bound
    // Descriptor bytes 1 and 7, the reserved length and the first step's bytes.
    int byte1, byte7, length;
    std::vector<std::uint8_t> firstStep;
};

TEST(MouseImageLongMacros, StepCountsPastSevenBitsAndTheDataLimit) {
    const auto ms = [](int d) { return [d](int) { return d; }; };
    // 275 steps of 508 ms (4 chunks each) and 48 of them 635 ms (5 chunks):
    // 1423 counted steps, a reserved length of 2848 that ends the data
    // exactly at the limit.
    const auto atLimit = [](int i) { return i < 48 ? 635 : 508; };
    const LongMacroCase cases[] = {
        {"127 steps", 127, 0, ms(1), 0, 0, 0x7F, 0, 256, {0x81, 4}},
        {"128 steps", 128, 0, ms(1), 0, 0, 0x00, 1, 258, {0x81, 4}},
        {"200 steps in loop mode 2", 200, 2, ms(20), 2, 5, 0xC8, 1, 402, {0x94, 4}},
        {"275 steps of 300 ms", 275, 1, ms(300), 3, 11, 0x39, 6, 1652, {0xAE, 4, 0x7F, 0, 0x7F, 0}},
        {"the most that fits", 275, 0, atLimit, 1, 3, 0x0F, 11, 2848, {0xFF, 4, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x00, 0}},
    };
    for (const LongMacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        MouseApply4th model{testsupport::CurrentProfile()};
        model.CFG_LED_TYPE = 1; // no lighting blocks after the stream
        model.m_PresetMacros = {LongMacro(c.steps, c.loop, c.delay)};
        model.m_Kind[c.profile][c.slot] = 40;
        model.PrepareKeyMap();
        const MouseImage built = model.BuildImage();
        ASSERT_EQ(built.status, MouseImageStatus::Ok);
        const int descriptor = kMouseDescriptorBase + 10 * (14 * c.profile + c.slot);
        EXPECT_EQ(built.image.at(descriptor + 1), c.byte1);
        EXPECT_EQ(built.image.at(descriptor + 7), c.byte7);
        EXPECT_EQ(built.image.at(descriptor + 5), 0x00); // stream at 1024
        EXPECT_EQ(built.image.at(descriptor + 6) & 0x3F, 0x04);
        const int end = 1024 + c.length;
        EXPECT_EQ(built.image.at(110) + 256 * built.image.at(111), end);
        // The stream fills its reservation: the repeat header, then the steps.
        for (int a = 1024; a < end; ++a)
            ASSERT_TRUE(built.image.count(static_cast<std::uint16_t>(a))) << "stream byte " << a;
        EXPECT_FALSE(built.image.count(static_cast<std::uint16_t>(end)));
        const std::vector<std::uint8_t> header =
            c.loop == 1 || c.loop == 2 ? std::vector<std::uint8_t>{1, 0} : std::vector<std::uint8_t>{3, 0};
        EXPECT_EQ(built.image.at(1024), header[0]);
        EXPECT_EQ(built.image.at(1025), header[1]);
        for (std::size_t i = 0; i < c.firstStep.size(); ++i)
            EXPECT_EQ(built.image.at(static_cast<std::uint16_t>(1026 + i)), c.firstStep[i]) << "step byte " << i;
    }
}

TEST(MouseImageLongMacros, OneCountedStepPastTheLimitIsRefused) {
    // As the most that fits, with one more 635 ms step: 1424 counted steps
    // end the data at 3874.
    MouseApply4th model{testsupport::CurrentProfile()};
    model.CFG_LED_TYPE = 1;
    model.m_PresetMacros = {LongMacro(275, 0, [](int i) { return i < 49 ? 635 : 508; })};
    model.m_Kind[1][3] = 40;
    model.PrepareKeyMap();
    const MouseImage built = model.BuildImage();
    EXPECT_EQ(built.status, MouseImageStatus::TooLarge);
    EXPECT_TRUE(built.image.empty());
}

TEST(MouseImageLongMacros, TwoLongMacrosInDifferentProfilesFollowEachOther) {
    MouseApply4th model{testsupport::CurrentProfile()};
    model.CFG_LED_TYPE = 1;
    model.m_PresetMacros = {LongMacro(130, 0, [](int) { return 1; }), LongMacro(275, 2, [](int) { return 128; })};
    model.m_Kind[0][11] = 40; // slot 11: 260 bytes + 2 at 1024
    model.m_Kind[3][0] = 41;  // slot 42: 275 steps with a chunk each, 550 counted
    model.PrepareKeyMap();
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    const int first = kMouseDescriptorBase + 10 * 11;
    const int second = kMouseDescriptorBase + 10 * 42;
    EXPECT_EQ(built.image.at(first + 1), 130 - 128);
    EXPECT_EQ(built.image.at(first + 7), 1);
    // 1024 + 262 = 1286 = 0x506.
    EXPECT_EQ(built.image.at(second + 1), (550 - 512) + 128); // loop mode 2 in bit 7
    EXPECT_EQ(built.image.at(second + 7), 4);
    EXPECT_EQ(built.image.at(second + 5), 0x06);
    EXPECT_EQ(built.image.at(second + 6) & 0x3F, 0x05);
    EXPECT_EQ(built.image.at(110) + 256 * built.image.at(111), 1286 + 2 * 550 + 2);
    // The second stream: [1, 0] for loop mode 2, then a press with delay 1
    // after its one chunk pair of 127.
    EXPECT_EQ(built.image.at(1286), 1);
    EXPECT_EQ(built.image.at(1287), 0);
    EXPECT_EQ(built.image.at(1288), 0x81);
    EXPECT_EQ(built.image.at(1290), 0x7F);
}

} // namespace
