// Wrenfold's console (the shared lighting) as a person first sees it: the
// device row shows each kind of device of the demo line, each picture a
// layer of the whole row.
#include "journeys/JourneyTestNames.h"

namespace {

TEST_F(Journey, WrenfoldsConsoleLaysEachKindsPictureOnTheDeviceRow) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        return main && main->Find("btn_PublicLed_DevShow") && main->Find("showDev");
    })) << "no device row on the console";
    const UiTree tree = Tree();
    const UiWindow* main = tree.Window(MainClass());
    const UiControl* row = main->Find("btn_PublicLed_DevShow");
    ASSERT_FALSE(row->rect.Empty());
    int pictures = 0;
    for (const UiControl& c : main->controls) {
        if (c.name != "showDev" || !c.visible)
            continue;
        ++pictures;
        EXPECT_EQ(c.rect.left, row->rect.left) << c.tooltip;
        EXPECT_EQ(c.rect.top, row->rect.top) << c.tooltip;
        EXPECT_EQ(c.rect.right, row->rect.right) << c.tooltip;
        EXPECT_EQ(c.rect.bottom, row->rect.bottom) << c.tooltip;
    }
    EXPECT_EQ(pictures, 3); // mouse, keyboard and pad
    Screenshot("console-device-row.png");
    EXPECT_EQ(Stop(), 0);
}

} // namespace
