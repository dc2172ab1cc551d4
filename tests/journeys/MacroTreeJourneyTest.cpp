// The macro tree as a person uses it: renaming a group from its menu.
#include "journeys/JourneySupport.h"

#include <X11/keysym.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using journey::Journey;
using journey::Program;
using journey::UiControl;
using journey::UiTree;
using nlohmann::json;

constexpr const char* kConfig = "res/MacroDock/MacroData/macroConfig.json";

json CodeUnits(const std::string& text) {
    return json(std::vector<int>(text.begin(), text.end()));
}

// Rename opens an edit over the group with its whole name selected, and
// shows it so: typing replaces the name, a space included, and Enter keeps
// it. The selection used to be invisible, and the main window kept Enter and
// Space from every control, so a space could not be typed and Enter did
// nothing.
TEST_F(Journey, RenamingAGroupShowsItsNameSelectedAndEnterKeepsTheNameTyped) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const json before = json::parse(ProgramFile(kConfig));
    const journey::Memories memories = SavedMemories();
    ASSERT_TRUE(Click("btn_Mac"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("Office"); })) << "the group is not shown";
    std::optional<UiControl> group;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        if (const journey::UiWindow* main = t.Window(MainClass()))
            for (const UiControl& c : main->controls)
                if (c.visible && c.text == "Office" && c.cls.find("Edit") == std::string::npos)
                    group = c;
        return group.has_value();
    }));
    ASSERT_TRUE(ClickAt(group->rect.CentreX(), group->rect.CentreY(), 3));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Click("MenuWnd", "group_rename"));
    std::optional<UiControl> edit;
    ASSERT_TRUE(WaitFor([&] {
        edit = Control("EditGrpNodeAll");
        return edit && edit->enabled && edit->text == "Office";
    })) << "the rename edit did not open";
    Screenshot("journey-macro-rename.png");

    // The selection's ground behind the name, inside the edit's frame.
    int selected = 0;
    for (int y = edit->rect.top + 3; y < edit->rect.bottom - 3; y += 2)
        for (int x = edit->rect.left + 4; x < edit->rect.left + 40; x += 2)
            selected += PixelAt(x, y) == 0x0B5F86;
    EXPECT_GT(selected, 20) << "the name is not shown selected";

    ASSERT_TRUE(Type("my work"));
    ASSERT_TRUE(Key(XK_Return));
    json after;
    ASSERT_TRUE(WaitFor([&] {
        const auto doc = json::parse(ProgramFile(kConfig), nullptr, false);
        if (doc.is_discarded() || doc["MacroGrpInfo"][0]["GrpName"] == before["MacroGrpInfo"][0]["GrpName"])
            return false;
        after = doc;
        return true;
    })) << "the new name was not saved\nstderr:\n"
        << Stderr();
    EXPECT_EQ(after["MacroGrpInfo"][0]["GrpName"], CodeUnits("my work"));
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("my work") && !t.ShowsText("Office"); }));
    // Nothing else changed: the group's macros, the other groups, the devices.
    json expected = before;
    expected["MacroGrpInfo"][0]["GrpName"] = CodeUnits("my work");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(SavedMemories(), memories);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
