// A mouse that refuses every write: Brisling says so instead of reporting
// success, the device keeps what it had, and the other mouse stays as it
// was.
#include "journeys/JourneySupport.h"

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
    ASSERT_TRUE(Click("btn_Mouse_Apply"));

    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* box = t.Window("MsgWnd");
        return box && box->Find("MessageText");
    })) << "no message after the refused apply";
    EXPECT_EQ(Control("MsgWnd", "MessageText")->text, "The settings could not be written to the device.");
    Screenshot("journey-brisling-refused.png");
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd") && !t.Shown("popApplyProgress"); }));

    EXPECT_FALSE(SavedMemory("DEMO-VX4")) << "the refusing mouse saved";
    ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
