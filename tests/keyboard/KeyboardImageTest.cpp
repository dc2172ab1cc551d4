// The keyboard's register image, byte for byte, from settings given in code.
#include <gtest/gtest.h>

#include <vector>

#include "KeyboardTestSupport.h"
#include "keyboard/KeyboardApply.h"
#include "keyboard/KeyboardMacroBody.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using DuiLib::CDuiString;
using kbtest::AddStep;
using kbtest::Bind;
using kbtest::ImageBytes;
using kbtest::Key;
using kbtest::MakeConfig;
using kbtest::StoreWith;

namespace {

constexpr int kBase = 261; // 0x105: not a multiple of 8

class KeyboardImageTest : public ::testing::Test {
protected:
    void WriteDevConfig(const std::string& body) {
        dir.Write("Config/Config.ini", body);
        apply.ReadDevConfig(CDuiString(win::Utf8ToWide(dir.path().string())));
    }

    testsupport::ScopedTempDir dir;
    KeyboardApply apply{testsupport::CurrentProfile()};
};

TEST_F(KeyboardImageTest, HeaderKeysAndEmptyDirectory) {
    WriteDevConfig("[Init]\nRGBLED=GRB\n[Config1]\nEEP_CAP=1\nWIN_LOCK_SAVE_EN=5\nFN_W_ENB=0\n");
    KBConfigData config = MakeConfig({{L"0_0", 41}, {L"3_1", 4}});
    config.m_Colours = {{0, 0xFFFFFFFFu}, {0, 0xFF000000u}, {1, 0xFF123456u}, {1, 0xFF000000u},
                        {1, 0xFF000000u}, {1, 0xFF000000u}, {1, 0xFF000000u}};
    config.curselmode = 3;
    config.siglecycle_ = 0;
    config.colsel_ = 0;
    config.brightnessvalue = 4;
    config.frequencyvalue = 3;
    config.issysmetry = true;
    config.directionsel = 0;
    auto& other = config.m_OtherKeys[0];
    other.at(L"btn_scr0").value = 0x25;
    other.at(L"btn_scr1").value = 9;
    other.at(L"FN_F1").value = 0x1D7;
    other.at(L"btn_KB_AltF4En").value = 2;
    other.at(L"btn_KB_WinAppEn").value = 7;
    other.at(L"btn_KB_AllKeyEn").value = 1;
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));

    const KeyboardImage built = apply.BuildImage(kBase);
    ASSERT_EQ(built.status, KeyboardImageStatus::Ok);
    EXPECT_EQ(apply.m_Capacity, 1023);
    // GRB: green in the high nibbles of the odd bytes, red in the low nibbles
    // of the even bytes, blue in the low nibbles of the odd bytes. White is
    // 0/0/0, black 15/15/15, 0x123456 gives 14/12/10.
    const std::vector<int> header = {
        0xA5,                                     // 1 + 4 + 32 + 128: flags as single bits, Alt+F4 lock on
        0x00, 0x10, 0xFF, 0x1F, 0xCA, 0x1E, 0xFF, // colours, mode nibbles 1
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, // masks 4095
        0x80, 0x00, 0x03, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,
        0x5A,             // direction 1, brightness 3, speed 2
        0xB3,             // symmetry, first enabled colour 3, mode 3
        0xFC,             // colours 2..6 enabled
        0xFF, 0x4D, 0x01, // key matrix at base + 72
        0xFD, 0x01,       // macro directory at base + 248
        0x95,             // knobs 9 and 5
    };
    EXPECT_EQ(ImageBytes(built.image, kBase, 33), header);
    EXPECT_EQ(ImageBytes(built.image, kBase + 33, 39), std::vector<int>(39, -1));

    // Matrix column-major: [r][c] at base + 72 + 8c + r.
    EXPECT_EQ(ImageBytes(built.image, kBase + 72, 1), std::vector<int>{41});
    EXPECT_EQ(ImageBytes(built.image, kBase + 72 + 8 + 3, 1), std::vector<int>{4});
    EXPECT_EQ(ImageBytes(built.image, kBase + 232, 16),
              (std::vector<int>{0xD7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // No bound macro: every slot points at the first body start, base + 348
    // rounded up to 8 (616 = 0x268), and the data ends at base + 348.
    std::vector<int> directory;
    for (int k = 0; k < 20; ++k)
        directory.insert(directory.end(), {8, 0, 0x68, 0x02, 0});
    EXPECT_EQ(ImageBytes(built.image, kBase + 248, 100), directory);
    EXPECT_EQ(built.end, kBase + 348);
    EXPECT_EQ(built.image.size(), 33u + 160u + 16u + 100u);
    EXPECT_EQ(built.image.rbegin()->first, kBase + 347);
}

TEST_F(KeyboardImageTest, DefaultColourOrderIsRgb) {
    KBConfigData config = MakeConfig({});
    config.m_Colours[0].colour = 0xFF10E0F0u; // red 14, green 1, blue 0
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    const KeyboardImage built = apply.BuildImage(0);
    EXPECT_EQ(ImageBytes(built.image, 1, 2), (std::vector<int>{0xE0, 0x11}));
}

TEST_F(KeyboardImageTest, CapacityFromConfigIni) {
    const struct {
        const char* value;
        int capacity;
    } cases[] = {{"0", 511},   {"1", 1023}, {"2", 2047}, {"3", 4095},    {"4", 8191},
                 {"5", 16383}, {"9", 2047}, {"x", 511},  {"12345", 2047}};
    for (const auto& c : cases) {
        KeyboardApply fresh{testsupport::CurrentProfile()};
        dir.Write("Config/Config.ini", std::string("[Config1]\nEEP_CAP=") + c.value + "\n");
        fresh.ReadDevConfig(CDuiString(win::Utf8ToWide(dir.path().string())));
        EXPECT_EQ(fresh.m_Capacity, c.capacity) << c.value;
        EXPECT_EQ(fresh.m_RGBLED, CDuiString(L"RGB"));
    }
}

TEST_F(KeyboardImageTest, CapacityLimitsTheDataEnd) {
    WriteDevConfig("[Config1]\nEEP_CAP=0\n");
    apply.SetSettings(MakeConfig({}), MacroStore(testsupport::CurrentProfile()));
    const KeyboardImage fits = apply.BuildImage(91);
    EXPECT_EQ(fits.status, KeyboardImageStatus::Ok);
    EXPECT_EQ(fits.end, 439);
    EXPECT_EQ(apply.BuildImage(92).status, KeyboardImageStatus::TooLarge);
}

TEST(KeyboardStepDelayTest, DelayUnitsAndPauses) {
    const struct {
        int ms;
        bool last;
        int delay;
        std::vector<std::uint8_t> pauses;
    } cases[] = {
        {2000, false, 95, {127}},
        {10000, false, 95, std::vector<std::uint8_t>(8, 127)},
        {65000, false, 95, std::vector<std::uint8_t>(8, 127)},
        {254 * 9, false, 127, {127, 0}},
        {127 * 9, false, 127, {}},
        {0, false, 1, {}},
        {5, false, 1, {}},
        {10000, true, 1, {}},
    };
    for (const auto& c : cases) {
        const KBStepDelay d = KeyboardStepDelay(c.ms, kKeyboardMaxStepDelay, c.last);
        EXPECT_EQ(d.delay, c.delay) << c.ms;
        EXPECT_EQ(d.pauses, c.pauses) << c.ms;
    }
}

TEST(KeyboardMacroBodyTest, DelayStepKeepsItsDelayInEveryState) {
    // A key press, a delay step (the store's code 0 or 253) in the given
    // state, a key release: the delay step is one bare delay record of its
    // own [delay, 0], so the count is 3, the release follows it and the
    // keyboard never sees 253 as a key.
    for (const int code : {0, 253}) {
        for (const int state : {0, 1, 2, 3}) {
            MacroStepTable t{};
            AddStep(t, 4, 1, 9);
            AddStep(t, code, state, 900);
            AddStep(t, 4, 2, 0);
            const KBMacroBody body = BuildKeyboardMacroBody(t, 0, kKeyboardMaxStepDelay);
            ASSERT_TRUE(body.ok);
            EXPECT_EQ(body.entries, 3) << "code " << code << " state " << state;
            EXPECT_EQ(body.bytes, (std::vector<std::uint8_t>{0, 0, 0x81, 4, 100, 0, 1, 4}))
                << "code " << code << " state " << state;
        }
    }
}

class KeyboardMacroImageTest : public KeyboardImageTest {
protected:
    // Macro 0: key steps with long delays and a move; loop mode 0, 3 times.
    static MacroStepTable KeyMacro() {
        MacroStepTable t{};
        t.macRpt = 3;
        AddStep(t, 4, 1, 2000);
        AddStep(t, 4, 2, 10000);
        AddStep(t, 4, 1, 65000);
        AddStep(t, 246, 3, 10, 5, 2);
        t.numXY = 1;
        AddStep(t, 4, 2, 7);
        return t;
    }
    // Macro 1: a lighting step with its record, then a key; loop mode 1 with bit 2.
    static MacroStepTable LedMacro() {
        MacroStepTable t{};
        t.rptType = 5;
        AddStep(t, 249, 14, 254 * 9, 1);
        t.numLed = 1;
        AddStep(t, 5, 1, 100);
        t.ledRecords[1][0] = 2;
        for (int i = 1; i <= 11; ++i)
            t.ledRecords[1][i] = static_cast<std::uint8_t>(0xA0 + i);
        return t;
    }
};

TEST_F(KeyboardMacroImageTest, BodiesAndDirectory) {
    KBConfigData config = MakeConfig({{L"2_1", 20}, {L"2_2", 26}});
    Bind(config, L"btn_KBKey_Q", 165, 0); // slot 0
    Bind(config, L"btn_KBKey_W", 185, 1); // slot 12
    apply.SetSettings(config, StoreWith({KeyMacro(), LedMacro()}));
    const KeyboardImage built = apply.BuildImage(kBase);
    ASSERT_EQ(built.status, KeyboardImageStatus::Ok);

    EXPECT_EQ(ImageBytes(built.image, kBase + 72 + 8 + 2, 1), std::vector<int>{165});
    EXPECT_EQ(ImageBytes(built.image, kBase + 72 + 16 + 2, 1), std::vector<int>{185});

    std::vector<int> body0 = {3, 0, 0xDF, 4, 127, 0, 95, 4};
    for (int i = 0; i < 8; ++i)
        body0.insert(body0.end(), {127, 0});
    body0.insert(body0.end(), {0xDF, 4});
    for (int i = 0; i < 8; ++i)
        body0.insert(body0.end(), {127, 0});
    body0.insert(body0.end(), {1, 246, 0xFB, 0xFF, 2, 0, 1, 4});
    ASSERT_EQ(body0.size(), 50u);
    EXPECT_EQ(ImageBytes(built.image, 616, 50), body0);

    // Slot 12 starts right after slot 0; its lighting sub-record right after
    // its entries (678 = 0x2A6), and the data ends after the sub-record.
    std::vector<int> body1 = {1, 0, 127, 249, 0xA6, 0x42, 127, 0, 0, 0, 0x81, 5, 1};
    for (int i = 1; i <= 11; ++i)
        body1.push_back(0xA0 + i);
    EXPECT_EQ(ImageBytes(built.image, 666, 24), body1);
    EXPECT_EQ(built.end, 690);

    std::vector<int> directory = {8, 22, 0x68, 0x02, 0};
    for (int k = 1; k < 12; ++k)
        directory.insert(directory.end(), {8, 0, 0x9A, 0x02, 0});
    directory.insert(directory.end(), {8, 4, 0x9A, 0xC2, 0});
    for (int k = 13; k < 20; ++k)
        directory.insert(directory.end(), {8, 0, 0xB2, 0xC2, 0});
    EXPECT_EQ(ImageBytes(built.image, kBase + 248, 100), directory);

    // Every region is complete and none shares an address with another.
    EXPECT_EQ(built.image.size(), 33u + 160u + 16u + 100u + 50u + 24u);
    EXPECT_EQ(built.bodySizes[0], 50);
    EXPECT_EQ(built.bodySizes[12], 24);
}

TEST_F(KeyboardMacroImageTest, MacrosThatDoNotFitAreRefused) {
    MacroStepTable tooManySteps{};
    for (int i = 0; i < 40; ++i)
        AddStep(tooManySteps, 4, 1 + i % 2, 10000); // 39 x 9 + 1 entries
    MacroStepTable badRecord = LedMacro();
    badRecord.ledRecords[1][0] = 0;
    MacroStepTable bigRecord = LedMacro();
    bigRecord.ledRecords[1][0] = 17;
    MacroStepTable missingRecord = LedMacro();
    missingRecord.extVal[0][0] = 5;

    for (const auto& table : {tooManySteps, badRecord, bigRecord, missingRecord}) {
        KBConfigData config = MakeConfig({{L"2_1", 20}});
        Bind(config, L"btn_KBKey_Q", 165, 0);
        apply.SetSettings(config, StoreWith({table}));
        EXPECT_EQ(apply.BuildImage(kBase).status, KeyboardImageStatus::BadMacro);
    }
}

TEST_F(KeyboardMacroImageTest, KeysThatCannotBeWrittenAsTheyAre) {
    ExtKeyMap ext;
    ext[L"btn_KBKey_Mode"] = ExtKey{300, 233};
    KBConfigData config =
        MakeConfig({{L"0_0", 4}, {L"1_0", 5}, {L"1_1", 26}, {L"1_2", 20}, {L"1_3", 8}, {L"5_11", 300}}, ext);
    // Esc has no matrix position: it must not land on A at row 0, column 0.
    Key(config, L"btn_KBKey_Esc").code = 58;
    // A code above 255 without its extra key, and no function assigned.
    Key(config, L"btn_KBKey_B").code = 301;
    Key(config, L"btn_KBKey_W").code = kKBNoFunction;
    // Q bound to a macro that no longer exists; E to an empty macro.
    Bind(config, L"btn_KBKey_Q", 165, 9);
    Bind(config, L"btn_KBKey_E", 166, 0);
    apply.SetSettings(config, StoreWith({MacroStepTable{}}));
    const KeyboardImage built = apply.BuildImage(0);
    ASSERT_EQ(built.status, KeyboardImageStatus::Ok);

    auto cell = [&](int r, int c) { return ImageBytes(built.image, 72 + 8 * c + r, 1).at(0); };
    EXPECT_EQ(cell(0, 0), 4);
    EXPECT_EQ(cell(1, 0), 5);
    EXPECT_EQ(cell(1, 1), 26);
    EXPECT_EQ(cell(1, 2), 20);   // unbound: its own function
    EXPECT_EQ(cell(1, 3), 0);    // bound to a macro without steps
    EXPECT_EQ(cell(5, 11), 233); // the extra key's mapped code
    EXPECT_EQ(apply.m_MacroSlots.size(), 1u);
    EXPECT_TRUE(apply.m_MacroSlots.contains(1));
}

TEST_F(KeyboardImageTest, FnRowKeysAboveByteRangeTakeTheExtraKeysMapByte) {
    ExtKeyMap ext;
    ext[L"btn_KBKey_Mode"] = ExtKey{300, 233};
    KBConfigData config = MakeConfig({{L"0_0", 41}}, ext);
    struct Case {
        const wchar_t* key;
        int value;
        int written;
    };
    const Case cases[] = {
        {L"FN_F1", 300, 233},   // an extra key: its map byte, not 300 & 255
        {L"FN_F2", 0xCB, 0xCB}, // a one-byte code as it is
    };
    for (const Case& c : cases)
        config.m_OtherKeys[0].at(c.key).value = c.value;
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    const KeyboardImage built = apply.BuildImage(0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ImageBytes(built.image, 232 + i, 1), std::vector<int>{cases[i].written}) << cases[i].key;
}

TEST_F(KeyboardImageTest, OnlyTheCurrentProfileIsWritten) {
    KBConfigData config = MakeConfig({{L"0_0", 41}});
    Key(config, L"btn_KBKey_Esc", 2).code = 58;
    config.m_OtherKeys[2].at(L"FN_F12").value = 0xCB;
    config.curporfile = 2;
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    const KeyboardImage built = apply.BuildImage(0);
    EXPECT_EQ(ImageBytes(built.image, 72, 1), std::vector<int>{58});
    EXPECT_EQ(ImageBytes(built.image, 232 + 11, 1), std::vector<int>{0xCB});
}


// ---- one keyboard object, one keyboard after another ----

// A keyboard as the page hands it to its device object: its folder (the
// flags of Config.ini) and its settings record.
struct KeyboardVariant {
    const char* name;
    const char* configIni;
    KBConfigData config;
};

// The same object, fed one keyboard after another as the page feeds it
// (the folder read, the settings taken, the image built and, after a
// written image, the mode kept), writes each keyboard as an object that
// never saw another one: no capacity, colour choice, colour, Fn-row or
// lock value and no mode of the keyboard before.
TEST(KeyboardSwitch, EachKeyboardIsWrittenAsAFreshObjectWritesIt) {
    constexpr int kSmallBase = 8; // fits the smallest capacity
    testsupport::ScopedTempDir dir;
    std::vector<KeyboardVariant> variants;
    {
        KBConfigData config = MakeConfig({{L"0_0", 41}, {L"3_1", 4}});
        config.curselmode = 5;
        config.siglecycle_ = 0;
        config.colsel_ = 4;
        config.m_Colours = {{1, 0xFF123456u}, {0, 0xFF000000u}, {1, 0xFFFFFFFFu}, {1, 0xFF00FF00u},
                            {1, 0xFF0000FFu}, {0, 0xFF808080u}, {1, 0xFFFF0000u}};
        for (auto& profile : config.m_OtherKeys) {
            profile.at(L"btn_scr0").value = 0x25;
            profile.at(L"FN_F3").value = 0x3C;
            profile.at(L"btn_KB_AltF4En").value = 1;
        }
        variants.push_back({"4 KiB, single colour 5, Fn and lock values", "[Config1]\nEEP_CAP=3\n", config});
    }
    {
        // A colour type of a file edited by hand, three colours, no other keys.
        KBConfigData config = MakeConfig({{L"1_1", 5}});
        config.curselmode = 0;
        config.siglecycle_ = 7;
        config.colsel_ = 2;
        config.m_Colours.resize(3, KBLedColour{1, 0xFF00FFFFu});
        for (auto& profile : config.m_OtherKeys)
            profile.clear();
        variants.push_back({"capacity outside the table, a hand-edited file", "[Config1]\nEEP_CAP=9\n", config});
    }
    {
        KBConfigData config = MakeConfig({});
        config.curselmode = 2;
        config.siglecycle_ = 1;
        config.colsel_ = 0;
        variants.push_back({"no Config.ini, constant colour", nullptr, config});
    }
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (variants[i].configIni)
            dir.Write("kb" + std::to_string(i) + "/Config/Config.ini", variants[i].configIni);
    const auto folder = [&](std::size_t i) {
        return CDuiString(win::Utf8ToWide((dir.path() / ("kb" + std::to_string(i))).string()));
    };
    // The page's road for one keyboard: its folder, its settings, the image;
    // a written image keeps its mode.
    const auto write = [&](KeyboardApply& apply, std::size_t i) {
        apply.ReadDevConfig(folder(i));
        apply.SetSettings(variants[i].config, MacroStore(testsupport::CurrentProfile()));
        const KeyboardImage built = apply.BuildImage(kSmallBase);
        EXPECT_EQ(built.status, KeyboardImageStatus::Ok) << variants[i].name;
        apply.KeepWrittenMode();
        return std::pair(built.image, apply.m_Capacity);
    };
    std::vector<std::pair<RegisterImage, int>> fresh;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        KeyboardApply apply{testsupport::CurrentProfile()};
        fresh.push_back(write(apply, i));
    }
    EXPECT_EQ(fresh[1].second, kKeyboardDefaultCapacity);
    for (std::size_t first = 0; first < variants.size(); ++first) {
        for (std::size_t second = 0; second < variants.size(); ++second) {
            if (first == second)
                continue;
            SCOPED_TRACE(std::string(variants[first].name) + ", then " + variants[second].name);
            KeyboardApply apply{testsupport::CurrentProfile()};
            (void)write(apply, first);
            EXPECT_EQ(write(apply, second), fresh[second]);
        }
    }
}

// The mode carried over belongs to the keyboard it was written to: back on
// that keyboard, its next image starts from it again.
TEST(KeyboardSwitch, TheModeWrittenToAKeyboardIsKeptForItAlone) {
    testsupport::ScopedTempDir dir;
    dir.Write("a/Config/Config.ini", "[Config1]\nEEP_CAP=2\n");
    dir.Write("b/Config/Config.ini", "[Config1]\nEEP_CAP=2\n");
    const CDuiString a(win::Utf8ToWide((dir.path() / "a").string()));
    const CDuiString b(win::Utf8ToWide((dir.path() / "b").string()));
    KBConfigData config = MakeConfig({});
    config.curselmode = 6;
    KeyboardApply apply{testsupport::CurrentProfile()};
    apply.ReadDevConfig(a);
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    apply.KeepWrittenMode();
    const int modeNibble1 = kBase + 2; // high nibble: the mode last written
    EXPECT_EQ(apply.BuildImage(kBase).image.at(modeNibble1) >> 4, 6);
    apply.ReadDevConfig(b);
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    EXPECT_EQ(apply.BuildImage(kBase).image.at(modeNibble1) >> 4, 1) << "a first write starts from the flags";
    apply.ReadDevConfig(a);
    apply.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
    EXPECT_EQ(apply.BuildImage(kBase).image.at(modeNibble1) >> 4, 6);
}

} // namespace
