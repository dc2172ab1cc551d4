// The model tables of a keyboard: default key table, KBconfig.ini, ExtKeys.json,
// Fn template, macro slot codes, key positions.
#include <gtest/gtest.h>

#include "keyboard/KBConfigData.h"
#include "platform/win/Text.h"
#include "support/ScopedTempDir.h"

using DuiLib::CDuiString;

namespace {

class KeyTablesTest : public ::testing::Test {
protected:
    CDuiString Dir() const { return CDuiString(win::Utf8ToWide(dir.path().string())); }
    // Every body is written under the [KBconfig] section header.
    void WriteIni(const std::string& body) { dir.Write("Config/KBconfig.ini", "[KBconfig]\n" + body); }
    void WriteExtKeys(const std::string& json) { dir.Write("Config/ExtKeys.json", json); }

    testsupport::ScopedTempDir dir;
    KBConfigData config;
};

// The matrix always has 160 cells, rows 0 to 7 by columns 0 to 19. Each value is the leading
// integer of its text: "12abc" gives 12, "abc" gives 0 and " -3" gives -3. A cell absent from the
// file gives 0.
TEST_F(KeyTablesTest, MatrixKeysAreOrdinalAndReadAsLeadingIntegers) {
    WriteIni("0_10=12abc\n0_2=abc\n7_19= -3\n5_0=225\n");
    config.ReadKeyMapIni(Dir());

    ASSERT_EQ(config.m_KeyMatrix.size(), 160u);
    EXPECT_EQ(config.m_KeyMatrix.at(L"0_10"), 12);
    EXPECT_EQ(config.m_KeyMatrix.at(L"0_2"), 0);
    EXPECT_EQ(config.m_KeyMatrix.at(L"7_19"), -3);
    EXPECT_EQ(config.m_KeyMatrix.at(L"5_0"), 225);
    EXPECT_EQ(config.m_KeyMatrix.at(L"3_3"), 0);
    // Ordinal order: "0_1", "0_10", ..., "0_19", "0_2".
    auto it = config.m_KeyMatrix.begin();
    EXPECT_EQ(it->first, CDuiString(L"0_0"));
    ++it;
    EXPECT_EQ(it->first, CDuiString(L"0_1"));
    ++it;
    EXPECT_EQ(it->first, CDuiString(L"0_10"));
    EXPECT_LT(CDuiString(L"0_10"), CDuiString(L"0_2"));
}

// With no ini file, every cell and every Fn value is 0, and there are no extra keys.
TEST_F(KeyTablesTest, MissingIniGivesZerosAndFnValuesOfZero) {
    config.ReadKeyMapIni(Dir());
    config.ReadFnIni(Dir());
    ASSERT_EQ(config.m_KeyMatrix.size(), 160u);
    for (const auto& [place, code] : config.m_KeyMatrix)
        EXPECT_EQ(code, 0) << win::WideToUtf8(place.str());
    EXPECT_EQ(config.m_FnValues.at(L"FN_F7"), 0);
    EXPECT_EQ(config.m_FnValues.at(L"btn_scr1"), 0);
    EXPECT_TRUE(config.m_ExtKeys.empty());
}

// ReadFnIni drops earlier entries such as left-over. Each SCROLLn value is stored under SCROLLn
// and under btn_scrn, which makes 19 entries. Names missing from the file read as 0.
TEST_F(KeyTablesTest, FnValuesAndKnobsAreReadUnderBothNames) {
    WriteIni("FN_F1=215\nFN_F12=203\nSCROLL0=5\nSCROLL1=9\n");
    config.m_FnValues[L"left-over"] = 7;
    config.ReadFnIni(Dir());

    EXPECT_EQ(config.m_FnValues.at(L"FN_F1"), 215);
    EXPECT_EQ(config.m_FnValues.at(L"FN_F12"), 203);
    EXPECT_EQ(config.m_FnValues.at(L"btn_scr0"), 5);
    EXPECT_EQ(config.m_FnValues.at(L"SCROLL0"), 5);
    EXPECT_EQ(config.m_FnValues.at(L"btn_scr1"), 9);
    EXPECT_EQ(config.m_FnValues.at(L"btn_KB_AltF4En"), 0);
    EXPECT_FALSE(config.m_FnValues.contains(L"left-over"));
    EXPECT_EQ(config.m_FnValues.size(), 19u);
}

// When a name appears twice, the first element wins. Esc keeps its fixed default code 41. Mode
// becomes the 105th default key, with its number 300 as defaultCode and no function as its code.
TEST_F(KeyTablesTest, DefaultKeyTableHasFixedRowsThenExtraKeys) {
    WriteExtKeys(R"({"ExtKeys": [{"name": "btn_KBKey_Mode", "number": 300, "map": 233},
                                 {"name": "btn_KBKey_Esc", "number": 301, "map": 1},
                                 {"name": "btn_KBKey_Mode", "number": 302, "map": 2}]})");
    config.ReadExtKeys(Dir());
    config.InitKeyTable();

    ASSERT_EQ(config.m_ExtKeys.size(), 2u);
    EXPECT_EQ(config.m_ExtKeys.at(L"btn_KBKey_Mode").number, 300); // first element wins
    EXPECT_EQ(config.m_DefaultKeys.size(), 105u);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_Esc").defaultCode, 41);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_Mode").defaultCode, 300);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_Mode").code, kKBNoFunction);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_E").code, 8);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_W").code, kKBNoFunction);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_Light").defaultCode, 240);
    EXPECT_EQ(config.m_DefaultKeys.at(L"btn_KBKey_Fn").defaultCode, 241);
}

// If the ExtKeys array is missing, the table is emptied. A value of the wrong type keeps the
// elements read before it. The file with number 12 and map 999 leaves nothing, even though its
// first element comes first. Text that is not JSON also empties the table.
TEST_F(KeyTablesTest, BrokenOrMissingExtKeysLeaveNoneBehind) {
    config.m_ExtKeys[L"btn_KBKey_Old"] = ExtKey{400, 5};
    WriteExtKeys(R"({"Other": []})");
    config.ReadExtKeys(Dir());
    EXPECT_TRUE(config.m_ExtKeys.empty());

    WriteExtKeys(
        R"({"ExtKeys": [{"name": "btn_A", "number": 300, "map": 4}, {"name": "btn_B", "number": "x", "map": 4}]})");
    config.ReadExtKeys(Dir());
    ASSERT_EQ(config.m_ExtKeys.size(), 1u); // what came before the error stays
    EXPECT_EQ(config.m_ExtKeys.at(L"btn_A").map, 4);

    WriteExtKeys(
        R"({"ExtKeys": [{"name": "btn_Low", "number": 12, "map": 4}, {"name": "btn_Big", "number": 300, "map": 999}]})");
    config.ReadExtKeys(Dir());
    EXPECT_TRUE(config.m_ExtKeys.empty());

    WriteExtKeys("{ not json");
    config.ReadExtKeys(Dir());
    EXPECT_TRUE(config.m_ExtKeys.empty());
}

// The 17-entry template is copied into four profiles. ApplyFnDefaultValues copies m_FnValues into
// defaultValue, and names missing from m_FnValues get 0. The 20 macro slots map 0 to 10 onto codes
// 165 to 175 and 11 to 19 onto codes 184 to 192. KBMacroSlotOfCode inverts this and gives -1 for
// the gap from 176 to 183.
TEST_F(KeyTablesTest, FnTemplateAndMacroCodes) {
    config.SetFnDefaults();
    ASSERT_EQ(config.m_OtherKeys.size(), 4u);
    EXPECT_EQ(config.m_OtherKeyTemplate.size(), 17u);
    EXPECT_EQ(config.m_OtherKeys[3].at(L"btn_KB_AllKeyEn").text, CDuiString(L"Null"));
    EXPECT_EQ(config.m_OtherKeys[3].at(L"FN_F9").text, CDuiString(L""));

    config.m_FnValues[L"btn_scr1"] = 9;
    config.ApplyFnDefaultValues();
    EXPECT_EQ(config.m_OtherKeys[2].at(L"btn_scr1").defaultValue, 9);
    EXPECT_EQ(config.m_OtherKeys[2].at(L"FN_F1").defaultValue, 0);

    config.InitMacroCodes();
    ASSERT_EQ(config.m_MacroCodes.size(), 20u);
    EXPECT_EQ(config.m_MacroCodes.at(0), 165);
    EXPECT_EQ(config.m_MacroCodes.at(10), 175);
    EXPECT_EQ(config.m_MacroCodes.at(11), 184);
    EXPECT_EQ(config.m_MacroCodes.at(19), 192);
    for (const auto& [slot, code] : config.m_MacroCodes)
        EXPECT_EQ(KBMacroSlotOfCode(code), slot);
    EXPECT_EQ(KBMacroSlotOfCode(176), -1);
    EXPECT_EQ(KBMacroSlotOfCode(183), -1);
}

// Esc's code 41 sits at both 0_2 and 0_10, and the ordinally first cell, 0_10, wins. B has no cell
// and gets "Null1".
TEST_F(KeyTablesTest, KeyPositionsTakeTheOrdinallyFirstMatrixText) {
    WriteIni("0_2=41\n0_10=41\n3_1=4\n");
    config.ReadKeyMapIni(Dir());
    config.InitKeyTable();
    config.ReadKeyJson(Dir()); // no settings file: four copies of the default table
    config.AssignKeyPositions();

    ASSERT_EQ(config.m_ProfileKeys.size(), 4u);
    for (const auto& profile : config.m_ProfileKeys) {
        EXPECT_EQ(profile.at(L"btn_KBKey_Esc").position, CDuiString(L"0_10"));
        EXPECT_EQ(profile.at(L"btn_KBKey_A").position, CDuiString(L"3_1"));
        EXPECT_EQ(profile.at(L"btn_KBKey_B").position, CDuiString(L"Null1"));
    }
}

} // namespace
