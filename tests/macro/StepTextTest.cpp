/*
 * Tests FormatStepText, which turns one step of the current macro into a view holding its display
 * text, code, state and delay. Each case writes code, state, two extVal entries and a delay into
 * slot 5 of m_CurMacro.MacData in a fresh store, so no earlier step affects the result. Formatting
 * a step also updates the store's press and release counters. An index outside the table gives an
 * empty view.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "support/EditionProfiles.h"

using macrotest::Str;

namespace {

// first and second go into extVal for the slot; depending on the code they are move amounts, a DPI
// level or a lighting index.
struct StepCase {
    std::uint8_t code;
    std::uint8_t state;
    std::uint16_t first;
    std::uint16_t second;
    const wchar_t* text;
};

} // namespace

TEST(FormatStepText, DescribesEveryKindOfStep) {
    // Codes 0 and 253 show a delay. Code 246 uses the state for direction: 3 gives left/down, 4
    // left/up, 5 right/down and 6 right/up, and any other state shows error text. With code 248
    // and state 9 the level picks a DPI value, and levels 0 and 4 both give 800. Code 249 with
    // states 13 to 15 shows the lighting index, and 241 to 243 show clicks.
    const StepCase cases[] = {
        {0, 1, 0, 0, L"[Delay]"},
        {253, 0, 0, 0, L"[Delay]"},
        {246, 3, 12, 34, L"[\u2190]:12,[\u2193]:34"},
        {246, 4, 1, 2, L"[\u2190]:1,[\u2191]:2"},
        {246, 5, 65535, 0, L"[\u2192]:65535,[\u2193]:0"},
        {246, 6, 7, 8, L"[\u2192]:7,[\u2191]:8"},
        {246, 7, 7, 8, L"[X]:eeror,[Y]:eeror"},
        {248, 9, 1, 0, L"[DPI]:200 "},
        {248, 9, 4, 0, L"[DPI]:800 "},
        {248, 9, 0, 0, L"[DPI]:800 "},
        {248, 9, 8, 0, L"[DPI]:1600 "},
        {248, 9, 12, 0, L"[DPI]:2400 "},
        {248, 9, 15, 0, L"[DPI]:4800 "},
        {248, 10, 0, 0, L"[DPI]:\u8fd4\u56de\u6267\u884c\u524d\u7684\u503c"},
        {248, 11, 0, 0, L"[DPI]:Error"},
        {249, 13, 3, 0, L"LED  3 "},
        {249, 14, 4, 0, L"LED  4"},
        {249, 15, 0, 0, L"LED  0"},
        {249, 1, 0, 0, L"[LED0/1/2]:error"},
        {241, 1, 0, 0, L"Left Click"},
        {242, 2, 0, 0, L"Middle Click"},
        {243, 1, 0, 0, L"Right Click"},
        {0x04, 1, 0, 0, L"A"},
        {0x2C, 2, 0, 0, L"Space"},
        {0x52, 1, 0, 0, L"\u2191"},
    };
    for (const StepCase& c : cases) {
        MacroStore store{testsupport::CurrentProfile()};
        store.m_CurMacro.MacData.macVal[5] = c.code;
        store.m_CurMacro.MacData.macSta[5] = c.state;
        store.m_CurMacro.MacData.extVal[5] = {c.first, c.second};
        store.m_CurMacro.MacData.macDly[5] = 77;
        const MacroStepView view = store.FormatStepText(5);
        EXPECT_EQ(Str(view.text), c.text) << int(c.code) << '/' << int(c.state);
        EXPECT_EQ(view.code, c.code);
        EXPECT_EQ(view.state, c.state);
        // The view copies code, state and delay from the table unchanged, whatever the text says.
        EXPECT_EQ(view.delay, 77);
    }
}

TEST(FormatStepText, CountsPressAndReleaseStepsOfKeysAndButtons) {
    MacroStore store{testsupport::CurrentProfile()};
    auto& t = store.m_CurMacro.MacData;
    // A key press and a right-button press (state 1) count as presses, and left-button state 2
    // counts as a release. The move and the delay count as neither, which gives 2 and 1.
    const std::pair<std::uint8_t, std::uint8_t> steps[] = {{0x04, 1}, {241, 2}, {243, 1}, {246, 3}, {253, 1}};
    for (int i = 0; i < 5; ++i) {
        t.macVal[i] = steps[i].first;
        t.macSta[i] = steps[i].second;
        store.FormatStepText(i);
    }
    EXPECT_EQ(store.m_PressStepCount, 2);
    EXPECT_EQ(store.m_ReleaseStepCount, 1);
}

TEST(FormatStepText, StepOutsideTheTableGivesAnEmptyView) {
    MacroStore store{testsupport::CurrentProfile()};
    // 275 is one past the last slot, since a macro holds at most 275 steps, and -1 lies below the
    // first; both give an empty text instead of reading outside the table.
    EXPECT_TRUE(store.FormatStepText(275).text.IsEmpty());
    EXPECT_TRUE(store.FormatStepText(-1).text.IsEmpty());
}
