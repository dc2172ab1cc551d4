// The keyboard's register image for keyboards that differ on every axis the
// image branches on: the colour order of Config.ini, the memory size
// (EEP_CAP) against the base address, macros of more than 127 entries up
// to the 255 a directory entry holds in each of the twenty slots, and one
// keyboard after another in the same device object. The expected bytes are
// those of the image's layout, written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardTestSupport.h"
#include "keyboard/KeyboardApply.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using DuiLib::CDuiString;
using kbtest::AddStep;
using kbtest::Bind;
using kbtest::ImageBytes;
using kbtest::MakeConfig;
using kbtest::StoreWith;

namespace {

class KeyboardVariants : public ::testing::Test {
protected:
    // A keyboard's folder with the Config.ini given, read into `kb`.
    void ReadConfig(KeyboardApply& kb, const std::string& name, const std::string& ini) {
        dir.Write(name + "/Config/Config.ini", ini);
        kb.ReadDevConfig(CDuiString(win::Utf8ToWide((dir.path() / name).string())));
    }
    testsupport::ScopedTempDir dir;
};

// Every slot red 1, green 2, blue 3 (0xE0, 0xD0, 0xC0): the first letter's
// level goes to the high nibble of the odd bytes 1..13, the last letter's to
// their low nibble, the middle letter's to the low nibble of the even bytes
// 2..14; unknown letters fall back to R, G and B by position.
TEST_F(KeyboardVariants, EveryColourOrder) {
    struct Case {
        const char* order;
        int odd, middle;
    };
    const Case cases[] = {{"RGB", 0x13, 2}, {"RBG", 0x12, 3}, {"GRB", 0x23, 1}, {"GBR", 0x21, 3},
                          {"BRG", 0x32, 1}, {"BGR", 0x31, 2}, {"", 0x13, 2},    {"XYZ", 0x13, 2},
                          {"GGG", 0x22, 2}, {"B", 0x33, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("RGBLED=") + c.order);
        KeyboardApply kb{testsupport::CurrentProfile()};
        ReadConfig(kb, "K", std::string("[Init]\nRGBLED=") + c.order + "\n");
        KBConfigData config = MakeConfig({});
        config.m_Colours.assign(kKBColourSlots, KBLedColour{1, 0xFFE0D0C0u});
        kb.SetSettings(config, MacroStore(testsupport::CurrentProfile()));
        const KeyboardImage built = kb.BuildImage(0);
        ASSERT_EQ(built.status, KeyboardImageStatus::Ok);
        // Even bytes: mode nibble 1 over 2, 4 and 6; the masks' top bits
        // (4095) over 8, 10 and 12; nothing over 14.
        const std::vector<int> expected{c.odd, 0x10 | c.middle, c.odd, 0x10 | c.middle, c.odd,
                                        0x10 | c.middle, c.odd, 0xF0 | c.middle, c.odd, 0xF0 | c.middle,
                                        c.odd, 0xF0 | c.middle, c.odd, c.middle};
        EXPECT_EQ(ImageBytes(built.image, 1, 14), expected);
    }
}

// Without a macro the data ends at base + 348; the image fits while that
// end is at most the capacity minus 72.
TEST_F(KeyboardVariants, MemorySizeAgainstTheBaseAddress) {
    struct Case {
        const char* eepCap;
        int capacity, lastBase;
    };
    const Case cases[] = {{"0", 511, 91},     {"1", 1023, 603},   {"2", 2047, 1627},  {"3", 4095, 3675},
                          {"4", 8191, 7771},  {"5", 16383, 15963}, {"9", 2047, 1627}, {"", 511, 91}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("EEP_CAP=") + c.eepCap);
        KeyboardApply kb{testsupport::CurrentProfile()};
        ReadConfig(kb, "K", std::string("[Config1]\nEEP_CAP=") + c.eepCap + "\n");
        kb.SetSettings(MakeConfig({}), MacroStore(testsupport::CurrentProfile()));
        EXPECT_EQ(kb.m_Capacity, c.capacity);
        const KeyboardImage last = kb.BuildImage(c.lastBase);
        EXPECT_EQ(last.status, KeyboardImageStatus::Ok);
        EXPECT_EQ(last.end, c.lastBase + 348);
        EXPECT_EQ(kb.BuildImage(c.lastBase + 1).status, KeyboardImageStatus::TooLarge);
    }
}

// A macro of `steps` key steps (presses and releases of A, the last one a
// release) with the delay `delayMs`, in loop mode `loop`, repeated twice.
MacroStepTable KeySteps(int steps, int delayMs, int loop) {
    MacroStepTable t{};
    t.rptType = static_cast<std::uint8_t>(loop);
    t.macRpt = 2;
    for (int i = 0; i < steps; ++i)
        AddStep(t, 4, (steps - 1 - i) % 2 == 0 ? 2 : 1, delayMs);
    return t;
}

// One macro bound through one of the twenty macro codes; the directory
// entry of its slot and of the slot after it, and the body's length. At
// base 0 the first body starts at 352 (0x160).
TEST_F(KeyboardVariants, LongMacrosInEachSlotRange) {
    struct Case {
        const char* what;
        int code, slot, steps, delayMs, loop;
        std::vector<int> entry, next; // next: the following slot's entry (none after slot 19)
        int bodyLength;
    };
    const Case cases[] = {
        {"127 entries in slot 0", 165, 0, 127, 9, 0, {8, 0x7F, 0x60, 0x01, 0x00}, {8, 0x00, 0x60, 0x02, 0x00}, 256},
        {"128 entries in slot 10", 175, 10, 128, 9, 0, {8, 0x00, 0x60, 0x01, 0x80}, {8, 0x00, 0x62, 0x02, 0x00}, 258},
        // Loop mode 2: bit 7 of byte 1, also in the unbound slot after it.
        {"200 entries in slot 11, loop mode 2", 184, 11, 200, 9, 2, {8, 0xC8, 0x60, 0x01, 0x80},
         {8, 0x80, 0xF2, 0x02, 0x00}, 402},
        // 2000 ms is 222 units: one pause after every step but the last, 255
        // entries. Loop mode 5: loop mode 1 (bit 7) and bit 2 (bit 6) of byte 3.
        {"255 entries in slot 19, loop mode 5", 192, 19, 128, 2000, 5, {8, 0x7F, 0x60, 0xC1, 0x80}, {}, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardApply kb{testsupport::CurrentProfile()};
        KBConfigData config = MakeConfig({{L"2_1", 20}});
        Bind(config, L"btn_KBKey_Q", c.code, 0);
        kb.SetSettings(config, StoreWith({KeySteps(c.steps, c.delayMs, c.loop)}));
        const KeyboardImage built = kb.BuildImage(0);
        ASSERT_EQ(built.status, KeyboardImageStatus::Ok);
        EXPECT_EQ(ImageBytes(built.image, 72 + 8 * 1 + 2, 1), std::vector<int>{c.code}); // Q at row 2, column 1
        EXPECT_EQ(ImageBytes(built.image, 248 + 5 * c.slot, 5), c.entry);
        if (!c.next.empty()) {
            EXPECT_EQ(ImageBytes(built.image, 248 + 5 * (c.slot + 1), 5), c.next);
        }
        EXPECT_EQ(built.bodySizes[c.slot], c.bodyLength);
        EXPECT_EQ(built.end, 352 + c.bodyLength);
        const bool loopHeader = (c.loop & 3) == 1 || (c.loop & 3) == 2;
        EXPECT_EQ(ImageBytes(built.image, 352, 2), (loopHeader ? std::vector<int>{1, 0} : std::vector<int>{2, 0}));
        // The last step's delay byte is 1: a release (A).
        EXPECT_EQ(ImageBytes(built.image, 352 + c.bodyLength - 2, 2), (std::vector<int>{1, 4}));
    }
}

TEST_F(KeyboardVariants, MacrosPastTheEntriesADirectoryHoldsAreRefused) {
    struct Case {
        const char* what;
        int steps, delayMs;
    };
    const Case cases[] = {{"256 entries", 256, 9}, {"275 steps", 275, 9}, {"257 entries with pauses", 129, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardApply kb{testsupport::CurrentProfile()};
        KBConfigData config = MakeConfig({{L"2_1", 20}});
        Bind(config, L"btn_KBKey_Q", 170, 0);
        kb.SetSettings(config, StoreWith({KeySteps(c.steps, c.delayMs, 0)}));
        const KeyboardImage built = kb.BuildImage(0);
        EXPECT_EQ(built.status, KeyboardImageStatus::BadMacro);
        EXPECT_TRUE(built.image.empty());
    }
}

// The page keeps one device object for every keyboard it shows: the next
// keyboard's image is the one a fresh object makes of it.
TEST_F(KeyboardVariants, TheSameImageAfterAnotherKeyboard) {
    // First: a large keyboard in another colour order with lock switches,
    // knobs and a macro.
    KeyboardApply kb{testsupport::CurrentProfile()};
    ReadConfig(kb, "A", "[Init]\nRGBLED=BGR\n[Config1]\nEEP_CAP=3\nWIN_LOCK_SAVE_EN=1\nFN_W_ENB=1\n");
    KBConfigData first = MakeConfig({{L"2_1", 20}, {L"2_2", 26}});
    Bind(first, L"btn_KBKey_W", 188, 0);
    first.m_OtherKeys[0].at(L"btn_scr0").value = 7;
    first.m_OtherKeys[0].at(L"btn_KB_AllKeyEn").value = 1;
    first.curselmode = 4;
    kb.SetSettings(first, StoreWith({KeySteps(40, 30, 2)}));
    ASSERT_EQ(kb.BuildImage(256).status, KeyboardImageStatus::Ok);

    // Then a keyboard whose Config.ini names no memory size the program
    // knows (2047 bytes), with three macros of 255 entries: more than its
    // memory holds.
    KBConfigData second = MakeConfig({{L"2_1", 20}, {L"2_2", 26}, {L"2_3", 8}});
    Bind(second, L"btn_KBKey_Q", 165, 0);
    Bind(second, L"btn_KBKey_W", 166, 1);
    Bind(second, L"btn_KBKey_E", 167, 2);
    const MacroStepTable full = KeySteps(255, 9, 0);
    ReadConfig(kb, "B", "[Config1]\nEEP_CAP=9\n");
    kb.SetSettings(second, StoreWith({full, full, full}));

    KeyboardApply fresh{testsupport::CurrentProfile()};
    ReadConfig(fresh, "B", "[Config1]\nEEP_CAP=9\n");
    fresh.SetSettings(second, StoreWith({full, full, full}));

    // Bodies from 632 (base 280 + 348 rounded up), 512 bytes each: the data
    // ends at 2168, past 2047 - 72.
    EXPECT_EQ(fresh.m_Capacity, 2047);
    EXPECT_EQ(fresh.BuildImage(280).status, KeyboardImageStatus::TooLarge);
    EXPECT_EQ(kb.m_Capacity, 2047);
    EXPECT_EQ(kb.BuildImage(280).status, KeyboardImageStatus::TooLarge);
    // At a base where it fits, every byte is the fresh object's.
    const KeyboardImage mine = kb.BuildImage(0);
    const KeyboardImage theirs = fresh.BuildImage(0);
    ASSERT_EQ(theirs.status, KeyboardImageStatus::Ok);
    EXPECT_EQ(mine.status, KeyboardImageStatus::Ok);
    EXPECT_EQ(mine.image, theirs.image);
}

} // namespace
