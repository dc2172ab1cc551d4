/*
 * Tests the free text helpers and the name picking of MacroStore. The helpers check whether a
 * string holds one integer in int range, sort step codes into groups, and convert text to and from
 * JSON arrays of UTF-16 code units. The name tests give a fresh group or macro name a numeric
 * suffix when needed. Store cases build a MacroStore with the current edition profile and push
 * groups straight into m_MacroGroups, so no file is involved. The last test checks that a copied
 * MacroInfo owns its own containers and that self-assignment leaves a record intact.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "macro/MacroText.h"
#include "support/EditionProfiles.h"

using macrotest::Str;

TEST(IsIntegerText, AcceptsOneIntegerAndBlanksOnly) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Blanks around the number (space, tab, newline) are accepted. An empty or blank-only string
    // is refused, and so are inner spaces, trailing letters and anything past 2147483647, which is
    // INT_MAX; 2147483648 is exactly one over.
    const Case cases[] = {
        {"12", true},         {" 12 ", true}, {"\t-7\n", true},      {"0", true},
        {"2147483647", true}, {"12a", false}, {"a", false},          {"", false},
        {"   ", false},       {"1 2", false}, {"2147483648", false}, {"99999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIntegerText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ClassifyStepCode, GroupsCodes) {
    // Each pair is a step code and its expected group. 241, 243 and 245 give 1, 246 gives 2 and
    // 253 gives 3. Every other code listed gives 0, including 0, 248, 249, key usage 4 and 240,
    // the code just below 241.
    const std::pair<int, int> cases[] = {{241, 1}, {243, 1}, {245, 1}, {246, 2}, {253, 3},
                                         {0, 0},   {248, 0}, {249, 0}, {4, 0},   {240, 0}};
    for (auto [code, kind] : cases)
        EXPECT_EQ(ClassifyStepCode(code), kind) << code;
}

TEST(CodeUnits, NamesRoundTripUtf16Units) {
    // A character outside the BMP becomes a surrogate pair and comes back.
    const DuiLib::CDuiString name(std::wstring(L"Gr\u00fc\u00df ") + wchar_t(0x1F600));
    const nlohmann::json units = TextToJsonUnits(name);
    EXPECT_EQ(units, nlohmann::json({71, 114, 252, 223, 32, 0xD83D, 0xDE00}));
    EXPECT_EQ(Str(JsonUnitsToText(units)), Str(name));
}

TEST(CodeUnits, ReadingCutsAndStopsAtZero) {
    EXPECT_EQ(Str(JsonUnitsToText(nlohmann::json({72, 105}))), L"Hi");
    // A zero unit ends the text, so the 105 after it is dropped.
    EXPECT_EQ(Str(JsonUnitsToText(nlohmann::json({72, 0, 105}))), L"H");
    // Each element is converted to a 16-bit unit. 72 + 65536 wraps back to 72 ('H'), true reads as
    // 1, and 105.9 truncates to 105 ('i').
    EXPECT_EQ(Str(JsonUnitsToText(nlohmann::json({72 + 65536, true, 105.9}))), std::wstring(L"H\u0001i"));
    // A string element, or a JSON string in place of an array, makes nlohmann::json throw
    // type_error instead of yielding partial text.
    EXPECT_THROW(JsonUnitsToText(nlohmann::json({72, "x"})), nlohmann::json::type_error);
    EXPECT_THROW(JsonUnitsToText(nlohmann::json("Hi")), nlohmann::json::type_error);
}

namespace {

// Gives a store holding only groups with these names, in the given order and with duplicates kept,
// so the name search runs without a config file.
MacroStore StoreWithGroups(std::initializer_list<const wchar_t*> names) {
    MacroStore store{testsupport::CurrentProfile()};
    for (const wchar_t* name : names) {
        MacroGroup group;
        group.GrpName = name;
        store.m_MacroGroups.push_back(group);
    }
    return store;
}

} // namespace

TEST(UniqueGroupName, PicksTheFirstFreeSuffix) {
    struct Case {
        std::initializer_list<const wchar_t*> existing;
        const wchar_t* expected;
    };
    // The base name is used when it is free. Otherwise suffixes 0, 1, 2 and so on are tried, and
    // the first unused one wins: with "New Group", "New Group0" and "New Group2" taken, 1 is free.
    // Only exact matches block, so "New Groupx", "New Group 0" and lower case block nothing.
    const Case cases[] = {
        {{}, L"New Group"},
        {{L"Other"}, L"New Group"},
        {{L"New Group"}, L"New Group0"},
        {{L"New Group", L"New Group0"}, L"New Group1"},
        {{L"New Group", L"New Group0", L"New Group2"}, L"New Group1"},
        {{L"New Group", L"New Groupx"}, L"New Group0"},
        {{L"New Group1"}, L"New Group"},
        {{L"new group"}, L"New Group"},                               // case-sensitive
        {{L"New Group", L"New Group", L"New Group0"}, L"New Group1"}, // duplicates skipped
        {{L"New Group", L"New Group 0", L"New Group0"}, L"New Group1"},
    };
    for (const Case& c : cases) {
        const MacroStore store = StoreWithGroups(c.existing);
        EXPECT_EQ(Str(store.UniqueGroupName(L"New Group")), c.expected);
    }
}

TEST(UniqueMacroName, LooksAtOneGroupOnly) {
    MacroStore store = StoreWithGroups({L"A", L"B"});
    MacroInfo macro;
    macro.MacroName = L"New Macro";
    store.m_MacroGroups[0].Macros.push_back(macro);
    // Only macros of the given group index are compared, so group 1 still gets the bare name while
    // group 0 needs suffix 0.
    EXPECT_EQ(Str(store.UniqueMacroName(0, L"New Macro")), L"New Macro0");
    EXPECT_EQ(Str(store.UniqueMacroName(1, L"New Macro")), L"New Macro");
}

TEST(MacroInfo, CopiesAreDeepAndSelfAssignmentKeepsTheRecord) {
    MacroInfo source;
    source.MacroName = L"M";
    source.MacData.num = 3;
    // An entry deep inside ledRecords shows that the copy carries the whole step table, not only
    // the top-level fields.
    source.MacData.ledRecords[4][67] = 9;
    source.BindKeysInfo[L"Mouse"].push_back({L"MouseProfile1", L"Left"});
    MacroInfo copy = source;
    // Clearing the copy's binding list must leave the source's single entry, so the map and its
    // vectors belong to each record separately.
    copy.BindKeysInfo[L"Mouse"].clear();
    EXPECT_EQ(source.BindKeysInfo[L"Mouse"].size(), 1u);
    EXPECT_EQ(copy.MacData.ledRecords[4][67], 9);
    MacroInfo& alias = copy;
    // Assigning a record to itself through a reference must keep the name and the step data.
    copy = alias;
    EXPECT_EQ(Str(copy.MacroName), L"M");
    EXPECT_EQ(copy.MacData.num, 3);
}
