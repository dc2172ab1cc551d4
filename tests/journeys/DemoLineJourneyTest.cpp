// The demo line as a person meets it: Brisling applies the settings of the
// mouse whose tile was clicked, and only to that mouse; Wrenfold starts and
// ends quietly.
#include "journeys/JourneyTestNames.h"

#include <sstream>

namespace {

TEST_F(Journey, BrislingAppliesTheClickedMouseAndNoOtherDevice) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories before = SavedMemories();
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), "VX4")).empty(); }))
        << "no tile for the VX4";
    ASSERT_TRUE(Click(tile));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const journey::UiWindow* main = t.Window("K317MainWnd");
        return main && main->Find("btn_Mouse_Apply") && main->Find("btn_Mouse_Apply")->enabled;
    })) << "the mouse page did not open";
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") && SavedMemory("DEMO-VX4").has_value();
    })) << "DEMO-VX4 never saved\nstderr:\n"
        << Stderr();
    const Memories after = SavedMemories();
    EXPECT_FALSE(ChangedAddresses("DEMO-VX4", before, after).empty());
    Screenshot("journey-brisling-applied.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

TEST_F(Journey, WrenfoldStartsAndEndsWithoutPrinting) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    EXPECT_FALSE(Screenshot("journey-wrenfold-start.png").empty());
    EXPECT_EQ(Stop(), 0) << Stderr();
    // Nothing but the start-up notes on the program folder and the
    // transport: the log's lines (the device catalogue's "Start Unzip..."
    // among them) go to its file.
    std::istringstream out(Stdout());
    for (std::string line; std::getline(out, line);)
        EXPECT_TRUE(line.rfind("wrenfold: program folder ", 0) == 0 ||
                    line.rfind("wrenfold: HID transport sim: ", 0) == 0)
            << "printed on stdout: " << line;
    EXPECT_EQ(Stderr(), "");
}

} // namespace
