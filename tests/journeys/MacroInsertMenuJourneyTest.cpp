// The macro page's insert menu as each program offers it. Brisling's adds
// a key, a mouse button, a move or a delay; Wrenfold's has no delay item (a
// delay is set on every step in its step popup). Wrenfold's menu used to
// show the delay item, and a click on it did nothing.
#include "journeys/JourneyTestNames.h"

#include <X11/keysym.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

class InsertMenuJourney : public Journey {
protected:
    // On the macro page, selects the macro "Copy" of the group "Office" and
    // opens the insert menu under its button.
    void OpenInsertMenuOnCopy() {
        ASSERT_TRUE(Click("btn_Mac"));
        const std::optional<UiControl> group = TextRow("Office");
        ASSERT_TRUE(group) << "the group is not shown";
        if (!Tree().ShowsText("Copy")) {
            // The folder arrow, just before the group's name, opens the group.
            ASSERT_TRUE(ClickAt(group->rect.left - 8, group->rect.CentreY()));
        }
        const std::optional<UiControl> macro = TextRow("Copy");
        ASSERT_TRUE(macro) << "the macro is not shown";
        ASSERT_TRUE(ClickAt(macro->rect.CentreX(), macro->rect.CentreY()));
        ASSERT_TRUE(WaitFor([&] { return Control("list_Macro_KeyDisplay").has_value(); }));
        ASSERT_TRUE(Click("btn_Macro_InsertKey"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); })) << "the menu did not open";
    }

    // The menu's items the user sees, top to bottom, each with its text;
    // the menu's window reaches no further down than its last one.
    std::vector<std::string> OfferedItems() {
        const UiTree tree = Tree();
        const UiWindow* menu = tree.Window("MenuWnd");
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return {};
        }
        std::vector<std::string> offered;
        int lastBottom = menu->rect.top;
        for (const UiControl& c : menu->controls)
            if (c.visible && c.cls == "MenuElementUI") {
                EXPECT_FALSE(c.text.empty()) << c.name;
                EXPECT_GE(c.rect.top, lastBottom) << c.name;
                offered.push_back(c.name);
                lastBottom = c.rect.bottom;
            }
        // The menu's inset and frame below the last item, no empty row.
        EXPECT_LE(menu->rect.bottom - lastBottom, 8) << "the menu keeps room below its last item";
        return offered;
    }
};

TEST_F(InsertMenuJourney, WrenfoldOffersNoDelayItemAndTheMacroStaysAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    const std::string macros = ProgramFile(kMacroConfig);
    const Memories memories = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(OpenInsertMenuOnCopy());
    EXPECT_EQ(OfferedItems(), (std::vector<std::string>{"menu_Macro_InsertKB", "menu_Macro_InsertMouse",
                                                        "menu_Macro_InsertXY"}));
    Screenshot("journey-insert-menu-wrenfold.png");

    // Escape closes the menu (the keys go to the window under the pointer);
    // no step popup opened.
    const std::optional<UiControl> last = Control("MenuWnd", "menu_Macro_InsertXY");
    ASSERT_TRUE(last);
    ASSERT_TRUE(MoveTo(last->rect.CentreX(), last->rect.CentreY()));
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MenuWnd"); }));
    const UiTree after = Tree();
    EXPECT_FALSE(after.Shown("CPopMacroSetWnd"));
    EXPECT_FALSE(after.Shown("PopMacroSetDelayWnd"));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ProgramFile(kMacroConfig), macros);
    EXPECT_EQ(SavedMemories(), memories);
}

TEST_F(InsertMenuJourney, BrislingsDelayItemInsertsADelayFirst) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const json before = json::parse(ProgramFile(kMacroConfig));
    const Memories memories = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(OpenInsertMenuOnCopy());
    EXPECT_EQ(OfferedItems(), (std::vector<std::string>{"menu_Macro_InsertKB", "menu_Macro_InsertMouse",
                                                        "menu_Macro_InsertXY", "menu_Macro_InsertDelay"}));
    Screenshot("journey-insert-menu-brisling.png");

    ASSERT_TRUE(Click("MenuWnd", "menu_Macro_InsertDelay"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopMacroSetDelayWnd"); })) << "no delay popup";
    ASSERT_TRUE(Click("PopMacroSetDelayWnd", "btn_Motify_Apply"));
    json after;
    ASSERT_TRUE(WaitFor([&] {
        const auto doc = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        if (doc.is_discarded() || doc == before)
            return false;
        after = doc;
        return true;
    })) << "the delay was not saved\nstderr:\n"
        << Stderr();
    // No step was selected: the delay (10 ms) comes first, the macro's steps
    // follow it, a delay counts with the moves, and nothing else changed.
    json expected = before;
    json& table = expected["MacroGrpInfo"][0]["MacroInfo"][0]["macData"];
    const int count = table["num"].get<int>();
    const struct {
        const char* column;
        json delay;
    } delayStep[] = {{"macSta", 0}, {"macVal", 253}, {"extVal", {0, 0}}, {"macDly", 10}};
    for (const auto& [column, delay] : delayStep) {
        const json old = table[column];
        json shifted = json::array({delay});
        for (std::size_t i = 0; i < old.size(); ++i)
            if (i != static_cast<std::size_t>(count))
                shifted.push_back(old[i]);
        table[column] = shifted;
    }
    table["num"] = count + 1;
    table["numXY"] = table["numXY"].get<int>() + 1;
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("[Delay]"); }))
        << "the new row is not shown";
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(SavedMemories(), memories);
}

} // namespace
