// A mouse that refuses every write: Brisling says so instead of reporting
// success, the device keeps what it had, and the other mouse stays as it
// was.
#include "journeys/JourneyTestNames.h"

namespace {

using namespace journey;

TEST_F(Journey, BrislingSaysWhenTheMouseRefusesTheSettings) {
    UseDevices(R"({"devices": [
        {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "DEMO-VX4",
         "refuseWrites": true},
        {"pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse", "generation": 0, "serial": "DEMO-VX0"}]})");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories before = SavedMemories();
    ASSERT_TRUE(WaitFor([&] {
        const auto tile = Control("btn_display0");
        return tile && tile->tooltip.find("VX4") != std::string::npos;
    }));
    ASSERT_TRUE(Click("btn_display0"));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_Mouse_Apply").has_value(); }));
    // An edit the refused apply must not lose.
    ASSERT_TRUE(Click("opt_mouse_adv"));
    ASSERT_TRUE(WaitFor([&] { return Control("opt_MouseAdv_Rate1").has_value(); }));
    ASSERT_TRUE(Click("opt_MouseAdv_Rate1"));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));

    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* box = t.Window("MsgWnd");
        return box && box->Find("MessageText");
    })) << "no message after the refused apply";
    EXPECT_EQ(
        Control("MsgWnd", "MessageText")->text,
        "Zel VX4 refused the settings or was disconnected while they were written. Nothing was saved on "
        "it; your changes stay on the page.");
    // The progress window is gone by the time the box asks.
    EXPECT_FALSE(Tree().Shown("popApplyProgress"));
    Screenshot("journey-brisling-refused.png");
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd") && !t.Shown("popApplyProgress"); }));

    EXPECT_FALSE(SavedMemory("DEMO-VX4")) << "the refusing mouse saved";
    const auto rate = Control("opt_MouseAdv_Rate1");
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->selected, std::optional<bool>(true)) << "the page lost its edit";
    ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The system asks the program to end while the apply's failure box waits
// for an answer: the box goes and the program ends in order.
TEST_F(Journey, BrislingEndsWhenAskedWhileTheApplysBoxIsOpen) {
    UseDevices(R"({"devices": [
        {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "DEMO-VX4",
         "refuseWrites": true}]})");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_Mouse_Apply").has_value(); }));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* box = t.Window("MsgWnd");
        return box && box->Find("MessageText");
    })) << "no message after the refused apply";
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_FALSE(SavedMemory("DEMO-VX4")) << "the refusing mouse saved";
}

} // namespace
