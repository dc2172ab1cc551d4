// Wrenfold's DPI steps: the text of each code and the slider position that shows it.
#include "mouse/DpiValueText.h"

#include <gtest/gtest.h>

namespace {

// Code 11 is "Null" yet shares position 10 with code 10. Every code from 12 up therefore sits one
// position below its number, for example 13 at 12.
TEST(DpiValueTextTest, EveryCodeHasItsTextAndPosition) {
    struct Case {
        int code;
        const wchar_t* text;
        int position;
    };
    const Case cases[] = {
        {1, L"200", 1},    {2, L"400", 2},     {5, L"1000", 5},    {10, L"2000", 10},
        {11, L"Null", 10}, {12, L"2400", 11},  {13, L"3200", 12},  {16, L"5600", 15},
        {19, L"8000", 18}, {23, L"11200", 22}, {24, L"12800", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DpiValueText(c.code), c.text);
        EXPECT_EQ(DpiSliderPosition(c.code), c.position);
    }
}

TEST(DpiValueTextTest, CodesOutsideTheTableAreNoStep) {
    for (int code : {0, -1, 25, 256, 1 << 30})
        EXPECT_EQ(DpiValueText(code), L"Null") << code;
}

// This is a round trip over positions 1 to kDpiSliderPositions. Position 0 gives the first code 1,
// and position 24 gives code 24.
TEST(DpiValueTextTest, EverySliderPositionShowsAStepAndComesBack) {
    for (int position = 1; position <= kDpiSliderPositions; ++position) {
        SCOPED_TRACE(position);
        const int code = DpiCodeAtPosition(position);
        EXPECT_NE(DpiValueText(code), L"Null");
        EXPECT_EQ(DpiSliderPosition(code), position);
    }
    EXPECT_EQ(DpiCodeAtPosition(0), 1);
    EXPECT_EQ(DpiCodeAtPosition(24), 24);
}

TEST(DpiValueTextTest, ACodeThatIsNoStepIsHeldToTheNearestStep) {
    // Values below 1 are held to 1, and values above 24 are held to 24. Code 11, which has no
    // step, goes to 10.
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {10, 10}, {11, 10}, {12, 12}, {24, 24}, {25, 24}};
    for (const auto& [code, step] : cases)
        EXPECT_EQ(NearestDpiStep(code), step) << code;
}

} // namespace
