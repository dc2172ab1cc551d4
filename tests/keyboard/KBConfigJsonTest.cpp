// KBconfig.json: reading in the page's order, writing, round trip, errors.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "KeyboardTestSupport.h"
#include "keyboard/KBConfigData.h"
#include "platform/win/Text.h"
#include "support/ScopedTempDir.h"

using DuiLib::CDuiString;
using kbtest::Key;

namespace {

class KBConfigJsonTest : public ::testing::Test {
protected:
    // Converts the temporary folder's path from UTF-8 to a wide string, so the record is handed a
    // folder string the way the page hands it one.
    CDuiString Dir() const { return CDuiString(win::Utf8ToWide(dir.path().string())); }
    CDuiString File() const { return Dir() + L"/Config/KBconfig.json"; }
    // Overwrites the settings file, so a test that loops over cases can write a new file for each
    // case.
    void WriteJson(const std::string& text) { dir.Write("Config/KBconfig.json", text); }

    // The page's loading order for the folder.
    KBConfigData Load() {
        // Each step reads what an earlier step built. The key JSON fills profiles copied from the
        // default table. Positions need both the matrix and the profiles. Fn default values need
        // the Fn ini and the Fn template. The other-key JSON fills the profiles that the template
        // made.
        KBConfigData loaded;
        loaded.InitMacroCodes();
        loaded.ReadKeyMapIni(Dir());
        loaded.InitKeyTable();
        loaded.ReadKeyJson(Dir());
        loaded.AssignKeyPositions();
        loaded.ReadFnIni(Dir());
        loaded.SetFnDefaults();
        loaded.ApplyFnDefaultValues();
        loaded.ReadOtherKeyJson(Dir());
        loaded.ReadMainLedJson(File());
        return loaded;
    }

    testsupport::ScopedTempDir dir;
};

// Esc's four codes fill profiles 0 to 3 in order, and 11111 is kept as it is. Tab's six entries
// still give only four profiles, with code p + 1. Keys absent from the file keep the default
// table's code. A name outside the table is not added.
TEST_F(KBConfigJsonTest, KeyCodesPerProfileAndOnlyFourProfiles) {
    WriteJson(R"({"KBconfig": {"KBKey": {"btn_KBKey_Esc": [41, 58, 11111, 41],
                                           "btn_KBKey_Tab": [1, 2, 3, 4, 5, 6],
                                           "btn_Unknown": [1, 1, 1, 1]}}})");
    const KBConfigData loaded = Load();
    ASSERT_EQ(loaded.m_ProfileKeys.size(), 4u);
    const int esc[] = {41, 58, 11111, 41};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(loaded.m_ProfileKeys[p].at(L"btn_KBKey_Esc").code, esc[p]);
        EXPECT_EQ(loaded.m_ProfileKeys[p].at(L"btn_KBKey_Tab").code, p + 1);
        // W has no function in the default table, so every profile keeps kKBNoFunction; A keeps
        // the table's code 4.
        EXPECT_EQ(loaded.m_ProfileKeys[p].at(L"btn_KBKey_W").code, kKBNoFunction);
        EXPECT_EQ(loaded.m_ProfileKeys[p].at(L"btn_KBKey_A").code, 4);
        EXPECT_EQ(loaded.m_ProfileKeys[p].at(L"btn_KBKey_Esc").grpGuid, CDuiString(L""));
        EXPECT_FALSE(loaded.m_ProfileKeys[p].contains(L"btn_Unknown"));
    }
}

// A number the field cannot hold is refused like a member of the wrong
// type: the read ends there and what was read before it stays.
TEST_F(KBConfigJsonTest, NumbersOutsideTheFieldsAreRefused) {
    struct Case {
        const char* escCodes;
        // For example, 0 means the first Esc entry is refused, and 4 means the whole array is
        // accepted.
        int readProfiles; // profiles of Esc read before the refused number
    };
    // 1e20 and -1e20 overflow an int, 4294967296 is 2^32, and 2147483648 is one above INT_MAX, so
    // each case stops at the position it sits in. The fractional 3.7 in the last case is accepted
    // and read as 3.
    const Case cases[] = {{"[1e20, 2, 3, 4]", 0},
                          {"[1, -1e20, 3, 4]", 1},
                          {"[1, 2, 4294967296, 4]", 2},
                          {"[1, 2, 3, 2147483648]", 3},
                          {"[1, 2, 3, 3.7]", 4}};
    for (const Case& c : cases) {
        WriteJson(std::string(R"({"KBconfig": {"KBKey": {"btn_KBKey_Esc": )") + c.escCodes + "}}}");
        KBConfigData config = kbtest::MakeConfig({});
        // ReadKeyJson reports success only when every profile of every key was read.
        EXPECT_EQ(config.ReadKeyJson(Dir()), c.readProfiles == 4) << c.escCodes;
        // A file with a refused number is kept aside: none of its codes stay.
        const int read[] = {1, 2, 3, 3};
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(Key(config, L"btn_KBKey_Esc", p).code, c.readProfiles == 4 ? read[p] : kKBNoFunction)
                << c.escCodes << " profile " << p;
        // A refused file is renamed with the .invalid suffix. The file is removed here so that the
        // next case starts without one.
        EXPECT_EQ(std::filesystem::exists(dir.path() / "Config/KBconfig.json.invalid"), c.readProfiles < 4)
            << c.escCodes;
        std::filesystem::remove(dir.path() / "Config/KBconfig.json.invalid");
    }
    // A ver of 2^64 - 1 and a curporfile below the int range are both refused. In both cases
    // curporfile keeps the 3 set before the read.
    for (const char* main :
         {R"({"ver": 18446744073709551615, "curporfile": 1})", R"({"ver": 1, "curporfile": -9999999999})"}) {
        WriteJson(std::string(R"({"KBconfig": {"KBmain": )") + main + "}}");
        KBConfigData config = kbtest::MakeConfig({});
        config.curporfile = 3;
        EXPECT_FALSE(config.ReadMainLedJson(File())) << main;
        EXPECT_EQ(config.curporfile, 3) << main;
    }
}

// With no settings file, ReadKeyJson returns false. It rebuilds the four profiles, so the 58 set
// on Esc in profile 2 is gone.
TEST_F(KBConfigJsonTest, MissingFileGivesFourDefaultProfilesAndKeepsNoOtherKeyboard) {
    KBConfigData config = kbtest::MakeConfig({});
    Key(config, L"btn_KBKey_Esc", 2).code = 58;
    EXPECT_FALSE(config.ReadKeyJson(Dir()));
    ASSERT_EQ(config.m_ProfileKeys.size(), 4u);
    EXPECT_EQ(Key(config, L"btn_KBKey_Esc", 2).code, kKBNoFunction);

    // A record that never read a key table still gets four profiles of 104 keys each, which is the
    // fixed table with no extra keys. Nothing of another keyboard's table is carried over.
    KBConfigData other;
    EXPECT_FALSE(other.LoadKBConfigJson(Dir()));
    ASSERT_EQ(other.m_ProfileKeys.size(), 4u);
    EXPECT_EQ(other.m_ProfileKeys[1].size(), 104u);
}

// The factory file is only read: what was read before an error stays. The
// settings file, which the page writes back whole, is kept aside instead,
// and nothing of it stays.
TEST_F(KBConfigJsonTest, SymmetryMustBeBooleanAndEarlierMembersStay) {
    // 4294901760 is 0xFFFF0000. Every member is valid except issysmetry, which is a number, so the
    // read stops at the last member.
    const std::string text = R"({"KBconfig": {"KBmain": {"ver": 3, "curporfile": 2},
        "KBled": {"ctrl_KBLed_Col0": [1, 4294901760], "ctrl_KBLed_Col1": [0, 1], "ctrl_KBLed_Col2": [1, 2],
                  "ctrl_KBLed_Col3": [1, 3], "ctrl_KBLed_Col4": [1, 4], "ctrl_KBLed_Col5": [1, 5],
                  "ctrl_KBLed_Col6": [1, 6], "siglecycle_": 1, "colsel_": 2, "brightnessvalue": 3,
                  "curselmode": 4, "directionsel": 1, "frequencyvalue": 5, "issysmetry": 1}}})";
    dir.Write("Config/ResetKBConfig.json", text);
    // The read reports its parse error on stdout, so the test captures stdout to find the message.
    testing::internal::CaptureStdout();
    KBConfigData config;
    EXPECT_FALSE(config.ReadMainLedJson(Dir() + L"/Config/ResetKBConfig.json"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("type must be boolean, but is number"), std::string::npos) << out;
    // Members read before issysmetry keep the values from the file: ver, curporfile, all seven
    // colours and frequencyvalue.
    EXPECT_EQ(config.ver, 3);
    EXPECT_EQ(config.curporfile, 2);
    ASSERT_EQ(config.m_Colours.size(), 7u);
    EXPECT_EQ(config.m_Colours[0].colour, 0xFFFF0000u);
    EXPECT_EQ(config.frequencyvalue, 5);
    EXPECT_FALSE(config.issysmetry);
    // The factory file is not renamed aside.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Config/ResetKBConfig.json"));

    // The same as the settings file, with the factory file gone: the record
    // stays as it was.
    std::filesystem::remove(dir.path() / "Config/ResetKBConfig.json");
    WriteJson(text);
    KBConfigData own;
    EXPECT_FALSE(own.ReadMainLedJson(File()));
    // The settings file leaves the record as it was, and its text is kept byte for byte in the
    // .invalid copy.
    EXPECT_EQ(own.ver, 0);
    EXPECT_EQ(own.curporfile, 0);
    EXPECT_TRUE(own.m_Colours.empty());
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "Config/KBconfig.json.invalid"), text);
}

TEST_F(KBConfigJsonTest, CurrentProfileOutsideTheFourIsClamped) {
    WriteJson(R"({"KBconfig": {"KBmain": {"ver": 0, "curporfile": 9},
        "KBled": {"ctrl_KBLed_Col0": [1, 0], "ctrl_KBLed_Col1": [1, 0], "ctrl_KBLed_Col2": [1, 0],
                  "ctrl_KBLed_Col3": [1, 0], "ctrl_KBLed_Col4": [1, 0], "ctrl_KBLed_Col5": [1, 0],
                  "ctrl_KBLed_Col6": [1, 0], "siglecycle_": 0, "colsel_": 0, "brightnessvalue": 3,
                  "curselmode": 0, "directionsel": 0, "frequencyvalue": 2, "issysmetry": false}}})");
    KBConfigData config;
    config.ReadMainLedJson(File());
    // A curporfile of 9 in the file is clamped to 3, the last of the four profiles.
    EXPECT_EQ(config.curporfile, 3);
    config.curporfile = -4;
    // CurrentProfile gives 0 for a negative field value.
    EXPECT_EQ(config.CurrentProfile(), 0);
}

TEST_F(KBConfigJsonTest, SaveAndLoadGiveTheSameSettings) {
    // SCROLL1=9 sets the default value of btn_scr1, which is checked after the reload.
    dir.Write("Config/KBconfig.ini", "[KBconfig]\n0_0=41\n1_1=4\nSCROLL1=9\n");
    KBConfigData config = Load();
    Key(config, L"btn_KBKey_Esc", 1).code = 58;
    Key(config, L"btn_KBKey_Q", 3).code = 165;
    Key(config, L"btn_KBKey_Q", 3).grpGuid = L"{GROUP-1}";
    Key(config, L"btn_KBKey_Q", 3).macGuid = L"{MACRO-1}";
    config.m_OtherKeys[2].at(L"FN_F3").value = 207;
    config.m_OtherKeys[0].at(L"btn_KB_WinAppEn").value = 1;
    config.curporfile = 2;
    config.ver = 7;
    config.siglecycle_ = 1;
    config.colsel_ = 3;
    config.curselmode = 11;
    config.brightnessvalue = 2;
    config.frequencyvalue = 4;
    config.issysmetry = true;
    config.directionsel = 1;
    config.m_Colours.assign(7, KBLedColour{1, 0xFFFF0000u});
    config.m_Colours[6] = KBLedColour{0, 0xFF123456u};
    ASSERT_TRUE(config.SaveJson(File()));

    const KBConfigData loaded = Load();
    for (int p = 0; p < 4; ++p) {
        // Every key of every profile must come back with the same code, group, macro and position.
        for (const auto& [name, item] : config.m_ProfileKeys[p]) {
            const KBKeyItem& back = loaded.m_ProfileKeys[p].at(name);
            EXPECT_EQ(back.code, item.code);
            EXPECT_EQ(back.grpGuid, item.grpGuid);
            EXPECT_EQ(back.macGuid, item.macGuid);
            EXPECT_EQ(back.position, item.position);
        }
        for (const auto& [name, item] : config.m_OtherKeys[p]) {
            EXPECT_EQ(loaded.m_OtherKeys[p].at(name).value, item.value);
            EXPECT_EQ(loaded.m_OtherKeys[p].at(name).defaultValue, item.defaultValue);
        }
    }
    // The default value comes from the ini file, not from the JSON.
    EXPECT_EQ(loaded.m_OtherKeys[0].at(L"btn_scr1").defaultValue, 9);
    EXPECT_EQ(loaded.curporfile, 2);
    EXPECT_EQ(loaded.ver, 7);
    EXPECT_EQ(loaded.siglecycle_, 1);
    EXPECT_EQ(loaded.colsel_, 3);
    EXPECT_EQ(loaded.curselmode, 11);
    EXPECT_EQ(loaded.brightnessvalue, 2);
    EXPECT_EQ(loaded.frequencyvalue, 4);
    EXPECT_TRUE(loaded.issysmetry);
    EXPECT_EQ(loaded.directionsel, 1);
    ASSERT_EQ(loaded.m_Colours.size(), 7u);
    EXPECT_EQ(loaded.m_Colours[6].enabled, 0);
    EXPECT_EQ(loaded.m_Colours[6].colour, 0xFF123456u);

    // The file is the documented JSON: members in byte order, indent 4.
    const auto text = testsupport::ScopedTempDir::Read(dir.path() / "Config/KBconfig.json");
    const auto document = nlohmann::json::parse(text);
    // A nlohmann object's members are ordered by key. The saved text therefore equals its own
    // dump(4) only if it was written in byte order with an indent of 4.
    EXPECT_EQ(text, document.dump(4));
    EXPECT_EQ(document["KBconfig"]["KBKey"]["btn_KBKey_Esc"], nlohmann::json({11111, 58, 11111, 11111}));
    // KBKeyMacro holds an array of four guid objects per key, indexed by profile.
    EXPECT_EQ(document["KBconfig"]["KBKeyMacro"]["btn_KBKey_Q"][3]["macGuid"], "{MACRO-1}");
    // issysmetry is written as a JSON boolean, the only type the reader accepts.
    EXPECT_TRUE(document["KBconfig"]["KBled"]["issysmetry"].is_boolean());
}

// After ResetProfiles, saving writes each key's defaultCode in all four profiles and empty guids.
// m_UsedMacros keeps its four entries, but each one is emptied.
TEST_F(KBConfigJsonTest, ResetThenSaveWritesDefaultCodesWithoutMacros) {
    KBConfigData config = kbtest::MakeConfig({});
    Key(config, L"btn_KBKey_Q", 1).code = 165;
    Key(config, L"btn_KBKey_Q", 1).grpGuid = L"g";
    Key(config, L"btn_KBKey_Q", 1).macGuid = L"m";
    config.m_UsedMacros.assign(4, {165});
    config.ResetProfiles();
    std::filesystem::create_directories(dir.path() / "Config");
    ASSERT_TRUE(config.SaveJson(File()));
    ASSERT_EQ(config.m_UsedMacros.size(), 4u);
    EXPECT_TRUE(config.m_UsedMacros[1].empty());

    const auto document =
        nlohmann::json::parse(testsupport::ScopedTempDir::Read(dir.path() / "Config/KBconfig.json"));
    for (const auto& [name, codes] : document["KBconfig"]["KBKey"].items()) {
        // Key names in the JSON are UTF-8 and are widened to look them up in the default table.
        const int expected = config.m_DefaultKeys.at(CDuiString(win::Utf8ToWide(name))).defaultCode;
        EXPECT_EQ(codes, nlohmann::json({expected, expected, expected, expected})) << name;
    }
    for (const auto& [name, macros] : document["KBconfig"]["KBKeyMacro"].items())
        for (const auto& macro : macros)
            EXPECT_EQ(macro, nlohmann::json({{"grpGuid", ""}, {"macGuid", ""}}));
}

TEST_F(KBConfigJsonTest, FailedSaveIsReported) {
    KBConfigData config = kbtest::MakeConfig({});
    // The Missing folder is not created, so the save fails and reports false.
    EXPECT_FALSE(config.SaveJson(Dir() + L"/Missing/KBconfig.json"));
}

} // namespace
