// The store holds macroConfig.json as records, not as the parsed tree, and
// still writes back what the program does not use: members at every level
// of the file and groups that did not read. A file as the program writes it
// comes back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MacroTestSupport.h"
#include "core/SettingsFile.h"
#include "macro/MacroText.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::kConfigFile;
using macrotest::MacroJson;
using macrotest::Str;
using nlohmann::json;

namespace {

class KeptMembers : public ::testing::Test {
protected:
    // Written as the store writes the file.
    void WriteConfig(const json& tree) {
        std::filesystem::create_directories((dir.path() / kConfigFile).parent_path());
        ASSERT_TRUE(settingsfile::WriteJsonFile(dir.path() / kConfigFile, tree));
    }
    std::string ReadConfig() const { return testsupport::ScopedTempDir::Read(dir.path() / kConfigFile); }
    json File() const { return json::parse(ReadConfig()); }

    testsupport::ScopedTempDir dir{true};
};

json Group(const std::string& guid, const std::wstring& name, json macros) {
    json group = {{"GrpGuid", guid}, {"GrpName", TextToJsonUnits(name)}, {"bEncrypt", 0}};
    if (!macros.is_null())
        group["MacroInfo"] = std::move(macros);
    return group;
}

json Macro(const std::string& guid, const std::wstring& name) {
    json macro = MacroJson(guid, {});
    macro["MacroName"] = TextToJsonUnits(name);
    macro["BindKeys"] = 0;
    return macro;
}

// A file with members of its own at every level: the top, a group, a
// macro, its macData and its bindings.
json FileWithUnknownMembers() {
    json macro = Macro("M-1", L"Fire");
    macro["Note"] = {{"colour", "red"}, {"list", {1, 2, 3}}};
    macro["macData"]["Speed"] = 2.5;
    macro["BindKeys"] = 1;
    macro["BindKeysInfo"] = json::array(
        {{{"BindDeviceName", TextToJsonUnits(L"Pad")},
          {"BindKeysData", json::array({{{"Config", "MouseProfile1"}, {"KeyName", "Left"}}})}}});
    json group = Group("G-1", L"Games", {macro, Macro("M-2", L"Walk")});
    group["Icon"] = "star.png";
    return {{"MacroGrpInfo", {group, Group("G-2", L"Empty", json::array())}},
            {"Version", 3},
            {"Owner", {{"name", "x"}}}};
}

} // namespace

TEST_F(KeptMembers, AFileAsTheProgramWritesItComesBackByteForByte) {
    // Every group form the writer makes: macros with and without bindings,
    // an empty macro list, no macro list (a new group), plus members of the
    // file's own.
    json tree = FileWithUnknownMembers();
    tree["MacroGrpInfo"].push_back(Group("G-3", L"New", nullptr));
    WriteConfig(tree);
    const std::string written = ReadConfig();
    MacroStore store{testsupport::CurrentProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    ASSERT_TRUE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), written);
    EXPECT_EQ(store.ConfigTree(), tree);
}

TEST_F(KeptMembers, UnknownMembersAtEveryLevelSurviveEveryKindOfChange) {
    const json original = FileWithUnknownMembers();
    WriteConfig(original);
    MacroStore store{testsupport::CurrentProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    // The records hold no tree: only the members the program does not use.
    EXPECT_EQ(json::parse(store.m_MacroGroups[0].UnknownMembers), json({{"Icon", "star.png"}}));
    EXPECT_TRUE(store.m_MacroGroups[0].Macros[1].UnknownMembers.empty());

    // A rename, a step written into the macro, a new macro and a new group,
    // a deleted macro.
    ASSERT_TRUE(store.RenameGroup(L"", L"Renamed", 0));
    store.SelectMacro(0, 0);
    ASSERT_TRUE(store.InsertStep(0, 0, 0, {4, L"A", 1, 30}));
    ASSERT_TRUE(store.NewMacro(0, 1, L"Added"));
    ASSERT_TRUE(store.NewGroup(1, L"Third"));
    ASSERT_TRUE(store.DeleteMacro(0, 1));

    const json file = File();
    EXPECT_EQ(file["Version"], 3);
    EXPECT_EQ(file["Owner"], original["Owner"]);
    const json& group = file["MacroGrpInfo"][0];
    EXPECT_EQ(Str(JsonUnitsToText(group["GrpName"])), L"Renamed");
    EXPECT_EQ(group["Icon"], "star.png");
    ASSERT_EQ(group["MacroInfo"].size(), 2u);
    const json& macro = group["MacroInfo"][0];
    EXPECT_EQ(macro["Note"], original["MacroGrpInfo"][0]["MacroInfo"][0]["Note"]);
    EXPECT_EQ(macro["macData"]["Speed"], 2.5);
    EXPECT_EQ(macro["macData"]["num"], 1);
    EXPECT_EQ(macro["macData"]["macVal"][0], 4);
    EXPECT_EQ(macro["BindKeysInfo"], original["MacroGrpInfo"][0]["MacroInfo"][0]["BindKeysInfo"]);
    EXPECT_EQ(Str(JsonUnitsToText(group["MacroInfo"][1]["MacroName"])), L"Added");
    EXPECT_FALSE(group["MacroInfo"][1].contains("Note"));
    ASSERT_EQ(file["MacroGrpInfo"].size(), 3u);
    EXPECT_EQ(Str(JsonUnitsToText(file["MacroGrpInfo"][2]["GrpName"])), L"Third");
    EXPECT_FALSE(file["MacroGrpInfo"][2].contains("Icon"));

    // What is written reads back to the same records.
    MacroStore again{testsupport::CurrentProfile()};
    ASSERT_TRUE(again.LoadMacroConfig());
    EXPECT_EQ(again.m_MacroGroups, store.m_MacroGroups);
}

TEST_F(KeptMembers, GroupsAfterOneThatDoesNotReadAreWrittenBackAfterTheGroups) {
    json bad = Group("G-bad", L"Bad", {Macro("M-9", L"Broken")});
    bad["MacroInfo"][0]["macData"].erase("num");
    json tree = {{"MacroGrpInfo", {Group("G-0", L"Good", {Macro("M-0", L"One")}), bad,
                                   Group("G-2", L"After", nullptr)}}};
    WriteConfig(tree);
    MacroStore store{testsupport::CurrentProfile()};
    EXPECT_FALSE(store.LoadMacroConfig());
    ASSERT_EQ(store.m_MacroGroups.size(), 1u);

    // A new group lands among the groups that read, before the rest.
    ASSERT_TRUE(store.NewGroup(0, L"New"));
    ASSERT_TRUE(store.RenameGroup(L"", L"Better", 0));
    const json file = File();
    ASSERT_EQ(file["MacroGrpInfo"].size(), 4u);
    EXPECT_EQ(Str(JsonUnitsToText(file["MacroGrpInfo"][0]["GrpName"])), L"Better");
    EXPECT_EQ(Str(JsonUnitsToText(file["MacroGrpInfo"][1]["GrpName"])), L"New");
    EXPECT_EQ(file["MacroGrpInfo"][2], tree["MacroGrpInfo"][1]);
    EXPECT_EQ(file["MacroGrpInfo"][3], tree["MacroGrpInfo"][2]);
}

TEST_F(KeptMembers, WrenfoldKeepsTheProtectionMarkItDoesNotUse) {
    json tree = {{"MacroGrpInfo", {Group("G-0", L"Mine", {Macro("M-0", L"One")})}}};
    tree["MacroGrpInfo"][0]["bEncrypt"] = 1;
    WriteConfig(tree);
    MacroStore store{testsupport::WrenfoldProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    EXPECT_EQ(store.m_MacroGroups[0].bEncrypt, 0);
    ASSERT_TRUE(store.NewGroup(0, L"Second"));
    const json file = File();
    EXPECT_EQ(file["MacroGrpInfo"][0]["bEncrypt"], 1);
    EXPECT_FALSE(file["MacroGrpInfo"][1].contains("bEncrypt"));
}
