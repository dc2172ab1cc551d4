// Relative paths a person gives a program keep meaning the folder the
// program was started in: the program folder (made there by the first start
// from its bare name), the devices file and the state folder named relative
// to it are found there, a device's saved memory lands there, and the
// program's own files (settings, log) land in its program folder, never in
// the start folder.
#include "journeys/JourneyTestNames.h"

#include <filesystem>
#include <string>

namespace {

class StartFolderJourney : public Journey, public ::testing::WithParamInterface<Program> {};

TEST_P(StartFolderJourney, JourneyRelativePathsMeanTheFolderTheProgramWasStartedIn) {
    const Program program = GetParam();
    // The journey's folder holds the program folder ("program"), the state
    // folder ("state") and the devices file: started there, the relative
    // names reach exactly these.
    SetStartFolder(Root());
    // Not made yet: the first start makes it from its bare name.
    fs::remove(ProgramFolder());
    SetEnv(program == Program::Brisling ? "BRISLING_PROGRAM_FOLDER" : "WRENFOLD_PROGRAM_FOLDER",
           ProgramFolder().filename().string());
    SetEnv("HID_SIM_DEVICES", DevicesFile().filename().string());
    SetEnv("HID_SIM_STATE", StateFolder().filename().string());
    ASSERT_NO_FATAL_FAILURE(Start(program));
    const Memories before = SavedMemories();

    // The devices file was read: the VX4 has its tile, and its page applies.
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), "VX4")).empty(); }))
        << "no tile for the VX4\nstderr:\n"
        << Stderr();
    ASSERT_TRUE(Click(tile));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        const UiControl* apply = main ? main->Find("btn_Mouse_Apply") : nullptr;
        return apply && apply->enabled;
    })) << "the mouse page did not open";
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !t.Shown("popApplyProgress") && SavedMemory(kMouse); }))
        << "the VX4 never saved into " << StateFolder() << "\nstderr:\n"
        << Stderr();
    ExpectOnlyChanged(before, SavedMemories(), kMouse);
    Screenshot(std::string("start-folder-") + (program == Program::Brisling ? "brisling" : "wrenfold") +
               ".png");
    EXPECT_EQ(Stop(), 0) << Stderr();

    // The state and the program's own files each in their folder, nothing
    // of one in the other, nothing of the program's in the start folder.
    EXPECT_TRUE(fs::is_regular_file(StateFolder() / (std::string(kMouse) + ".state")));
    EXPECT_FALSE(fs::exists(ProgramFolder() / StateFolder().filename()));
    EXPECT_TRUE(fs::is_regular_file(ProgramFolder() / "res/Set.ini"));
    EXPECT_TRUE(fs::is_regular_file(ProgramFolder() / "TestLog.txt"));
    for (const char* own : {"res", "TestLog.txt", "Version"})
        EXPECT_FALSE(fs::exists(Root() / own)) << own << " was made in the start folder";
}

INSTANTIATE_TEST_SUITE_P(Programs, StartFolderJourney,
                         ::testing::Values(Program::Brisling, Program::Wrenfold), ProgramName);

} // namespace
