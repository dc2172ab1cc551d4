// The decisions of the main window that depend only on their inputs.
#include <gtest/gtest.h>

#include <optional>

#include "device/FindDev.h"
#include "platform/win/Profile.h"
#include "shell/StartupRules.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

using testsupport::ScopedTempDir;

// A device list of three entries (keys A, B, C; which ones are present is
// per case) with one selection record per key.
FindDev ListOf(const std::vector<bool>& present) {
    FindDev devices{testsupport::CurrentProfile()};
    // Both lists are emptied first, so only the entries built here count. Entry i gets key 'A' +
    // i, so index 0 is A, 1 is B and 2 is C; the cases below depend on that order.
    devices.m_QorDeive.clear();
    devices.m_ChipList.clear();
    int i = 0;
    for (bool p : present) {
        DevEntry entry;
        entry.ChipString = std::wstring(1, static_cast<wchar_t>(L'A' + i++));
        entry.Exist = p ? 1 : 0;
        devices.m_QorDeive.push_back(entry);
        // The chip record carries the same key as the device entry, one per key, in the same
        // order.
        devices.m_ChipList.push_back(ChipEntry{0, entry.ChipString, 0});
    }
    return devices;
}

// A row of the table: the text after the [Device] header, which of A, B and C are present, and the
// index expected back, where -1 means no device is chosen.
struct RememberCase {
    const char* name;
    const char* device; // [Device] section text
    std::vector<bool> present;
    int chosen;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const RememberCase& c, std::ostream* os) {
    *os << c.name;
}

class RememberedDevice : public ::testing::TestWithParam<RememberCase> {};

TEST_P(RememberedDevice, IsChosenOnlyWhenItIsPresentAndItsKeyIsConfirmed) {
    const RememberCase& c = GetParam();
    ScopedTempDir dir;
    // The file the rule reads is a real ini in a temporary folder: the [Device] header, then the
    // case's lines.
    const auto ini = dir.Write("Set.ini", std::string("[Device]\n") + c.device);
    FindDev devices = ListOf(c.present);
    EXPECT_EQ(ChooseRememberedDevice(devices, ini), c.chosen) << c.name;
}

// "KEn=1" enables key K's record and "K=n" stores its index. For example, in curDeviceIdAbsent B=1
// and C=2 are both enabled, but C is not present, so curDeviceID=2 loses and B's 1 is chosen. An
// index past the three entries (7, 99) or pointing at another key (A=2 names C) gives -1.
INSTANTIATE_TEST_SUITE_P(
    Table, RememberedDevice,
    ::testing::Values(
        RememberCase{"noKeys", "", {true, true, true}, -1},
        RememberCase{"enabledRecord", "BEn=1\nB=1\n", {true, true, true}, 1},
        RememberCase{"curDeviceIdWins", "BEn=1\nB=1\nCEn=1\nC=2\ncurDeviceID=2\n", {true, true, true}, 2},
        RememberCase{"curDeviceIdAbsent", "BEn=1\nB=1\nCEn=1\nC=2\ncurDeviceID=2\n", {true, true, false}, 1},
        RememberCase{"noCurDeviceId", "CEn=1\nC=2\n", {true, true, true}, 2},
        RememberCase{"curDeviceIdOfDisabledKey", "BEn=1\nB=1\ncurDeviceID=2\n", {true, true, true}, 1},
        RememberCase{"outOfRangeIndex", "BEn=1\nB=99\ncurDeviceID=-3\n", {true, true, true}, -1},
        RememberCase{"catalogueShrank", "CEn=1\nC=7\ncurDeviceID=7\n", {true, true, true}, -1},
        RememberCase{"indexOfAnotherKey", "AEn=1\nA=2\ncurDeviceID=1\n", {true, true, true}, -1},
        RememberCase{"notEnabled", "B=1\ncurDeviceID=1\n", {true, true, true}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PublicLed, EmptyValuesSkippedFirstValueKeptLongEntriesSkipped) {
    const std::wstring longKey(200, L'k');
    // The Pad entry is dropped because it is empty. The second Mouse loses to the first, so 12
    // stays. "-4x" reads as -4, and the 200-character key is dropped.
    const auto table = ParsePublicLed(
        {{L"Mouse", L"12"}, {L"Pad", L""}, {L"Mouse", L"3"}, {L"Key", L"-4x"}, {longKey, L"1"}});
    EXPECT_EQ(table, (std::map<std::wstring, int>{{L"Mouse", 12}, {L"Key", -4}}));
}

TEST(SilentStart, OnlyTheExactSwitchWithBothAutostartOptionsHides) {
    struct Case {
        const wchar_t* commandLine;
        int open, hide;
        bool silent, hidden;
    };
    // The switch must be exactly "-silent": a different case, a trailing space or a word before it
    // fails. The window hides only when open and hide are both nonzero.
    const Case cases[] = {
        {L"-silent", 1, 1, true, true},    {L"-silent", 1, 0, true, false},
        {L"-silent", 0, 1, true, false},   {L"-silent", 0, 0, true, false},
        {L"", 1, 1, false, false},         {L"-SILENT", 1, 1, false, false},
        {L"-silent ", 1, 1, false, false}, {L"x -silent", 1, 1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSilentSwitch(c.commandLine), c.silent);
        EXPECT_EQ(HideAtStart(c.commandLine, c.open, c.hide), c.hidden);
    }
}

TEST(DeviceBar, RowsOfThree) {
    // Rows keep the given order rather than sorting it, and the last row may be short. An empty
    // list gives no rows.
    EXPECT_EQ(DeviceBarRows({0, 1, 2, 3, 4, 5}), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(DeviceBarRows({5, 0, 2, 3}), (std::vector<std::vector<int>>{{5, 0, 2}, {3}}));
    EXPECT_TRUE(DeviceBarRows({}).empty());
}

TEST(DpiStep, UpDownAndCycleFindTheNextEnabledLevelAndKeepTheLevelWithoutOne) {
    const std::array<bool, kDpiLevels> some{false, true, false, true, true, false};
    const std::array<bool, kDpiLevels> none{};
    struct Case {
        int code, current;
        std::array<bool, kDpiLevels> enabled;
        std::optional<int> level;
    };
    // Code 11 steps up, 12 steps down and 6 cycles; 9 does none of these. With levels 1, 3 and 4
    // enabled, up from 4 finds nothing because up and down do not wrap, but cycling from 4 wraps
    // round to 1.
    const Case cases[] = {
        {11, 1, some, 3},
        {11, 4, some, std::nullopt},
        {11, 5, some, std::nullopt},
        {12, 4, some, 3},
        {12, 3, some, 1},
        {12, 0, some, std::nullopt},
        {12, 1, some, std::nullopt}, // levels below are all off: the level stays
        {6, 4, some, 1},
        {6, 1, some, 3},
        {6, 2, none, std::nullopt},
        {6, 1, {false, true, false, false, false, false}, 1}, // one enabled level: a full round back
        {9, 2, some, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepDpiLevel(c.code, c.current, c.enabled), c.level) << c.code << " from " << c.current;
}

TEST(LedMode, NextModeWrapsSkipsAbsentModesAndStopsAfterOneRound) {
    std::array<bool, kLedModes> present;
    present.fill(true);
    // From the top mode the next one wraps to 0. Absent modes are skipped: with 5 and 6 gone, 4
    // goes to 7.
    EXPECT_EQ(NextLedMode(13, present), 0);
    EXPECT_EQ(NextLedMode(4, present), 5);
    present[5] = present[6] = false;
    EXPECT_EQ(NextLedMode(4, present), 7);
    present.fill(false);
    present[4] = true;
    EXPECT_EQ(NextLedMode(4, present), std::nullopt); // only the current mode
    present.fill(false);
    EXPECT_EQ(NextLedMode(0, present), std::nullopt);
}

TEST(LedMode, PresentModesComeFromLedJson) {
    ScopedTempDir dir;
    // Keys are mode numbers. Mode 2 is not listed in the file, so it reads as absent. A folder
    // without led.json counts every mode as present.
    dir.Write("Dev/Config/led.json", R"({"0": {"LedEn": 1}, "1": {"LedEn": 0}, "13": {"LedEn": 1}})");
    const auto present = PresentLedModes(dir.path() / "Dev");
    EXPECT_TRUE(present[0]);
    EXPECT_FALSE(present[1]);
    EXPECT_FALSE(present[2]);
    EXPECT_TRUE(present[13]);
    const auto all = PresentLedModes(dir.path() / "missing");
    EXPECT_TRUE(all[7]);
}

TEST(MiddleClick, TwoPressesWithinTheDoubleClickTimeMakeOneTap) {
    MiddleClickDetector detector;
    const std::uint32_t dbl = 500;
    struct Step {
        std::uint32_t at;
        bool tap;
    };
    // Times are in milliseconds against a 500 ms window. 1300 and 1900 are 600 apart, so no tap;
    // 1900 and 2100 then pair.
    const Step steps[] = {
        {1000, false}, {1200, true},  // a pair
        {1300, false}, {1900, false}, // too slow: the second press starts a new pair
        {2100, true},  {2150, false}, // the third press after a tap starts anew
    };
    for (const Step& s : steps)
        EXPECT_EQ(detector.Press(s.at, dbl), s.tap) << s.at;
}

TEST(ConsumerKeys, FunctionCodesBecomeTheirUsages) {
    // Function codes 29 to 39 each have a usage; 28 and 40, just outside that range, give 0.
    const std::pair<int, int> table[] = {{29, 0x223}, {30, 0x183}, {31, 0x18A}, {32, 0xE9}, {33, 0xEA},
                                         {34, 0xB6},  {35, 0xB5},  {36, 0xE2},  {37, 0xCD}, {38, 0x192},
                                         {39, 0xB7},  {28, 0},     {40, 0}};
    for (const auto& [code, usage] : table)
        EXPECT_EQ(ConsumerUsageForFunction(code), usage) << code;
}

} // namespace
