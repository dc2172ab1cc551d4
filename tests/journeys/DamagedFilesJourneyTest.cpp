// A settings file that cannot be read is kept aside whole and the user is
// told, in a box naming it; the next save writes a new file beside it. A
// macroConfig.json cut short used to show no group and no word, and the
// next "New group" wrote the new group alone over it.
#include "journeys/JourneyTestNames.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using nlohmann::json;

// The shipped file less its last two bytes.
std::string CutShort(const fs::path& relative) {
    std::string bytes = ReadText(fs::path(SOURCE_ROOT) / relative);
    bytes.resize(bytes.size() - 2);
    return bytes;
}

class DamagedMacroFileJourney : public Journey, public ::testing::WithParamInterface<Program> {};

TEST_P(DamagedMacroFileJourney, TheBoxNamesTheFileKeptAsideAndANewGroupLosesNothing) {
    const std::string damaged = CutShort(kMacroConfig);
    WriteProgramFile(kMacroConfig, damaged);
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const Memories memories = SavedMemories();
    const fs::path file = ProgramFolder() / kMacroConfig;
    // The box names the file as it lies in the program folder.
    EXPECT_EQ(MessageBoxText(),
              std::string(kMacroConfig) +
                  " could not be read, so it was kept aside, whole, as macroConfig.json.invalid.");
    Screenshot(GetParam() == Program::Brisling ? "journey-damaged-macros-brisling.png"
                                               : "journey-damaged-macros-wrenfold.png");
    EXPECT_EQ(ProgramFile(std::string(kMacroConfig) + ".invalid"), damaged);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));

    ASSERT_TRUE(Click("btn_Mac"));
    ASSERT_TRUE(WaitFor([&] { return Control("opt_Macro_AddMacGroup").has_value(); }));
    ASSERT_TRUE(Click("opt_Macro_AddMacGroup"));
    json saved;
    ASSERT_TRUE(WaitFor([&] {
        saved = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        return !saved.is_discarded() && saved.contains("MacroGrpInfo") && saved["MacroGrpInfo"].size() == 1 &&
               saved["MacroGrpInfo"][0].contains("MacroInfo");
    })) << "the new group was not saved\nstderr:\n"
        << Stderr();
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("New Group"); }));
    // The damaged file is still there, whole, and nobody was told twice.
    EXPECT_EQ(ProgramFile(std::string(kMacroConfig) + ".invalid"), damaged);
    EXPECT_FALSE(Tree().Shown("MsgWnd"));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(SavedMemories(), memories);
}

INSTANTIATE_TEST_SUITE_P(Programs, DamagedMacroFileJourney,
                         ::testing::Values(Program::Brisling, Program::Wrenfold), ProgramName);

// A mouse's MouseConfig.json cut short: chosen, the box names it; an Apply
// writes the mouse and a new settings file, and the damaged one stays aside.
TEST_F(Journey, ADamagedMouseSettingsFileIsKeptAsideAndTheApplyWritesANewOne) {
    const fs::path relative = "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";
    const std::string damaged = CutShort(relative);
    WriteProgramFile(relative, damaged);
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories before = SavedMemories();
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), "VX4")).empty(); }))
        << "no tile for the VX4";
    ASSERT_TRUE(Click(tile));
    EXPECT_EQ(MessageBoxText(),
              relative.string() +
                  " could not be read, so it was kept aside, whole, as MouseConfig.json.invalid.");
    Screenshot("journey-damaged-mouse-settings.png");
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const journey::UiWindow* main = t.Window("K317MainWnd");
        return !t.Shown("MsgWnd") && main && main->Find("btn_Mouse_Apply") &&
               main->Find("btn_Mouse_Apply")->enabled;
    })) << "the mouse page did not open";
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") && SavedMemory("DEMO-VX4").has_value();
    })) << "DEMO-VX4 never saved\nstderr:\n"
        << Stderr();
    EXPECT_TRUE(WaitFor([&] { return ReadJson(ProgramFolder() / relative).contains("mouseconfig"); }))
        << "no new settings file";
    EXPECT_EQ(ProgramFile(relative.string() + ".invalid"), damaged);
    ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
