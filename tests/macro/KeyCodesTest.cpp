/*
 * Checks the key-code conversions the macro code relies on: scan codes to HID usages and back,
 * display names of scan codes, the per-layout tables that turn a virtual key into a usage, and how
 * a store's layout index and edition profile pick one of those tables. Each layout table is
 * checked against the base English table, so a change to the base shows up in every layout that
 * does not override that key. Unmapped inputs give the sentinel 0xFF, or "Unknown Key" for names.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MacroTestSupport.h"
#include "macro/KeyCodes.h"
#include "macro/MacVkAndText.h"
#include "support/EditionProfiles.h"

using macrotest::Str;

// Each pair must convert both ways. Extended keys carry 0xE0 in the high byte of the scan code, so
// 0xE045 maps to usage 0x53 while plain 0x45 maps to 0x48. The 0xF0 to 0xF2 entries are pseudo
// scan codes with usages of their own.
TEST(ScanCodes, ToUsageAndBack) {
    const std::pair<std::uint32_t, std::uint8_t> cases[] = {
        {0x01, 0x29},   {0x1E, 0x04},   {0x2C, 0x1D}, {0x0B, 0x27}, {0x1D, 0xE0}, {0x2A, 0xE1},
        {0x45, 0x48},   {0xE045, 0x53}, {0x56, 0x64}, {0x73, 0x87}, {0x7E, 0x85}, {0xE01C, 0x58},
        {0xE036, 0xE5}, {0xE05D, 0x65}, {0xF0, 0xF1}, {0xF1, 0xF3}, {0xF2, 0xF2},
    };
    for (auto [scan, usage] : cases) {
        EXPECT_EQ(ScanCodeToHidUsage(scan), usage) << std::hex << scan;
        EXPECT_EQ(HidUsageToScanCode(usage), scan) << std::hex << int(usage);
    }
    // Not listed: Right Shift only arrives extended.
    for (std::uint32_t scan : {0x36u, 0x00u, 0x54u, 0xE000u, 0xE02Au, 0x1E1Eu})
        EXPECT_EQ(ScanCodeToHidUsage(scan), 0xFF) << std::hex << scan;
    // Usage 0x32 is the only usage that has a scan code but no way back: scan 0x2B already answers
    // with another usage. For this reason the inverse test below skips it.
    EXPECT_EQ(HidUsageToScanCode(0x32), 0x2Bu);  // non-US # shares the key of backslash
    EXPECT_EQ(HidUsageToScanCode(0x104), 0x1Eu); // low byte only
    // Usage 0 is unmapped, so it gets the same 0xFF sentinel as an unknown scan code.
    EXPECT_EQ(HidUsageToScanCode(0x00), 0xFFu);
}

// Walks every 16-bit scan code. Each mapped one must give a usage no other scan code gives, and
// converting that usage back must return the same scan code. Every usage never reached must then
// give 0xFF.
TEST(ScanCodes, ReverseTableIsTheExactInverse) {
    std::set<int> usages;
    for (std::uint32_t scan = 0; scan < 0x10000; ++scan) {
        const std::uint8_t usage = ScanCodeToHidUsage(scan);
        if (usage == 0xFF)
            continue;
        // insert().second is false when the usage was already present, which catches two scan
        // codes sharing one usage.
        EXPECT_TRUE(usages.insert(usage).second) << "usage listed twice: " << int(usage);
        EXPECT_EQ(HidUsageToScanCode(usage), scan);
    }
    for (int usage = 0; usage < 256; ++usage) {
        if (!usages.count(usage) && usage != 0x32) {
            EXPECT_EQ(HidUsageToScanCode(usage), 0xFFu) << usage;
        }
    }
}

// Fixed names cover keys without a printable character, such as the arrows shown as Unicode arrow
// glyphs and the mouse pseudo codes. Both a zero scan code and an unlisted extended code fall back
// to "Unknown Key".
TEST(KeyDisplayName, CharactersAndFixedNames) {
    const std::pair<std::uint32_t, const wchar_t*> cases[] = {
        {0x1E, L"A"},           {0x02, L"1"},
        {0x39, L"Space"},       {0x01, L"Escape"},
        {0x1C, L"Enter"},       {0x0F, L"Tab"},
        {0x0E, L"BackSpace"},   {0x37, L"Num *"},
        {0x4A, L"Num -"},       {0x47, L"Num 7"},
        {0x45, L"Pause"},       {0xE045, L"Num Lock"},
        {0xE048, L"\u2191"},    {0xE04B, L"\u2190"},
        {0xE01D, L"R-Ctrl"},    {0x2A, L"L-Shift"},
        {0xE05B, L"L-Win"},     {0x3B, L"F1"},
        {0x58, L"F12"},         {0xE037, L"Print Screen"},
        {0xF0, L"Left Click"},  {0xF2, L"Middle Click"},
        {0x00, L"Unknown Key"}, {0xE07F, L"Unknown Key"},
    };
    for (auto [scan, name] : cases)
        EXPECT_EQ(Str(GetKeyDisplayName(scan)), name) << std::hex << scan;
}

namespace {

using Conversion = std::uint8_t (MacVkAndText::*)(std::uint32_t) const;

// The name only labels failures. convert is a pointer to a const member of MacVkAndText, called
// through a shared table object.
struct LayoutCase {
    const char* name;
    Conversion convert;
    std::vector<std::pair<int, int>> differences; // virtual key -> usage where unlike the base table
};

} // namespace

TEST(LayoutTables, EachDiffersFromTheBaseOnlyWhereListed) {
    // Shared by "se" and "da", which the test expects to be identical.
    const std::vector<std::pair<int, int>> swedish = {{186, 48}, {187, 45}, {189, 56}, {191, 49},
                                                      {192, 51}, {219, 46}, {220, 53}, {221, 47}};
    // An empty difference list, as for "en", means the table must equal the base at all 256 keys.
    const LayoutCase layouts[] = {
        {"en", &MacVkAndText::VkToHid_en, {}},
        {"fr",
         &MacVkAndText::VkToHid_fr,
         {{65, 20},
          {77, 51},
          {81, 4},
          {87, 29},
          {90, 26},
          {186, 48},
          {188, 16},
          {190, 54},
          {191, 55},
          {192, 52},
          {219, 45},
          {220, 50},
          {221, 47},
          {222, 53},
          {223, 56}}},
        {"bili",
         &MacVkAndText::VkToHid_bili,
         {{65, 20},
          {77, 51},
          {81, 4},
          {87, 29},
          {90, 26},
          {186, 48},
          {187, 56},
          {188, 16},
          {189, 46},
          {190, 54},
          {191, 55},
          {192, 52},
          {219, 45},
          {221, 47},
          {222, 53}}},
        {"de",
         &MacVkAndText::VkToHid_de,
         {{89, 29},
          {90, 28},
          {186, 47},
          {187, 48},
          {189, 56},
          {191, 49},
          {192, 51},
          {219, 45},
          {220, 53},
          {221, 46}}},
        {"sp",
         &MacVkAndText::VkToHid_sp,
         {{186, 47}, {187, 48}, {189, 56}, {191, 49}, {192, 51}, {219, 45}, {220, 53}, {221, 46}}},
        {"ru", &MacVkAndText::VkToHid_ru, {{189, 86}, {223, 46}}},
        {"po",
         &MacVkAndText::VkToHid_po,
         {{186, 48}, {187, 47}, {189, 56}, {191, 49}, {192, 51}, {219, 45}, {220, 53}, {221, 46}, {223, 85}}},
        {"cz", &MacVkAndText::VkToHid_cz, {{89, 29}, {90, 28}, {187, 45}, {189, 56}, {191, 46}}},
        {"se", &MacVkAndText::VkToHid_se, swedish},
        {"pobr", &MacVkAndText::VkToHid_pobr, {{223, 85}}},
        {"nlbe",
         &MacVkAndText::VkToHid_nlbe,
         {{65, 20},
          {81, 4},
          {87, 29},
          {90, 26},
          {186, 48},
          {187, 56},
          {188, 16},
          {189, 46},
          {190, 54},
          {191, 55},
          {192, 52},
          {219, 45},
          {221, 47},
          {222, 53}}},
        {"da", &MacVkAndText::VkToHid_da, swedish},
        {"sl", &MacVkAndText::VkToHid_sl, {{189, 56}, {191, 45}, {223, 46}}},
        {"hun", &MacVkAndText::VkToHid_hun, {{48, 53}, {189, 56}, {191, 45}, {192, 39}, {226, 100}}},
    };
    const MacVkAndText tables;
    for (const LayoutCase& layout : layouts) {
        std::map<int, int> expected;
        for (int vk = 0; vk < 256; ++vk)
            expected[vk] = tables.VkToHid_en(vk);
        for (auto [vk, usage] : layout.differences)
            expected[vk] = usage;
        // Only bits 0 to 7 of the key may matter. For example, 65 + 0x300 = 833 must give the same
        // usage as 65 under every layout.
        for (int vk = 0; vk < 256; ++vk) {
            EXPECT_EQ((tables.*layout.convert)(vk), expected[vk]) << layout.name << " vk " << vk;
            EXPECT_EQ((tables.*layout.convert)(vk + 0x300), expected[vk]) << layout.name << " high bits";
        }
    }
}

// Values of the base table itself, which the layout test above only uses as a reference. Key 0
// maps to 0, and 240 to 242 match the pseudo mouse usages from the scan-code test.
TEST(LayoutTables, BaseTableSpotChecks) {
    const MacVkAndText t;
    const std::pair<int, int> cases[] = {
        {8, 42},    {13, 40},   {16, 16},   {17, 17},   {18, 18},   {32, 44},  {48, 39},   {49, 30},
        {57, 38},   {65, 4},    {90, 29},   {96, 98},   {97, 89},   {105, 97}, {108, 159}, {112, 58},
        {123, 69},  {124, 104}, {135, 115}, {160, 225}, {165, 230}, {186, 51}, {222, 52},  {240, 241},
        {241, 243}, {242, 242}, {255, 255}, {0, 0},     {226, 226},
    };
    for (auto [vk, usage] : cases)
        EXPECT_EQ(t.VkToHid_en(vk), usage) << vk;
}

TEST(LayoutTables, LayoutIndexChoosesTheTable) {
    struct Case {
        int index;
        bool wrenfold;
        std::uint32_t vk;
        int usage;
    };
    // Index 0 and index 19 both use the base table. Indices 23, 28 and -1 return the key unchanged
    // (65 for 'A'), and index 8 gives 0. Index 26 depends on the profile: the Brisling profile
    // applies the "hun" difference '0' to 53, while the Wrenfold profile returns 48 unchanged.
    const Case cases[] = {
        {0, false, 'A', 4},   {19, false, 'A', 4}, {2, false, 'A', 20},  {3, false, 'M', 51},
        {4, false, 'Y', 29},  {5, false, 186, 47}, {6, false, 186, 47},  {7, false, 189, 86},
        {8, false, 'A', 0},   {9, false, 223, 85}, {15, false, 'Z', 28}, {16, false, 219, 46},
        {18, false, 223, 85}, {20, false, 'Q', 4}, {21, false, 219, 46}, {22, false, 191, 45},
        {26, false, '0', 53}, {26, true, '0', 48}, {23, false, 'A', 65}, {28, false, 'A', 65},
        {-1, false, 'A', 65},
    };
    for (const Case& c : cases) {
        // A fresh store per case, so neither the profile nor the index leaks into the next case.
        MacroStore store{c.wrenfold ? testsupport::WrenfoldProfile() : testsupport::BrislingProfile()};
        store.m_LayoutIndex = c.index;
        EXPECT_EQ(store.VkToHidUsage(c.vk), c.usage) << c.index;
    }
}
