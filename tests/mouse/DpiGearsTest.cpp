// One stored DPI gear means one DPI in both programs: a mouse with a gear map
// shows and writes its gears alike in Brisling and Wrenfold; Wrenfold falls
// back to the line's DPI codes only for a mouse without one.
#include "mouse/DpiGears.h"
#include "support/EditionProfiles.h"

#include "core/Edition.h"
#include "mouse/MouseApply4th.h"

#include <gtest/gtest.h>

namespace {

// GearMap is keyed from 1, and each entry holds text, register code and position. Gear 4 has text
// only, so its code falls back to 5, the same code that gears outside the map get.
MouseConfigData WithGearMap() {
    MouseConfigData config;
    config.DpiGearNum = 4;
    config.GearMap[1] = {L"400", L"3", L"1"};
    config.GearMap[2] = {L"800", L"5", L"2"};
    config.GearMap[3] = {L"3200", L"15", L"3"};
    config.GearMap[4] = {L"6400"}; // no register code
    return config;
}

// The edition is global state: SetUp switches to the parameter, and TearDown restores Brisling so
// that later tests start from it.
class DpiGearsTest : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override { SetEdition(GetParam()); }
    void TearDown() override { SetEdition(Edition::Brisling); }
};

TEST_P(DpiGearsTest, AMouseWithAGearMapShowsAndWritesItsGearsInBothPrograms) {
    const MouseConfigData config = WithGearMap();
    EXPECT_FALSE(UsesLineDpiCodes(config, testsupport::CurrentProfile()));
    const struct {
        int gear;
        const wchar_t* text;
        int code;
    } cases[] = {{1, L"400", 3}, {2, L"800", 5}, {3, L"3200", 15}, {4, L"6400", 5}, {9, L"", 5}, {0, L"", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gear);
        EXPECT_EQ(DpiGearText(config, testsupport::CurrentProfile(), c.gear), c.text);
        EXPECT_EQ(DpiGearCode(config, testsupport::CurrentProfile(), c.gear), c.code);
    }
    EXPECT_EQ(DpiGearPositions(config, testsupport::CurrentProfile()), 4);
    EXPECT_EQ(DpiGearPosition(config, testsupport::CurrentProfile(), 3), 3);
    EXPECT_EQ(DpiGearAtPosition(config, testsupport::CurrentProfile(), 3), 3);
    EXPECT_EQ(HeldDpiGear(config, testsupport::CurrentProfile(), 13),
              4); // a code stored by an older Wrenfold
    // A held code of 0 maps to the first gear.
    EXPECT_EQ(HeldDpiGear(config, testsupport::CurrentProfile(), 0), 1);
}

TEST_P(DpiGearsTest, TheModelWritesTheSameRegisterCodesInBothPrograms) {
    MouseConfigData config = WithGearMap();
    // The second field selects the gear, so level 0 takes gear 3's code 15 and level 1 takes gear
    // 2's code 5.
    config.DpiList[0] = {1, 3, 0}; // 3200
    config.DpiList[1] = {1, 2, 0}; // 800
    MouseApply4th model{testsupport::CurrentProfile()};
    model.LoadFromConfig(config);
    EXPECT_EQ(model.m_DpiCode[0], 15);
    EXPECT_EQ(model.m_DpiCode[1], 5);
}

INSTANTIATE_TEST_SUITE_P(Programs, DpiGearsTest, ::testing::Values(Edition::Brisling, Edition::Wrenfold),
                         [](const auto& info) {
                             return info.param == Edition::Wrenfold ? std::string("Wrenfold")
                                                                    : std::string("Brisling");
                         });

// With no GearMap, Wrenfold treats the gear value as a line DPI code, so 13 gives "3200" and code
// 13. Code 12 sits at position 11 because code 11 has no step. Brisling has nothing to fall back
// on: empty text, code 5 and no positions.
TEST(DpiGearsWithoutGearMap, WrenfoldUsesTheLinesCodesAndBrislingHasNoGears) {
    MouseConfigData config;
    const EditionProfile& wrenfold = testsupport::WrenfoldProfile();
    EXPECT_TRUE(UsesLineDpiCodes(config, wrenfold));
    EXPECT_EQ(DpiGearText(config, wrenfold, 13), L"3200");
    EXPECT_EQ(DpiGearCode(config, wrenfold, 13), 13);
    EXPECT_EQ(DpiGearCode(config, wrenfold, 11), 10); // no step: the nearest one
    EXPECT_EQ(DpiGearPositions(config, wrenfold), 23);
    EXPECT_EQ(DpiGearPosition(config, wrenfold, 12), 11);
    const EditionProfile& brisling = testsupport::BrislingProfile();
    EXPECT_FALSE(UsesLineDpiCodes(config, brisling));
    EXPECT_EQ(DpiGearText(config, brisling, 13), L"");
    EXPECT_EQ(DpiGearCode(config, brisling, 13), 5);
    EXPECT_EQ(DpiGearPositions(config, brisling), 0);
}

} // namespace
