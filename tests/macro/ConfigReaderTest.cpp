// macroConfig.json is read straight into the records when it has the form
// the programs write; every other text goes through the parsed tree. Either
// way the store ends up with the same groups, the same kept members and the
// same result as the tree reader gives, and a text that does not load
// leaves the groups loaded before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "macro/MacroConfigReader.h"
#include "macro/MacroText.h"
#include "platform/win/JsonParse.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::kConfigFile;
using nlohmann::json;

namespace {

// Builds a 12-step table. Each fourth step (s = 3, 7, 11) is a move in state kStateMoveLeftUp; the
// others alternate press (even s) and release (odd s) with key values 4 + (seed + s) % 26, which
// stay within 4..29. The JSON comes from MacroStore::WriteStepJson, so the step members have the
// program's own written form.
json Steps(int seed) {
    MacroStepTable table;
    table.rptType = 1;
    table.macRpt = 3;
    for (int s = 0; s < 12; ++s) {
        const auto i = static_cast<std::size_t>(s);
        table.macVal[i] = static_cast<std::uint8_t>(s % 4 == 3 ? kStepMove : 4 + (seed + s) % 26);
        table.macSta[i] = s % 4 == 3 ? kStateMoveLeftUp : s % 2 == 0 ? kStatePress : kStateRelease;
        table.extVal[i] = {static_cast<std::uint16_t>(s * 300), static_cast<std::uint16_t>(seed)};
        // Worked example: step 11 gets a delay of 10 + 11 * 1000 = 11010, and its first move value
        // (line above) is 11 * 300 = 3300. The records test checks both.
        table.macDly[i] = static_cast<std::uint16_t>(10 + s * 1000);
    }
    // The count matches the 12 filled steps, and numXY matches the three move steps.
    table.num = 12;
    table.numXY = 3;
    json data = json::object();
    MacroStore::WriteStepJson(table, data);
    return data;
}

// Writes the name as code units through TextToJsonUnits rather than as a JSON string, and sets
// BindKeys to 0 with no BindKeysInfo member.
json Macro(const std::string& guid, const std::wstring& name, int seed) {
    return {{"MacroGuid", guid}, {"MacroName", TextToJsonUnits(name)}, {"BindKeys", 0}, {"macData", Steps(seed)}};
}

// Two groups as the program writes them: names beyond ASCII, bindings, an
// empty macro list.
json File() {
    // This macro has BindKeys 1 and one device holding one key entry. The records test reads
    // "Left" back from that entry.
    json bound = Macro("M-2", L"Dash \u00e9\u4e2d", 2);
    bound["BindKeys"] = 1;
    bound["BindKeysInfo"] = json::array(
        {{{"BindDeviceName", TextToJsonUnits(L"Zel")},
          {"BindKeysData", json::array({{{"Config", "MouseProfile1"}, {"KeyName", "Left"}}})}}});
    // The first group has bEncrypt 1 and two macros. The second group's empty list is what the
    // records test expects to set ListsNoMacros.
    json first = {{"GrpGuid", "G-1"},
                  {"GrpName", TextToJsonUnits(L"Games")},
                  {"bEncrypt", 1},
                  {"MacroInfo", json::array({Macro("M-1", L"Fire", 1), bound})}};
    json second = {{"GrpGuid", "G-2"}, {"GrpName", TextToJsonUnits(L"Empty")}, {"bEncrypt", 0},
                   {"MacroInfo", json::array()}};
    return {{"MacroGrpInfo", json::array({first, second})}};
}

// An indent of 4 gives the indented text. An indent of -1 is nlohmann's compact dump on one line,
// which EditedOnOneLine uses.
std::string Edited(const std::function<void(json&)>& edit, int indent = 4) {
    json file = File();
    edit(file);
    return file.dump(indent);
}

std::string EditedOnOneLine(const std::function<void(json&)>& edit) {
    return Edited(edit, -1);
}

// Step arrays with runs of zeros of every length up to 17 between single
// digits and longer numbers.
json RunsOfZeros() {
    // The gap skipped before each entry is run % 18, so gaps grow 1..17 and then drop to 0 at run
    // 18. Trace: entries land at indices 1, 4 and 8, leaving zero runs of 1, 2 and 3. Every third
    // run writes 240 + run, a multi-digit number; the others write run % 10, a single digit that
    // may itself be 0.
    MacroStepTable table;
    std::size_t i = 0;
    for (int run = 1;; ++run) {
        i += static_cast<std::size_t>(run % 18);
        if (i >= kMacroMaxSteps)
            break;
        const auto value = static_cast<std::uint16_t>(run % 3 == 0 ? 240 + run : run % 10);
        table.macDly[i] = value;
        table.macVal[i] = static_cast<std::uint8_t>(value);
        table.macSta[i] = static_cast<std::uint8_t>(run % 10);
        table.extVal[i] = {static_cast<std::uint16_t>(run % 2 == 0 ? 0 : value),
                           static_cast<std::uint16_t>(run % 5)};
        ++i;
    }
    // The count is fixed at 200, whatever number of entries the loop wrote.
    table.num = 200;
    json data = json::object();
    MacroStore::WriteStepJson(table, data);
    return data;
}

// Returns a reference, so the case lambdas edit the file in place.
json& FirstMacro(json& file) {
    return file["MacroGrpInfo"][0]["MacroInfo"][0];
}

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // A pattern that is not found fails the test. Without this check, the case would quietly test
    // the unchanged written text.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Worked example: Nested(2) is "[[]]". The cases insert it as the value of "Deep" in the top-level
// object. The direct reader accepts 63 arrays and declines 64.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// When direct is false, ReadMacroConfigText must return false and leave both the groups and the
// rest as they were. The store's load then has to match the tree reader.
struct Case {
    const char* name;
    std::string text;
    bool direct; // read straight into the records
};

std::vector<Case> Cases() {
    // Cases built with Replaced on File().dump() look for compact patterns such as
    // "0],\"macRpt\"". Those patterns occur only in the one-line text, not in the indented
    // `written`.
    const std::string written = File().dump(4);
    return {
        {"written indented", written, true},
        {"written on one line", File().dump(), true},
        {"spaces of every kind", Replaced(File().dump(), "[", " \t\r\n[ \n") + "\n\t ", true},
        {"no groups", "{}", true},
        {"macros in every group",
         Edited([](json& f) {
             // G-3 has no name or bEncrypt, and G-4 has only a GUID. These texts are still read
             // directly, so those members are optional to the direct reader.
             f["MacroGrpInfo"][1]["MacroInfo"].push_back(Macro("M-3", L"Walk", 3));
             f["MacroGrpInfo"].push_back({{"GrpGuid", "G-3"}, {"MacroInfo", {Macro("M-4", L"Run", 4)}}});
             f["MacroGrpInfo"].push_back({{"GrpGuid", "G-4"}});
         }),
         true},
        {"members of its own at every level",
         Edited([](json& f) {
             // Unknown members are added at the top, group, macro and step-table levels. The
             // direct reader accepts them, and the store comparison checks that it keeps them as
             // the tree reader does.
             f["Version"] = 3.5;
             f["MacroGrpInfo"][0]["Icon"] = "star \u00e9";
             FirstMacro(f)["Note"] = {{"list", {1, -2, "x"}}, {"on", true}};
             FirstMacro(f)["macData"]["Speed"] = nullptr;
         }),
         true},
        {"a member of its own given twice (the last counts)",
         Replaced(written, "\"MacroGrpInfo\"", "\"Tag\": 1, \"Tag\": [2], \"MacroGrpInfo\""), true},
        {"a member of its own nested to the limit", Replaced(written, "{", "{\"Deep\": " + Nested(63) + ","),
         true},
        {"a member of its own nested past the limit",
         Replaced(written, "{", "{\"Deep\": " + Nested(64) + ","), false},
        {"step entries past the table", Edited([](json& f) { FirstMacro(f)["macData"]["macDly"].push_back(7); }),
         true},
        {"runs of zeros on one line",
         EditedOnOneLine([](json& f) { FirstMacro(f)["macData"] = RunsOfZeros(); }), true},
        {"runs of zeros indented", Edited([](json& f) { FirstMacro(f)["macData"] = RunsOfZeros(); }), true},
        {"runs of zeros past the table on one line",
         EditedOnOneLine([](json& f) {
             // Appends 17 zeros to macSta and 17 [0,0] pairs to extVal beyond the table, so the
             // one-line text holds long zero runs past the last step.
             for (int i = 0; i < 17; ++i) {
                 FirstMacro(f)["macData"]["macSta"].push_back(0);
                 FirstMacro(f)["macData"]["extVal"].push_back({0, 0});
             }
         }),
         true},
        {"a name with a run of zero units on one line",
         EditedOnOneLine([](json& f) { FirstMacro(f)["MacroName"] = {70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 71}; }),
         true},
        {"a number of 19 digits", Replaced(written, "\"BindKeys\": 0", "\"BindKeys\": 9999999999999999999"),
         true},
        {"a name ending at a 0 unit", Edited([](json& f) { FirstMacro(f)["MacroName"] = {70, 0, 71}; }), true},
        {"a known member given twice", Replaced(written, "\"GrpGuid\"", "\"GrpGuid\": \"G-0\", \"GrpGuid\""),
         false},
        {"a number of 20 digits", Replaced(written, "\"BindKeys\": 0", "\"BindKeys\": 18446744073709551616"),
         false},
        {"a fraction", Edited([](json& f) { FirstMacro(f)["macData"]["num"] = 3.7; }), false},
        {"an exponent", Replaced(written, "\"rptType\": 1", "\"rptType\": 1e0"), false},
        {"a negative number", Edited([](json& f) { FirstMacro(f)["BindKeys"] = -1; }), false},
        {"a boolean", Edited([](json& f) { FirstMacro(f)["macData"]["YStep"] = true; }), false},
        {"a boolean code unit", Edited([](json& f) { FirstMacro(f)["MacroName"] = {70, true}; }), false},
        {"an escaped GUID", Replaced(written, "\"G-1\"", "\"G-\\u0031\""), false},
        {"a GUID beyond ASCII", Replaced(written, "\"G-1\"", "\"G-\xc3\xa9\""), false},
        {"a GUID that is no text", Edited([](json& f) { f["MacroGrpInfo"][0]["GrpGuid"] = 1; }), false},
        {"a short step array", Edited([](json& f) { FirstMacro(f)["macData"]["macSta"].erase(0); }), false},
        {"a step entry past the table that is no number",
         Edited([](json& f) { FirstMacro(f)["macData"]["macVal"].push_back("x"); }), false},
        {"a step entry that is no number", Edited([](json& f) { FirstMacro(f)["macData"]["macVal"][5] = "x"; }),
         false},
        {"a move of three values", Edited([](json& f) { FirstMacro(f)["macData"]["extVal"][0].push_back(9); }),
         false},
        {"a move of one value", Edited([](json& f) { FirstMacro(f)["macData"]["extVal"][0].erase(1); }), false},
        {"a missing count", Edited([](json& f) { FirstMacro(f)["macData"].erase("numLed"); }), false},
        {"a missing step table", Edited([](json& f) { FirstMacro(f).erase("macData"); }), false},
        {"a missing group GUID", Edited([](json& f) { f["MacroGrpInfo"][1].erase("GrpGuid"); }), false},
        {"a macro list that is an object",
         Edited([](json& f) { f["MacroGrpInfo"][1]["MacroInfo"] = json::object(); }), false},
        {"a group list that is no list", Edited([](json& f) { f["MacroGrpInfo"] = 5; }), false},
        {"a top level that is a list", "[" + written + "]", false},
        {"a byte order mark", "\xef\xbb\xbf" + written, false},
        {"a leading zero", Replaced(written, "\"BindKeys\": 0", "\"BindKeys\": 01"), false},
        {"a comment", "/* kept */" + written, false},
        {"a text cut short", written.substr(0, written.size() / 2), false},
        {"text after the end", written + "x", false},
        {"two documents", written + written, false},
        {"an unterminated text of its own", Replaced(written, "{", "{\"Open\": \"abc"), false},
        {"an empty file", "", false},
        {"a comma closing a run of zeros", Replaced(File().dump(), "0],\"macRpt\"", "0,],\"macRpt\""), false},
        {"a leading zero after a run of zeros",
         Replaced(File().dump(), "0,0,0,0,0,0,0,0,0]", "0,0,0,0,0,0,0,0,00]"), false},
        {"a move of one value after a run of zeros", Replaced(File().dump(), "[0,0],[0,0]]", "[0,0],[0]]"),
         false},
        {"a step entry that is no number amid zeros on one line",
         EditedOnOneLine([](json& f) { FirstMacro(f)["macData"]["macVal"][100] = "x"; }), false},
        {"a run of zeros cut short", File().dump().substr(0, File().dump().find("0,0,0,0,0,0,0,0,0,0") + 7),
         false},
    };
}

// Holds what a load should leave behind: its result, the groups and the rest.
struct Outcome {
    bool loaded = false;
    std::vector<MacroGroup> groups;
    MacroConfigRest rest;
};

// Represents what the store held before a load. Any text that does not load must leave this group,
// and the "{\"earlier\":1}" rest, in place.
MacroGroup Earlier() {
    MacroGroup group;
    group.GrpGuid = L"EARLIER";
    group.Macros.emplace_back().MacroGuid = L"E-1";
    return group;
}

// What the tree reader makes of the text, from a store that held Earlier().
Outcome ThroughTheTree(const std::string& text, const EditionProfile& profile) {
    // When the text does not parse, the expected outcome keeps the earlier group and rest, with
    // loaded left false.
    Outcome outcome;
    const auto tree = win::ParseJsonText(text);
    if (!tree) {
        outcome.groups = {Earlier()};
        outcome.rest.unknownMembers = "{\"earlier\":1}";
        return outcome;
    }
    // The groups start empty here, so a parsed text is compared against a read from nothing rather
    // than a read on top of Earlier().
    outcome.loaded = ReadMacroGroups(*tree, outcome.groups, profile, &outcome.rest);
    return outcome;
}

// The parameter picks the edition profile, Wrenfold for true and Brisling for false, so every case
// runs under both.
class ConfigReader : public ::testing::TestWithParam<bool> {
protected:
    const EditionProfile& Profile() const {
        return GetParam() ? testsupport::WrenfoldProfile() : testsupport::BrislingProfile();
    }
    // Checks each case twice: first the direct reader on its own, then the store's load from the
    // file compared with the tree reader.
    void Check(const Case& c) {
        SCOPED_TRACE(c.name);
        std::vector<MacroGroup> direct = {Earlier()};
        MacroConfigRest directRest{"{\"earlier\":1}", ""};
        EXPECT_EQ(ReadMacroConfigText(c.text, direct, directRest, Profile()), c.direct);
        if (!c.direct) {
            // Nothing changed: the tree reader reads it.
            EXPECT_EQ(direct, std::vector<MacroGroup>{Earlier()});
            EXPECT_EQ(directRest, (MacroConfigRest{"{\"earlier\":1}", ""}));
        }

        // Overwrites the same file in the fixture's folder for every case. The store is seeded
        // with Earlier() so that a failed load can be seen leaving it untouched.
        dir.Write(kConfigFile, c.text);
        MacroStore store{Profile()};
        store.m_MacroGroups = {Earlier()};
        store.m_ConfigRest.unknownMembers = "{\"earlier\":1}";
        const bool loaded = store.LoadMacroConfig();
        const Outcome expected = ThroughTheTree(c.text, Profile());
        EXPECT_EQ(loaded, expected.loaded);
        EXPECT_EQ(store.m_MacroGroups, expected.groups);
        EXPECT_EQ(store.m_ConfigRest, expected.rest);
    }

    // One folder serves all the cases of a test, because each Check writes the file anew.
    testsupport::ScopedTempDir dir{true};
};

} // namespace

// Runs all the cases in one test; SCOPED_TRACE inside Check names any case that fails.
TEST_P(ConfigReader, EveryTextLoadsAsTheTreeReaderReadsIt) {
    for (const Case& c : Cases())
        Check(c);
}

// Names the two instances after their editions instead of by parameter index.
INSTANTIATE_TEST_SUITE_P(Editions, ConfigReader, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("Wrenfold") : std::string("Brisling");
});

TEST(ConfigReaderRecords, TheWrittenFileGivesItsRecords) {
    // The direct reader's records hold what the file says, not only what
    // the tree reader says (which the table above compares them with).
    std::vector<MacroGroup> groups;
    MacroConfigRest rest;
    ASSERT_TRUE(ReadMacroConfigText(File().dump(4), groups, rest, testsupport::CurrentProfile()));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(macrotest::Str(groups[0].GrpName), L"Games");
    EXPECT_EQ(groups[0].bEncrypt, 1);
    ASSERT_EQ(groups[0].Macros.size(), 2u);
    const MacroInfo& dash = groups[0].Macros[1];
    EXPECT_EQ(macrotest::Str(dash.MacroName), L"Dash \u00e9\u4e2d");
    EXPECT_EQ(macrotest::Str(dash.MacroGuid), L"M-2");
    EXPECT_EQ(dash.BindKeys, 1);
    ASSERT_EQ(dash.BindKeysInfo.size(), 1u);
    // The key name is the second member of the first pair in the first device's binding list.
    EXPECT_EQ(macrotest::Str(dash.BindKeysInfo.begin()->second.at(0).second), L"Left");
    EXPECT_EQ(dash.MacData.num, 12);
    EXPECT_EQ(dash.MacData.numXY, 3);
    // Step 3 is a move, as Steps makes every fourth step. The other expected values are the worked
    // numbers from Steps.
    EXPECT_EQ(dash.MacData.macVal[3], kStepMove);
    EXPECT_EQ(dash.MacData.extVal[11][0], 3300);
    EXPECT_EQ(dash.MacData.macDly[11], 11010);
    EXPECT_TRUE(groups[1].Macros.empty());
    // An empty MacroInfo list still sets ListsNoMacros, so the group records that it had a list.
    EXPECT_TRUE(groups[1].ListsNoMacros);
    // The written form has no unknown members and no unread groups.
    EXPECT_TRUE(rest.unknownMembers.empty());
    EXPECT_TRUE(rest.unreadGroups.empty());
}

TEST(ConfigReaderRecords, AGroupTakesItsNextMacrosWithoutMovingThoseItHolds) {
    // Groups of several sizes in one file: the first one's list is made for
    // every macro of the file, and each list ends up about its own size.
    const std::vector<std::size_t> sizes = {1, 1000, 0, 40};
    json groupsJson = json::array();
    int seed = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        json macros = json::array();
        for (std::size_t m = 0; m < sizes[g]; ++m, ++seed)
            macros.push_back(Macro("M-" + std::to_string(seed), L"Macro", seed));
        groupsJson.push_back({{"GrpGuid", "G-" + std::to_string(g)},
                              {"GrpName", TextToJsonUnits(L"Group")},
                              {"bEncrypt", 0},
                              {"MacroInfo", macros}});
    }
    std::vector<MacroGroup> groups;
    MacroConfigRest rest;
    // The compact dump takes the direct path; "written on one line" is one of the direct cases.
    ASSERT_TRUE(ReadMacroConfigText(json{{"MacroGrpInfo", groupsJson}}.dump(), groups, rest,
                                    testsupport::CurrentProfile()));
    ASSERT_EQ(groups.size(), sizes.size());
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        SCOPED_TRACE(sizes[g]);
        std::vector<MacroInfo>& macros = groups[g].Macros;
        ASSERT_EQ(macros.size(), sizes[g]);
        // Even the first group, whose list was sized for every macro in the file, must end no
        // larger than 2 * size + 32. For example, 1 macro allows 34, and 40 macros allow 112.
        EXPECT_LE(macros.capacity(), 2 * sizes[g] + 32);
        // The user adds a few macros, each after the first as the page does.
        const MacroInfo* held = macros.data();
        for (int added = 0; added < 8; ++added)
            macros.insert(macros.begin() + (macros.empty() ? 0 : 1), MacroInfo{});
        // An empty group is skipped, since its data pointer has no macro to keep in place.
        if (sizes[g] > 0) {
            EXPECT_EQ(macros.data(), held) << "every macro of the group was moved to a new list";
        }
    }
}
