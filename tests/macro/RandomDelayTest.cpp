// The random-delay bounds as the macro page accepts them, and the number
// edits' held forms.
#include <gtest/gtest.h>

#include "macro/NumberText.h"
#include "macro/RandomDelay.h"

namespace {

struct RandomDelayCase {
    const wchar_t* min;
    const wchar_t* max;
    RandomDelayBounds last;
    RandomDelayBounds accepted;
};

TEST(RandomDelay, TypedBoundsAreAcceptedOrRestored) {
    const RandomDelayCase cases[] = {
        {L"30", L"500", {100, 200}, {30, 500}},     // both valid
        {L"20", L"500", {100, 200}, {100, 500}},    // minimum below 25: the last minimum
        {L"600", L"500", {100, 200}, {100, 200}},   // crossed: both restored
        {L"", L"500", {100, 200}, {100, 500}},      // empty minimum: the last one
        {L"300", L"", {100, 200}, {100, 200}},      // empty maximum taken before the comparison
        {L"30", L"20000", {100, 200}, {30, 200}},   // maximum above 10000: the last maximum
        {L"300", L"20000", {100, 200}, {100, 200}}, // the restored maximum would cross: both restored
        {L"25", L"10000", {100, 200}, {25, 10000}}, // the edges are valid
        {L"abc", L"x", {100, 200}, {100, 200}},     // no number
        {L"0050", L"0070x", {100, 200}, {50, 70}},  // leading zeros, trailing characters
    };
    for (const RandomDelayCase& c : cases) {
        const RandomDelayBounds got = AcceptRandomDelay(c.min, c.max, c.last);
        EXPECT_EQ(got, c.accepted) << "min '" << testing::PrintToString(std::wstring(c.min)) << "' max '"
                                   << testing::PrintToString(std::wstring(c.max)) << "'";
        EXPECT_LE(got.min, got.max);
    }
}

TEST(NumberText, EditsShowTheHeldDecimalForm) {
    const struct {
        const wchar_t* typed;
        std::int64_t low, high;
        const wchar_t* shown;
    } cases[] = {
        {L"0", 1, 65535, L"1"},
        {L"70000", 1, 65535, L"65535"},
        {L"007", 1, 65535, L"7"},
        {L"", 1, 65535, L"1"},
        {L"12000", 0, 10000, L"10000"},
        {L"0012", 0, 10000, L"12"},
        {L"12ab", 0, 10000, L"12"},
        {L"", 0, 10000, L"0"},
        {L"99999999999999999999", 0, 32767, L"32767"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeldNumberText(c.typed, c.low, c.high), c.shown)
            << testing::PrintToString(std::wstring(c.typed));
}

} // namespace
