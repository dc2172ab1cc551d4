#include <gtest/gtest.h>

#include <filesystem>

#include "MacroTestSupport.h"
#include "macro/MacroConfigReader.h"
#include "macro/MacroText.h"
#include "support/ScopedTempDir.h"

using macrotest::MacroJson;
using macrotest::Str;
using nlohmann::json;

namespace {

class DockLists : public ::testing::Test {
protected:
    DuiLib::CDuiString PathOf(const char* name) const {
        return DuiLib::CDuiString(std::wstring(L"./") + std::wstring(name, name + std::strlen(name)));
    }
    testsupport::ScopedTempDir dir{true};
};

MacroInfo Macro(const wchar_t* guid, const std::wstring& name, std::uint16_t num) {
    MacroInfo macro;
    macro.MacroGuid = guid;
    macro.MacroName = name;
    macro.MacData.num = num;
    macro.MacData.macVal[0] = 4;
    macro.BindKeys = 5; // not part of these files
    return macro;
}

} // namespace

TEST_F(DockLists, ListSavesAndLoads) {
    const std::vector<MacroInfo> macros = {Macro(L"A-1", L"Copy", 1),
                                           Macro(L"A-2", std::wstring(L"Gun ") + wchar_t(0x1F52B), 2)};
    ASSERT_TRUE(MacroStore::SaveMacroListJson(macros, PathOf("PUBG.json")));
    const std::string text = testsupport::ScopedTempDir::Read(dir.path() / "PUBG.json");
    EXPECT_EQ(text.back(), '\n');
    const json file = json::parse(text);
    EXPECT_FALSE(file["MacroInfo"][0].contains("BindKeys"));

    const std::vector<MacroInfo> loaded = MacroStore::LoadMacroListJson(PathOf("PUBG.json"));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(Str(loaded[1].MacroName), Str(macros[1].MacroName));
    EXPECT_EQ(Str(loaded[1].MacroGuid), L"A-2");
    EXPECT_EQ(loaded[1].MacData.num, 2);
    EXPECT_EQ(loaded[1].BindKeys, 0);
    EXPECT_EQ(MacroStore::LoadMacroListJson(L".\\PUBG.json").size(), 2u); // Windows-style separator
}

TEST_F(DockLists, ListEdgeCases) {
    EXPECT_TRUE(MacroStore::LoadMacroListJson(PathOf("missing.json")).empty());
    dir.Write("none.json", R"({"Other": []})");
    EXPECT_TRUE(MacroStore::LoadMacroListJson(PathOf("none.json")).empty());
    // A bad entry makes the file one that cannot be read whole: it is kept
    // aside as it was, and with nothing shipped under its name the list is
    // empty rather than cut at the bad entry.
    json bad = MacroJson("B", {66});
    bad["MacroName"] = json::array({66, "x"});
    const std::string badText =
        json{{"MacroInfo", {MacroJson("A", {65}), bad, MacroJson("C", {67})}}}.dump();
    dir.Write("bad.json", badText);
    EXPECT_TRUE(MacroStore::LoadMacroListJson(PathOf("bad.json")).empty());
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "bad.json.invalid"), badText);

    ASSERT_TRUE(MacroStore::SaveMacroListJson({}, PathOf("empty.json")));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "empty.json"), "null\n");
    ASSERT_TRUE(MacroStore::SaveComboMacros(PathOf("combo.json"), {}));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "combo.json"), "null\n");
}

// Files other people send: nested too deeply or with numbers beyond every
// field are refused with a reason; a save that fails names its file.
TEST_F(DockLists, HostileFilesAreRefusedAndFailedSavesNameTheirFile) {
    json farOut = MacroJson("F", {70});
    farOut["macData"]["macDly"][3] = 1e300;
    const std::pair<std::string, const char*> files[] = {
        {R"({"MacroInfo": [], "x": )" + std::string(20000, '[') + std::string(20000, ']') + "}",
         "nested deeper than 64 levels"},
        {json{{"MacroInfo", {farOut}}}.dump(), "number out of range"},
    };
    for (const auto& [text, reason] : files) {
        dir.Write("PUBG.json", text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(MacroStore::LoadMacroListJson(PathOf("PUBG.json")).empty());
        EXPECT_TRUE(MacroStore::LoadComboMacros(PathOf("PUBG.json")).empty());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(reason), std::string::npos) << err;
    }

    testing::internal::CaptureStderr();
    EXPECT_FALSE(MacroStore::SaveMacroListJson({Macro(L"A-1", L"Copy", 1)}, PathOf("no/PUBG.json")));
    EXPECT_FALSE(MacroStore::SaveComboMacros(PathOf("no/ComboMac.json"), {{1, {{2, Macro(L"A", L"B", 1)}}}}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to write ./no/PUBG.json: "), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to write ./no/ComboMac.json: "), std::string::npos) << err;
    EXPECT_EQ(err.find("DpiColor"), std::string::npos) << err;
}

TEST_F(DockLists, CombinationsRoundTrip) {
    ComboMacroMap combos;
    combos[2][10] = Macro(L"C-1", L"Ctrl+C", 4);
    combos[2][3] = Macro(L"C-2", L"Ctrl+V", 4);
    combos[-1][0] = Macro(L"C-3", L"Alt+Tab", 4);
    ASSERT_TRUE(MacroStore::SaveComboMacros(PathOf("ComboMac.json"), combos));
    const json file = json::parse(testsupport::ScopedTempDir::Read(dir.path() / "ComboMac.json"));
    EXPECT_TRUE(file.contains("-1"));
    EXPECT_TRUE(file["2"].contains("10"));

    const ComboMacroMap loaded = MacroStore::LoadComboMacros(PathOf("ComboMac.json"));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(Str(loaded.at(2).at(10).MacroName), L"Ctrl+C");
    EXPECT_EQ(Str(loaded.at(2).at(3).MacroGuid), L"C-2");
    EXPECT_EQ(Str(loaded.at(-1).at(0).MacroName), L"Alt+Tab");
}

TEST_F(DockLists, CombinationEdgeCases) {
    dir.Write("a.json", json{{"0", {{"3", MacroJson("A", {65})}}}, {"1", json::object()}}.dump());
    const ComboMacroMap two = MacroStore::LoadComboMacros(PathOf("a.json"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two.at(0).size(), 1u);
    EXPECT_TRUE(two.at(1).empty());

    // A member name that is no key number, or one beyond every int, makes
    // the file one that cannot be read whole: it is kept aside as it was,
    // and with nothing shipped under its name nothing is bound. Such a name
    // is never wrapped into some other key's number.
    const std::pair<const char*, json> unreadable[] = {
        {"b.json",
         json{{"1", {{"0", MacroJson("A", {65})}}}, {"x", {{"0", MacroJson("B", {66})}}}, {"y", json::object()}}},
        {"c.json", json{{"1", {{"0", MacroJson("A", {65})}, {"4294967297", MacroJson("C", {67})}}},
                        {"99999999999", {{"0", MacroJson("B", {66})}}}}},
    };
    for (const auto& [name, content] : unreadable) {
        SCOPED_TRACE(name);
        dir.Write(name, content.dump());
        EXPECT_TRUE(MacroStore::LoadComboMacros(PathOf(name)).empty());
        EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / (std::string(name) + ".invalid")), content.dump());
    }

    EXPECT_TRUE(MacroStore::LoadComboMacros(PathOf("missing.json")).empty());
}

// The preset lists the programs ship are read at every start straight into
// the records; what that gives is what the parsed tree gives.
TEST(DockListPresets, TheShippedListsReadStraightAsTheTreeReadsThem) {
    for (const char* name : {"ShortCutMac.json", "CustomMac.json", "PUBG.json"}) {
        const std::filesystem::path file = std::filesystem::path(SOURCE_ROOT) / "res/MouseDock" / name;
        const std::string text = testsupport::ScopedTempDir::Read(file);
        std::vector<MacroInfo> direct;
        ASSERT_TRUE(ReadMacroListText(text, direct)) << name;

        std::vector<MacroInfo> tree;
        const json parsed = json::parse(text);
        for (const json& object : parsed.at("MacroInfo")) {
            MacroInfo& macro = tree.emplace_back();
            macro.MacroGuid = FromNarrow(object.at("MacroGuid").get<std::string>());
            if (object.contains("MacroName"))
                macro.MacroName = JsonUnitsToText(object.at("MacroName"));
            MacroStore::ReadStepJson(object.at("macData"), macro.MacData);
        }
        EXPECT_GT(direct.size(), 0u) << name;
        EXPECT_TRUE(direct == tree) << name;
    }
}
