/*
 * Checks CDuiString's substring and search bounds, in-place edits, printf-style formatting,
 * comparison and concatenation, and its use as a std::map and std::unordered_set key; each test
 * builds its own strings.
 */
#include "platform/dui/string/CDuiString.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace {

using DuiLib::CDuiString;

TEST(CDuiString, PartsAndSearch) {
    // Out-of-range counts and starts are clamped instead of failing: Left(-1) gives an empty
    // string, Left(99) all 20 characters, and Mid(-3, 3) starts at 0, so it yields "btn".
    const CDuiString s(L"btn_MouseKey_Click12");
    struct Case {
        CDuiString got;
        const wchar_t* expected;
    } cases[] = {
        {s.Left(4), L"btn_"},    {s.Left(99), L"btn_MouseKey_Click12"},
        {s.Left(-1), L""},       {s.Mid(18), L"12"},
        {s.Mid(4, 5), L"Mouse"}, {s.Mid(18, 99), L"12"},
        {s.Mid(99), L""},        {s.Mid(-3, 3), L"btn"},
        {s.Right(2), L"12"},     {s.Right(99), L"btn_MouseKey_Click12"},
        {s.Right(0), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(s.Find(L"Key"), 9);
    EXPECT_EQ(s.Find(L'_'), 3);
    EXPECT_EQ(s.Find(L'_', 4), 12);
    // Find is case-sensitive, so "key" misses "Key" and returns -1, as does a start past the end.
    EXPECT_EQ(s.Find(L"key"), -1);
    EXPECT_EQ(s.Find(L'_', 99), -1);
    EXPECT_EQ(s.ReverseFind(L'_'), 12);
    EXPECT_EQ(s.GetLength(), 20);
    EXPECT_EQ(s.GetAt(0), L'b');
    EXPECT_EQ(s[19], L'2');
    // Indexing past the end yields a null character rather than throwing.
    EXPECT_EQ(s[std::size_t{99}], L'\0');
}

TEST(CDuiString, ChangesInPlace) {
    CDuiString s(L"a-b-c");
    // Replacement does not rescan inserted text, so "-" to "--" counts 2 and stops; an empty
    // search string replaces nothing.
    EXPECT_EQ(s.Replace(L"-", L"--"), 2);
    EXPECT_EQ(s, L"a--b--c");
    EXPECT_EQ(s.Replace(L"x", L"y"), 0);
    EXPECT_EQ(s.Replace(L"", L"y"), 0);
    s.MakeUpper();
    EXPECT_EQ(s, L"A--B--C");
    s = L"ÄBC Ж";
    s.MakeLower();
    EXPECT_EQ(s, L"äbc ж");
    s.Append(L"!");
    s += L'?';
    s += CDuiString(L"x");
    EXPECT_EQ(s, L"äbc ж!?x");
    s.Assign(L"abcdef", 3);
    EXPECT_EQ(s, L"abc");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    // A null pointer assigns as an empty string.
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CDuiString, FormatFollowsWindowsRules) {
    CDuiString s;
    // Format returns the resulting length: "btn_display3" has 12 characters.
    EXPECT_EQ(s.Format(L"btn_display%d", 3), 12);
    EXPECT_EQ(s, L"btn_display3");
    // %S and %hs take narrow strings, %ls and %ws wide ones, and %I64d a 64-bit value: 1LL << 40
    // prints as 1099511627776.
    s.Format(L"%s|%c|%S|%ls|%hs|%ws|%5.2f|%%|%I64d|%02X", L"wide", L'w', "narrow", L"ls", "hs", L"ws",
             3.14159, 1LL << 40, 10);
    EXPECT_EQ(s, L"wide|w|narrow|ls|hs|ws| 3.14|%|1099511627776|0A");
    const std::wstring big(5000, L'z');
    // A 5000-character argument plus two brackets gives 5002, so the output is not cut to a fixed
    // buffer.
    s.Format(L"[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
}

TEST(CDuiString, ComparesAndConcatenates) {
    const CDuiString a(L"Set");
    EXPECT_EQ(a.CompareNoCase(L"SET"), 0);
    // A shorter prefix sorts first: "Set" is less than "setup" ignoring case.
    EXPECT_LT(a.CompareNoCase(L"setup"), 0);
    EXPECT_GT(a.Compare(L"Sat"), 0);
    EXPECT_TRUE(a == L"Set");
    EXPECT_TRUE(L"Set" == a);
    EXPECT_TRUE(a != L"set");
    EXPECT_TRUE(a < CDuiString(L"Sez"));
    EXPECT_EQ(a + L".ini", L"Set.ini");
    EXPECT_EQ(L"res/" + a, L"res/Set");
    EXPECT_EQ(a + L'!' + CDuiString(L'?'), L"Set!?");
    EXPECT_EQ(a + std::wstring(L"x"), L"Setx");
    const wchar_t* raw = a;
    EXPECT_STREQ(raw, L"Set");
    EXPECT_EQ(a.str(), std::wstring(L"Set"));
    EXPECT_EQ(CDuiString(std::wstring(L"w")), L"w");
    // operator< orders the map, and a std::hash specialization lets the string key an
    // unordered_set.
    std::map<CDuiString, int> ordered{{L"b", 2}, {L"a", 1}};
    EXPECT_EQ(ordered.begin()->first, L"a");
    std::unordered_set<CDuiString> hashed{CDuiString(L"x")};
    EXPECT_EQ(hashed.count(CDuiString(L"x")), 1u);
}

} // namespace
