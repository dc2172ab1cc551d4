// The key-control names of keyboard keys by HID usage.
#include "keyboard/KBKeyName.h"

#include <gtest/gtest.h>

namespace {

// Only the low byte of the usage is used, so 0x104 names A and 0x12F1 names Fn. 243 also names
// F12.
TEST(KBKeyNameTest, UsagesGiveTheirKeyNames) {
    struct Case {
        int usage;
        const wchar_t* name;
    };
    const Case cases[] = {
        {4, L"A"},
        {29, L"Z"},
        {30, L"1"},
        {38, L"9"},
        {39, L"0"},
        {40, L"Enter"},
        {44, L"Space"},
        {45, L"UnderLine"},
        {49, L"Vertical"},
        {51, L"Semi"},
        {57, L"Caps"},
        {58, L"F1"},
        {69, L"F12"},
        {70, L"PrintSc"},
        {78, L"Pgdn"},
        {82, L"Up"},
        {84, L"KeyPadDivide"},
        {88, L"KeyPadEnter"},
        {89, L"KeyPad1"},
        {97, L"KeyPad9"},
        {98, L"KeyPad0"},
        {99, L"KeyPadPoint"},
        {101, L"APP"},
        {224, L"LCtrl"},
        {227, L"LWin"},
        {230, L"RAlt"},
        {241, L"Fn"},
        {243, L"F12"},
        // Only the low 8 bits choose the key.
        {0x100 + 4, L"A"},
        {0x1200 + 241, L"Fn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKBKeyName(c.usage), c.name) << c.usage;
}

TEST(KBKeyNameTest, UsagesWithoutAKeyControlGiveNothing) {
    // Usage 0, gaps in the range, unlisted modifiers and codes near Fn all give an empty name.
    for (int usage : {0, 3, 50, 100, 102, 200, 223, 231, 240, 242, 244, 255})
        EXPECT_EQ(GetKBKeyName(usage), L"") << usage;
}

} // namespace
