// Names of key and knob functions.
#include <gtest/gtest.h>

#include <memory>

#include "keyboard/KBFunctionTable.h"
#include "platform/win/KeyboardLayout.h"
#include "platform/win/Text.h"

using DuiLib::CDuiString;

namespace {

class KBFunctionTableTest : public ::testing::Test {
protected:
    // The table is rebuilt for each test, and names are converted to UTF-8 for comparison.
    void SetUp() override { table.Build(); }
    std::string Name(int code, const ExtKeyMap& ext = {}) {
        return win::WideToUtf8(table.GetName(code, ext).str());
    }
    std::string KnobName(int code) { return win::WideToUtf8(table.GetShowName(code).str()); }

    KBFunctionTable table;
};

// Letters and digits take their names from the keyboard layout. Other codes take fixed names. A
// code without an entry, or above 255 without a matching extra key, gives "Unknown Key".
TEST_F(KBFunctionTableTest, KeyFunctionNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {4, "A"},    // generated from the US layout
        {0x1E, "1"}, // the key's own character, no modifier held
        {0x2D, "-"},
        {0x29, "Escape"}, // fixed key name
        {0x2C, "Space"},
        {0xC9, "Play/Pause"},
        {0xB7, "Output  '00'"},
        {0xB5, "\u00A5"},
        {0xCC, "Next Track"},
        {0xF1, "Fn"},
        {0xFF, "No Function"},
        {0xB0, "Power"},
        {0x00, "Unknown Key"}, // no key for usage 0
        {0xE8, "Backlight Color Switch"},
        {11111, "Unknown Key"},
        {300, "Unknown Key"}, // no extra key numbered 300
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(c.code), c.name) << c.code;
}

// Code 300 is found through the extra-key map, and the mapped byte 0xE9 supplies the name. No
// extra key carries 301.
TEST_F(KBFunctionTableTest, ExtraKeyCodesUseTheirMappedFunction) {
    ExtKeyMap ext;
    ext[L"btn_KBKey_Mode"] = ExtKey{300, 0xE9};
    EXPECT_EQ(Name(300, ext), "Backlight Mode Switch");
    EXPECT_EQ(Name(301, ext), "Unknown Key");
}

// There are exactly eight knob functions. Codes 4 and 0xC9 are not among them.
TEST_F(KBFunctionTableTest, KnobNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "rollup"}, {1, "rolldn"},    {2, "wheelup"},     {3, "wheeldn"},
        {7, "spdup"},  {10, "brightdn"}, {4, "Unknown Key"}, {0xC9, "Unknown Key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KnobName(c.code), c.name) << c.code;
    EXPECT_EQ(table.m_KnobFunctions.size(), 8u);
}

// Characters 9 to 12 of itemId, right after "ItemValue", hold the code as "0x%02X". Items named
// Null carry "ItemValue0x_" instead.
TEST_F(KBFunctionTableTest, ItemIdsCarryTheCodeWhereThePageReadsIt) {
    for (const auto& [code, item] : table.m_KeyFunctions) {
        if (item.funcName == L"Null") {
            EXPECT_EQ(item.itemId, CDuiString(L"ItemValue0x_"));
            continue;
        }
        CDuiString expected;
        expected.Format(L"0x%02X", code);
        EXPECT_EQ(item.itemId.Mid(9, 4), expected) << code;
    }
    EXPECT_EQ(table.m_KeyFunctions.at(0xFF).funcName, CDuiString(L"KEY_NULL"));
}

// A layout that names the A key differently, as after a change of the input
// language.
class OtherLayout : public win::UsKeyboardLayout {
public:
    // Scan code 0x1E is the A key, so this layout names usage 4 "q".
    std::wstring KeyName(std::uint32_t scanCode) override {
        return scanCode == 0x1E ? L"q" : win::UsKeyboardLayout::KeyName(scanCode);
    }
};

// Build reads the layout service when it runs, and the name is given in upper case. After the
// service is reset to nullptr, the next Build names usage 4 "A" again.
TEST_F(KBFunctionTableTest, RebuildFollowsTheKeyboardLayout) {
    win::SetKeyboardLayoutService(std::make_unique<OtherLayout>());
    table.Build();
    win::SetKeyboardLayoutService(nullptr);
    EXPECT_EQ(Name(4), "Q");
    table.Build();
    EXPECT_EQ(Name(4), "A");
}

} // namespace
