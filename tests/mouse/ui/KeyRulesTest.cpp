// The rules of the key panel as plain functions: which page a function code
// opens, the code a list item carries, the bound-key counts, the
// only-left-click rule, recorded combinations and the gun edits.
#include <gtest/gtest.h>

#include "mouse/ui/GunMacroFields.h"
#include "mouse/ui/KeyCombination.h"
#include "mouse/ui/KeyEntries.h"
#include "mouse/ui/KeyPages.h"
#include "support/EditionProfiles.h"

namespace {

using DuiLib::CDuiString;

// Codes that no page names fall to page 0, including -3, 99 and 101. Pages are not contiguous
// ranges: 7 opens page 1 while 6 opens page 4, and 100 opens page 7 while 101 opens page 0.
TEST(KeyPagesTest, FunctionCodeOpensItsPage) {
    const struct {
        int code;
        int page;
    } cases[] = {
        {0, 0},  {1, 0},  {5, 0},  {8, 0},   {9, 0},   {10, 0},  {13, 0}, {49, 0}, {7, 1},
        {40, 1}, {47, 1}, {50, 2}, {29, 3},  {39, 3},  {6, 4},   {11, 4}, {12, 4}, {23, 5},
        {26, 5}, {16, 6}, {21, 6}, {100, 7}, {150, 7}, {153, 7}, {-3, 0}, {99, 0}, {101, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keypages::PageOfCode(c.code), c.page) << "code " << c.code;
}

// The number is read from after "MouseKey_" up to the next underscore or the end. The result is -1
// when no digit follows the prefix, when the name is too short for it, or when the number is too
// large for int, as with 99999999999.
TEST(KeyPagesTest, ItemCodeIsReadUpToTheUnderscore) {
    const struct {
        const wchar_t* name;
        int code;
    } cases[] = {
        {L"MouseKey_6_", 6},
        {L"MouseKey_6_Loop", 6},
        {L"MouseKey_35_Next", 35},
        {L"MouseKey_100_Combo", 100},
        {L"MouseKey_6", 6},
        {L"MouseKey_", -1},
        {L"MouseKey__x", -1},
        {L"MouseKey_a1_", -1},
        {L"short", -1},
        {L"MouseKey_99999999999_", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keypages::ItemCode(c.name), c.code) << c.name;
}

TEST(KeyEntriesTest, MarkButtonsNameTheClickEntry) {
    // A Mark button names the Click entry with the same number, and a Click name maps to itself.
    EXPECT_EQ(KeyEntryName(L"btn_MouseKey_Mark7"), CDuiString(L"btn_MouseKey_Click7"));
    EXPECT_EQ(KeyEntryName(L"btn_MouseKey_Click12"), CDuiString(L"btn_MouseKey_Click12"));
    EXPECT_EQ(ButtonNumber(L"btn_MouseKey_Mark11"), 11);
}

class KeyEntriesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied first, so only the three keys below exist in each profile. Any other entry name,
        // such as Click9, is missing.
        config.KeyLists = {}; // three keys per profile: left, right, middle
        for (int profile = 0; profile < kMouseProfiles; ++profile)
            for (int i = 0; i < 3; ++i) {
                MouseKeyRecord key;
                key.Name = Name(i);
                key.Code = i + 1; // left, right, middle
                config.KeyLists[static_cast<std::size_t>(profile)][key.Name] = key;
            }
        MacroGroup group;
        group.GrpGuid = L"G";
        for (const wchar_t* guid : {L"M1", L"M2"}) {
            MacroInfo macro;
            macro.MacroGuid = guid;
            macro.BindKeys = 0;
            group.Macros.push_back(macro);
        }
        store.m_MacroGroups.push_back(group);
    }
    static CDuiString Name(int i) { return CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i)); }
    int Count(int m) const { return store.m_MacroGroups[0].Macros[static_cast<std::size_t>(m)].BindKeys; }
    // A macro choice carries code 50 with a group guid and a macro guid. Plain carries neither, so
    // storing it unbinds whatever macro the entry held.
    static KeyChoice Macro(const wchar_t* guid) { return KeyChoice{50, L"M:x", L"G", guid}; }
    static KeyChoice Plain(int code) { return KeyChoice{code, L"x", {}, {}}; }

    MouseConfigData config;
    MacroStore store{testsupport::CurrentProfile()};
};

TEST_F(KeyEntriesFixture, BoundCountsFollowTheEntriesOverRepeatedCommitsAndDeletes) {
    struct Step {
        int profile;
        int key;
        KeyChoice choice;
        int m1, m2; // counts afterwards
    };
    // Counts add up across profiles. M1 bound on profile 0 keys 1 and 2 and on profile 1 key 1
    // gives 3. Rebinding profile 0 key 1 to M2 moves one count, giving 2 and 1. Each plain choice
    // then removes one, and repeating a choice already stored changes nothing.
    const Step steps[] = {
        {0, 1, Macro(L"M1"), 1, 0},                             // bind
        {0, 1, Macro(L"M1"), 1, 0},                             // the same macro again: no change
        {0, 1, Macro(L"M1"), 1, 0}, {0, 2, Macro(L"M1"), 2, 0}, // a second key
        {1, 1, Macro(L"M1"), 3, 0},                             // another profile
        {0, 1, Macro(L"M2"), 2, 1},                             // rebind to another macro
        {0, 1, Plain(3), 2, 0},                                 // a plain function unbinds
        {0, 1, Plain(3), 2, 0},     {0, 2, Plain(4), 1, 0},
        {1, 1, Plain(2), 0, 0},     {1, 1, Plain(2), 0, 0}, // never below 0
    };
    for (const Step& s : steps) {
        config.CurProfile = s.profile;
        // StoreKeyChoice returns true even when the choice equals the one already stored.
        ASSERT_TRUE(StoreKeyChoice(config, &store, Name(s.key), s.choice));
        EXPECT_EQ(Count(0), s.m1);
        EXPECT_EQ(Count(1), s.m2);
    }
}

TEST_F(KeyEntriesFixture, CountsNeverGoBelowZeroWhenTheStoreWasBehind) {
    // The entry is made to point at M1 while the store's count stays 0, as if the store had missed
    // the binding.
    config.KeyLists[0][Name(1)].Code = 50;
    config.KeyLists[0][Name(1)].GrpGuid = L"G";
    config.KeyLists[0][Name(1)].MacGuid = L"M1";
    ASSERT_TRUE(StoreKeyChoice(config, &store, Name(1), Plain(2))); // the store said 0 already
    EXPECT_EQ(Count(0), 0);
}

TEST_F(KeyEntriesFixture, NoProfileIsLeftWithoutALeftClick) {
    for (int profile = 0; profile < kMouseProfiles; ++profile) {
        // Each profile starts with Click0 as its only left click (code 1). Earlier iterations
        // changed only their own profile, so this still holds in every iteration.
        config.CurProfile = profile;
        EXPECT_TRUE(IsOnlyLeftClick(config, Name(0)));
        EXPECT_FALSE(StoreKeyChoice(config, &store, Name(0), Plain(2))) << "profile " << profile;
        EXPECT_EQ(config.KeyLists[static_cast<std::size_t>(profile)][Name(0)].Code, 1);
        // A second left click frees the first.
        ASSERT_TRUE(StoreKeyChoice(config, &store, Name(1), Plain(1)));
        EXPECT_FALSE(IsOnlyLeftClick(config, Name(0)));
        EXPECT_TRUE(StoreKeyChoice(config, &store, Name(0), Plain(2)));
        // After the swap, Click1 is the profile's only left click, so it refuses a macro in turn.
        EXPECT_FALSE(StoreKeyChoice(config, &store, Name(1), Macro(L"M1")));
    }
}

TEST_F(KeyEntriesFixture, AMissingEntryStoresNothing) {
    EXPECT_FALSE(StoreKeyChoice(config, &store, L"btn_MouseKey_Click9", Macro(L"M1")));
    EXPECT_EQ(Count(0), 0);
}

TEST(KeyCombinationTest, CtrlShiftAGivesSixStepsOfTwentyMs) {
    KeyCombination combo;
    // KeyDown takes a virtual-key code and a scan code; the trailing comments name the keys.
    combo.KeyDown(162, 0x1D); // left Ctrl
    combo.KeyDown(160, 0x2A); // left Shift
    combo.KeyDown(65, 0x1E);  // A
    combo.KeyUp(65);
    combo.KeyUp(160);
    combo.KeyUp(162);
    EXPECT_EQ(combo.Text(), CDuiString(L"Ctrl+Shift+A"));
    // Three keys give six steps: every press first, in the order pressed, then every release in
    // that same order rather than the KeyUp order. Each step has a 20 ms delay, and the table
    // loops once.
    const MacroStepTable t = combo.BuildSteps();
    EXPECT_EQ(t.num, 6);
    EXPECT_EQ(t.rptType, kLoopCount);
    EXPECT_EQ(t.macRpt, 1);
    const std::uint8_t usages[] = {0xE0, 0xE1, 0x04, 0xE0, 0xE1, 0x04};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.macSta[i], i < 3 ? kStatePress : kStateRelease) << i;
        EXPECT_EQ(t.macVal[i], usages[i]) << i;
        EXPECT_EQ(t.macDly[i], 20) << i;
    }
    // The entry after the last step stays zero.
    EXPECT_EQ(t.macSta[6], 0);
}

TEST(KeyCombinationTest, TheLastKeyDownRebuildsFromThePartsStillHeld) {
    KeyCombination combo;
    combo.KeyDown(65, 0x1E);
    combo.KeyUp(65);
    EXPECT_EQ(combo.Text(), CDuiString(L"A")); // a key going up leaves the text
    // After a key goes up, the next KeyDown builds the combination from the keys still held. A is
    // no longer held, so only Ctrl remains.
    combo.KeyDown(163, 0xE01D);                // right Ctrl alone
    EXPECT_EQ(combo.Text(), CDuiString(L"Ctrl"));
    EXPECT_EQ(combo.Usages(), std::vector<std::uint8_t>{0xE4});
    combo.KeyDown(91, 0xE05B); // Win
    combo.KeyDown(164, 0x38);  // Alt
    combo.KeyDown(66, 0x30);   // B
    EXPECT_EQ(combo.Text(), CDuiString(L"Ctrl+Win+Alt+B"));
    // Four keys give eight steps: one press and one release each.
    EXPECT_EQ(combo.BuildSteps().num, 8);
}

TEST(KeyCombinationTest, AnEmptyCombinationStillHasOneStep) {
    // Even with no keys, the table holds one step.
    EXPECT_EQ(KeyCombination().BuildSteps().num, 1);
}

// Amplitude and Repeat have a floor of 1, and Delay has a floor of 0. Amplitude is capped at 65535
// and Delay at 10000. Leading zeros are dropped, parsing stops at the first non-digit, and text
// with no leading digit gives the floor.
TEST(GunMacroFieldsTest, EditTextsAreNormalisedWithinTheirField) {
    const struct {
        GunField field;
        const wchar_t* typed;
        const wchar_t* shown;
    } cases[] = {
        {GunField::Amplitude, L"", L"1"},
        {GunField::Amplitude, L"0", L"1"},
        {GunField::Amplitude, L"007", L"7"},
        {GunField::Amplitude, L"99999", L"65535"},
        {GunField::Amplitude, L"12ab", L"12"},
        {GunField::Repeat, L"", L"1"},
        {GunField::Repeat, L"000", L"1"},
        {GunField::Repeat, L"0042", L"42"},
        {GunField::Delay, L"", L"0"},
        {GunField::Delay, L"0", L"0"},
        {GunField::Delay, L"0050", L"50"},
        {GunField::Delay, L"10001", L"10000"},
        {GunField::Delay, L"99999999999", L"10000"},
        {GunField::Delay, L"x", L"0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseGunText(c.field, c.typed), c.shown) << c.typed;
}

TEST(GunMacroFieldsTest, FieldsLiveInStepOneAndReportChanges) {
    MacroInfo gun;
    // SetGunField reports whether the stored value changed, so setting 9 a second time returns
    // false.
    EXPECT_TRUE(SetGunField(gun, GunField::Amplitude, 9));
    EXPECT_FALSE(SetGunField(gun, GunField::Amplitude, 9));
    EXPECT_TRUE(SetGunField(gun, GunField::Delay, 20000)); // cut to 10000
    EXPECT_TRUE(SetGunField(gun, GunField::Repeat, 3));
    // Amplitude lives in extVal[1][1], delay in macDly[1] of step one, and repeat in the table's
    // macRpt.
    EXPECT_EQ(gun.MacData.extVal[1][1], 9);
    EXPECT_EQ(gun.MacData.macDly[1], 10000);
    EXPECT_EQ(gun.MacData.macRpt, 3);
    EXPECT_EQ(GetGunField(gun, GunField::Delay), 10000);
}

} // namespace
