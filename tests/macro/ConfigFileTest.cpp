/*
 * Tests how MacroStore reads and writes the macro config file in the fixture's folder. Each test
 * puts a file in place with WriteConfig or WriteText, calls LoadMacroConfig or SaveMacroConfig on
 * the fixture's store, then checks the loaded records, ConfigTree or the file on disk. Names
 * arrive as arrays of UTF-16 code units, counts are cut to the step table's size, and a group that
 * does not read ends the load. Failed loads and saves leave the store and the file as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MacroTestSupport.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using namespace macrotest;
using nlohmann::json;

namespace {

// WriteConfig dumps a tree with four-space indents. WriteText writes raw text, which lets a test
// put down a file that is not valid JSON.
class ConfigFile : public StoreInFolder {
protected:
    void WriteConfig(const json& tree) { dir.Write(kConfigFile, tree.dump(4)); }
    void WriteText(std::string_view text) { dir.Write(kConfigFile, text); }
};

// Builds one group object with the name as a list of integer code units. Passing nullptr for
// macros leaves MacroInfo out entirely, giving a group with no macro list.
json GroupJson(const std::string& guid, std::vector<int> name, json macros) {
    json group = {{"GrpGuid", guid}, {"GrpName", name}};
    if (!macros.is_null())
        group["MacroInfo"] = std::move(macros);
    return group;
}

} // namespace

TEST_F(ConfigFile, LoadsNamesBindingsAndSteps) {
    // The name is 'A' followed by a UTF-16 surrogate pair, which must decode to 'A' and the single
    // character U+1F600.
    json macro = MacroJson("M-1", {0x41, 0xD83D, 0xDE00});
    macro["BindKeys"] = 2;
    macro["macData"]["num"] = 1;
    macro["macData"]["macVal"][0] = 4;
    macro["macData"]["macDly"][0] = 1.9;  // floating point is truncated
    macro["macData"]["macSta"][0] = true; // a boolean is 0 or 1
    // 70000 does not fit 16 bits and is stored wrapped: 70000 - 65536 = 4464.
    macro["macData"]["extVal"][0] = {70000, 2};
    // The device name units 77, 49 become the map key L"M1". Each BindKeysData entry becomes a
    // (Config, KeyName) pair in file order.
    macro["BindKeysInfo"] =
        json::array({{{"BindDeviceName", {77, 49}},
                      {"BindKeysData", json::array({{{"Config", "MouseProfile1"}, {"KeyName", "Left"}},
                                                    {{"Config", "MouseProfile2"}, {"KeyName", "Right"}}})}}});
    // The second group has an empty name and no MacroInfo, and it still loads with no macros. The
    // unused top-level "Other" member does not make the load fail.
    WriteConfig(json{{"MacroGrpInfo", {GroupJson("G-1", {72, 105}, {macro}), GroupJson("G-2", {}, nullptr)}},
                     {"Other", 5}});

    ASSERT_TRUE(store.LoadMacroConfig());
    ASSERT_EQ(store.m_MacroGroups.size(), 2u);
    const MacroGroup& g = store.m_MacroGroups[0];
    EXPECT_EQ(Str(g.GrpName), L"Hi");
    EXPECT_EQ(Str(g.GrpGuid), L"G-1");
    ASSERT_EQ(g.Macros.size(), 1u);
    const MacroInfo& m = g.Macros[0];
    EXPECT_EQ(Str(m.MacroName), std::wstring(L"A") + wchar_t(0x1F600));
    EXPECT_EQ(m.BindKeys, 2);
    ASSERT_EQ(m.BindKeysInfo.count(L"M1"), 1u);
    const MacroBindingList& pairs = m.BindKeysInfo.at(L"M1");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(Str(pairs[0].first), L"MouseProfile1");
    EXPECT_EQ(Str(pairs[0].second), L"Left");
    EXPECT_EQ(m.MacData.num, 1);
    EXPECT_EQ(m.MacData.macVal[0], 4);
    EXPECT_EQ(m.MacData.macSta[0], 1);
    EXPECT_EQ(m.MacData.macDly[0], 1);
    EXPECT_EQ(m.MacData.extVal[0][0], 70000 - 65536);
    EXPECT_TRUE(store.m_MacroGroups[1].Macros.empty());
    // Opened in the program folder, wherever the working directory is.
    EXPECT_EQ(std::filesystem::path(Str(store.m_ConfigPath)), dir.path() / kConfigFile);
}

// Each case places a bad group between two good ones. The load reports failure and keeps only G-0,
// so G-2 is dropped along with the bad group.
TEST_F(ConfigFile, BadGroupIsDroppedAndEarlierGroupsStay) {
    struct Case {
        const char* what;
        json badGroup;
    };
    json shortSta = MacroJson("M", {});
    // Removing index 274 leaves 274 entries, one short of the 275-entry step table.
    shortSta["macData"]["macSta"].erase(274);
    json noData = MacroJson("M", {});
    noData.erase("macData");
    json noNum = MacroJson("M", {});
    noNum["macData"].erase("num");
    json farDelay = MacroJson("M", {});
    farDelay["macData"]["macDly"][0] = 1e300; // no 16-bit value
    const Case cases[] = {
        {"delay beyond every integer", GroupJson("G", {72}, {farDelay})},
        {"name as string", json{{"GrpGuid", "G"}, {"GrpName", "Hi"}}},
        {"name unit not a number", json{{"GrpGuid", "G"}, {"GrpName", json::array({72, "i"})}}},
        {"no GrpGuid", json{{"GrpName", {72}}}},
        {"macSta of 274", GroupJson("G", {72}, {shortSta})},
        {"no macData", GroupJson("G", {72}, {noData})},
        {"no num", GroupJson("G", {72}, {noNum})},
    };
    for (const Case& c : cases) {
        WriteConfig(json{{"MacroGrpInfo",
                          {GroupJson("G-0", {65}, {MacroJson("M-0", {66})}), c.badGroup,
                           GroupJson("G-2", {67}, nullptr)}}});
        // The same store is loaded once per case. A size of 1 each time shows that a load replaces
        // the groups rather than appending to them.
        EXPECT_FALSE(store.LoadMacroConfig()) << c.what;
        ASSERT_EQ(store.m_MacroGroups.size(), 1u) << c.what;
        EXPECT_EQ(Str(store.m_MacroGroups[0].GrpName), L"A") << c.what;
        EXPECT_EQ(store.m_MacroGroups[0].Macros.size(), 1u) << c.what;
    }
}

// After a good load, neither malformed text nor a missing file changes the loaded groups or
// ConfigTree.
TEST_F(ConfigFile, UnreadableFileKeepsWhatWasLoaded) {
    WriteConfig(json{{"MacroGrpInfo", {GroupJson("G-0", {65}, nullptr)}}});
    ASSERT_TRUE(store.LoadMacroConfig());
    WriteText("{ not json");
    EXPECT_FALSE(store.LoadMacroConfig());
    EXPECT_EQ(store.m_MacroGroups.size(), 1u);
    EXPECT_EQ(store.ConfigTree()["MacroGrpInfo"][0]["GrpGuid"], "G-0");

    std::filesystem::remove(dir.path() / kConfigFile);
    EXPECT_FALSE(store.LoadMacroConfig());
    EXPECT_EQ(store.m_MacroGroups.size(), 1u);
}

// A file nested thousands of levels deep is refused whole: the store keeps
// what it had, a copy of the store (the keyboard apply takes one) and the
// next save stay small.
TEST_F(ConfigFile, DeeplyNestedFileIsRefusedWhole) {
    // bEncrypt and BindKeys are given explicitly because the later checks compare ConfigTree and
    // the saved file with good as whole trees.
    json good{{"MacroGrpInfo", {GroupJson("G-0", {65}, {MacroJson("M-0", {66})})}}};
    good["MacroGrpInfo"][0]["bEncrypt"] = 0;
    good["MacroGrpInfo"][0]["MacroInfo"][0]["BindKeys"] = 0;
    // Each round reloads good first. The refused file is moved aside, to ".invalid" the first time
    // and ".invalid.2" the second, because the first name is then taken.
    for (const int levels : {20000, 200000}) {
        WriteConfig(good);
        ASSERT_TRUE(store.LoadMacroConfig());
        // The text opens like a valid file with an empty MacroGrpInfo, then nests `levels` empty
        // arrays under "x". The loader stops at 64 levels.
        const std::string deep =
            R"({"MacroGrpInfo": [], "x": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
        WriteText(deep);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.LoadMacroConfig()) << levels;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("nested deeper than 64 levels"), std::string::npos) << err;
        // Kept aside whole, so that the next save cannot go over it.
        const std::string aside = std::string(kConfigFile) + (levels == 20000 ? ".invalid" : ".invalid.2");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / kConfigFile));
        EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / aside), deep);
        ASSERT_EQ(store.m_MacroGroups.size(), 1u);
        EXPECT_EQ(store.ConfigTree(), good);
        // The copy's tree equals good, and its dump stays under 8000 bytes, so nothing of the deep
        // file was kept.
        const MacroStore copy = store;
        EXPECT_EQ(copy.ConfigTree(), good);
        EXPECT_LT(copy.ConfigTree().dump().size(), 8000u);
        ASSERT_TRUE(store.SaveMacroConfig());
        EXPECT_EQ(json::parse(ReadConfig()), good);
    }
}

// num 1000 is cut to the table's 275, and numXY 70 is cut to 50.
TEST_F(ConfigFile, CountsAboveTheTableAreCut) {
    json macro = MacroJson("M", {});
    macro["macData"]["num"] = 1000;
    macro["macData"]["numXY"] = 70;
    macro["macData"]["macSta"].push_back(9); // a 276th entry is ignored
    WriteConfig(json{{"MacroGrpInfo", {GroupJson("G", {}, {macro})}}});
    ASSERT_TRUE(store.LoadMacroConfig());
    EXPECT_EQ(store.m_MacroGroups[0].Macros[0].MacData.num, 275);
    EXPECT_EQ(store.m_MacroGroups[0].Macros[0].MacData.numXY, 50);
}

// Starts from an empty object, builds a group, a macro, two steps and a binding through the
// store's own calls, saves, then loads into a fresh store and compares trees and records.
TEST_F(ConfigFile, SaveThenLoadGivesTheSameStore) {
    WriteConfig(json::object());
    ASSERT_TRUE(store.LoadMacroConfig());
    EXPECT_TRUE(store.NewGroup(-1, std::wstring(L"Gr\u00fcppe ") + wchar_t(0x1F600)));
    EXPECT_TRUE(store.NewMacro(0, -1, L"Macro \u00e9"));
    store.SelectMacro(0, 0);
    ASSERT_TRUE(store.InsertStep(0, 0, 0, {0x04, L"A", 1, 30}));
    // The two numbers in this step's text, 5 and 6, come back in extVal[1] after the reload.
    ASSERT_TRUE(store.InsertStep(0, 0, 1, {246, L"[\u2192]:5,[\u2191]:6", 6, 40}));
    store.m_MacroGroups[0].Macros[0].BindKeys = 1;
    store.m_MacroGroups[0].Macros[0].BindKeysInfo[L"Pad \u00fc"] = {{L"MouseProfile1", L"Left"}};
    ASSERT_TRUE(store.SaveMacroConfig());

    MacroStore loaded{testsupport::CurrentProfile()};
    ASSERT_TRUE(loaded.LoadMacroConfig());
    EXPECT_EQ(loaded.ConfigTree(), store.ConfigTree());
    ASSERT_EQ(loaded.m_MacroGroups.size(), 1u);
    const MacroGroup& a = store.m_MacroGroups[0];
    const MacroGroup& b = loaded.m_MacroGroups[0];
    EXPECT_EQ(Str(b.GrpName), Str(a.GrpName));
    EXPECT_EQ(Str(b.GrpGuid), Str(a.GrpGuid));
    ASSERT_EQ(b.Macros.size(), 1u);
    EXPECT_EQ(Str(b.Macros[0].MacroName), L"Macro \u00e9");
    EXPECT_EQ(b.Macros[0].BindKeysInfo, a.Macros[0].BindKeysInfo);
    EXPECT_TRUE(macrotest::SameTable(b.Macros[0].MacData, a.Macros[0].MacData));
    EXPECT_EQ(b.Macros[0].MacData.extVal[1], (std::array<std::uint16_t, 2>{5, 6}));

    // Every array is written at full length whatever num says.
    const json data = json::parse(ReadConfig())["MacroGrpInfo"][0]["MacroInfo"][0]["macData"];
    // macData is written with 14 members, and each step array holds all 275 entries even though
    // num is 2.
    EXPECT_EQ(data.size(), 14u);
    for (const char* key : {"macSta", "macVal", "extVal", "macDly"})
        EXPECT_EQ(data[key].size(), 275u) << key;
}

// Entries past the step table are not part of the macro: any save writes
// the arrays at the table's length.
TEST_F(ConfigFile, EntriesPastTheTableAreNotWrittenBack) {
    // macSta has 276 entries. RenameGroup saves the file without an explicit SaveMacroConfig, and
    // that save writes only 275.
    json macro = MacroJson("M", {});
    macro["macData"]["macSta"].push_back(9);
    WriteConfig(json{{"MacroGrpInfo", {GroupJson("G", {71}, {macro})}}});
    ASSERT_TRUE(store.LoadMacroConfig());
    EXPECT_TRUE(store.RenameGroup(L"ignored", L"H", 0));
    EXPECT_EQ(json::parse(ReadConfig())["MacroGrpInfo"][0]["MacroInfo"][0]["macData"]["macSta"].size(), 275u);
}

TEST_F(ConfigFile, FailedSaveKeepsTheOldFile) {
    WriteConfig(json{{"MacroGrpInfo", {GroupJson("G-0", {65}, nullptr)}}});
    const std::string before = ReadConfig();
    ASSERT_TRUE(store.LoadMacroConfig());

    // A group of 1,000 macros is written (on one line, as it would be too
    // large indented) and reads back whole.
    const MacroGroup kept = store.m_MacroGroups[0];
    MacroInfo macro;
    macro.MacroGuid = L"00000000-0000-0000-0000-000000000000";
    // Fills the group with 1000 copies of the same macro. The group's original content is held in
    // kept and restored later.
    store.m_MacroGroups[0].Macros.assign(1000, macro);
    ASSERT_TRUE(store.SaveMacroConfig());
    {
        MacroStore loaded{testsupport::CurrentProfile()};
        ASSERT_TRUE(loaded.LoadMacroConfig());
        ASSERT_EQ(loaded.m_MacroGroups.size(), 1u);
        EXPECT_EQ(loaded.m_MacroGroups[0].Macros.size(), 1000u);
    }
    // More than the file may hold: every macro is written with its whole
    // step table. The file keeps what it had.
    const std::string thousand = ReadConfig();
    // 6000 macros are more than the file may hold, so the save fails and the text written for 1000
    // stays unchanged.
    store.m_MacroGroups[0].Macros.assign(6000, macro);
    EXPECT_FALSE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), thousand);
    store.m_MacroGroups[0] = kept;

    // A folder standing where the file should be.
    store.m_MacroGroups[0].GrpGuid = L"G-1";
    std::filesystem::remove(dir.path() / kConfigFile);
    std::filesystem::create_directories(dir.path() / kConfigFile / "x");
    EXPECT_FALSE(store.SaveMacroConfig());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / kConfigFile));
}

// Both files under SOURCE_ROOT must load with at least one group. Each GrpGuid must be 36
// characters and each num at most 275.
TEST_F(ConfigFile, ShippedFilesLoad) {
    for (const char* shipped :
         {"res/MacroDock/MacroData/macroConfig.json", "res/MacroDock/MacroDataReset/macroReset.json"}) {
        WriteText(testsupport::ScopedTempDir::Read(std::filesystem::path(SOURCE_ROOT) / shipped));
        MacroStore loaded{testsupport::CurrentProfile()};
        ASSERT_TRUE(loaded.LoadMacroConfig()) << shipped;
        ASSERT_FALSE(loaded.m_MacroGroups.empty()) << shipped;
        for (const MacroGroup& group : loaded.m_MacroGroups) {
            EXPECT_EQ(group.GrpGuid.GetLength(), 36);
            for (const MacroInfo& macro : group.Macros)
                EXPECT_LE(macro.MacData.num, 275);
        }
    }
}
