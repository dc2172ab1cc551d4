// A large macro group as a person keeps one: a new macro in a group of
// hundreds is saved with every macro it had (the file used to be refused as
// too large once indented, and the new macro was lost without a word), and
// is shown where it was added.
#include "journeys/JourneyTestNames.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

// The shipped macro file with its first group holding `count` copies of its
// first macro, each with its own GUID and name.
std::string GroupOf(int count) {
    std::ifstream in(std::filesystem::path(SOURCE_ROOT) / kMacroConfig, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json config = json::parse(text.str());
    json& group = config["MacroGrpInfo"][0];
    const json first = group["MacroInfo"][0];
    group["MacroInfo"] = json::array();
    for (int i = 0; i < count; ++i) {
        json macro = first;
        char guid[40];
        std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012d", i);
        macro["MacroGuid"] = guid;
        const std::string name = "Macro " + std::to_string(i + 1);
        macro["MacroName"] = json(std::vector<int>(name.begin(), name.end()));
        group["MacroInfo"].push_back(macro);
    }
    return config.dump();
}

TEST_F(Journey, ANewMacroInAGroupOfHundredsIsSavedWithAllTheOthers) {
    constexpr int kMacros = 400;
    WriteProgramFile(kMacroConfig, GroupOf(kMacros));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const json before = json::parse(ProgramFile(kMacroConfig));
    ASSERT_TRUE(Click("btn_Mac"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("Office"); })) << "the group is not shown";
    ASSERT_TRUE(WaitFor([&] { return Control("opt_Macro_AddNewMac").has_value(); }));
    ASSERT_TRUE(Click("opt_Macro_AddNewMac"));
    json after;
    ASSERT_TRUE(WaitFor([&] {
        const auto doc = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        if (doc.is_discarded() || doc["MacroGrpInfo"][0]["MacroInfo"].size() != kMacros + 1)
            return false;
        after = doc;
        return true;
    })) << "the new macro was not saved\nstderr:\n"
        << Stderr();
    // The new macro is the one selected, and shown: the tree scrolled to it
    // (it used to stay below the tree's end).
    EXPECT_TRUE(WaitFor([](const UiTree& t) {
        const journey::UiWindow* main = t.Window("K317MainWnd");
        const journey::UiControl* tree = main ? main->Find("tre_Macro_GroupDisplay") : nullptr;
        if (!tree)
            return false;
        for (const journey::UiControl& c : main->controls)
            if (c.visible && c.text == "New Macro" && c.cls.find("Edit") == std::string::npos)
                return c.rect.top >= tree->rect.top && c.rect.bottom <= tree->rect.bottom;
        return false;
    })) << "the new macro is not scrolled into view";
    Screenshot("journey-new-macro-in-a-long-group.png");
    // Every macro it had, unchanged and in order; the other groups as they were.
    for (int i = 0; i < kMacros; ++i)
        ASSERT_EQ(after["MacroGrpInfo"][0]["MacroInfo"][i], before["MacroGrpInfo"][0]["MacroInfo"][i]) << i;
    for (std::size_t g = 1; g < before["MacroGrpInfo"].size(); ++g)
        EXPECT_EQ(after["MacroGrpInfo"][g], before["MacroGrpInfo"][g]) << g;
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
