// The macro tree as a person uses it: renaming from the tree's menu, by
// typing, in both programs.
#include "journeys/JourneyTestNames.h"

#include <X11/keysym.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json CodeUnits(const std::string& text) {
    return json(std::vector<int>(text.begin(), text.end()));
}

struct Rename {
    Program program;
    const char* node;         // the row renamed
    const char* menuItem;     // its menu's rename item
    const char* edit;         // the edit that opens over it
    json::json_pointer saved; // where the file keeps its name
};

void PrintTo(const Rename& r, std::ostream* os) {
    *os << r.node << " renamed through " << r.edit;
}

class RenameJourney : public Journey, public ::testing::WithParamInterface<Rename> {};

// Rename opens an edit over the row with its whole name selected, and shows
// it so; typing replaces the name, a space included, and Enter keeps it.
// Before, the selection was invisible, both main windows kept Enter from
// every control (so Enter did nothing), and Wrenfold's rows had no rename
// edit at all (its rename did nothing).
TEST_P(RenameJourney, TheNameIsShownSelectedAndEnterKeepsTheNameTyped) {
    const Rename& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.program));
    const json before = json::parse(ProgramFile(kMacroConfig));
    const journey::Memories memories = SavedMemories();
    ASSERT_TRUE(Click("btn_Mac"));
    std::optional<UiControl> group = TextRow("Office");
    ASSERT_TRUE(group) << "the group is not shown";
    if (std::string(c.node) != "Office") {
        // The folder arrow, just before the group's name, opens the group.
        ASSERT_TRUE(ClickAt(group->rect.left - 8, group->rect.CentreY()));
    }
    std::optional<UiControl> row = TextRow(c.node);
    ASSERT_TRUE(row) << c.node << " is not shown";
    ASSERT_TRUE(ClickAt(row->rect.CentreX(), row->rect.CentreY(), 3));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Click("MenuWnd", c.menuItem));
    std::optional<UiControl> edit;
    ASSERT_TRUE(WaitFor([&] {
        edit = Control(c.edit);
        return edit && edit->enabled && edit->text == c.node;
    })) << "the rename edit did not open";
    Screenshot(std::string("journey-rename-") + c.edit + ".png");

    // The selection's ground behind the name, inside the edit's frame.
    int selected = 0;
    for (int y = edit->rect.top + 3; y < edit->rect.bottom - 3; y += 2)
        for (int x = edit->rect.left + 4; x < edit->rect.left + 30; x += 2)
            selected += PixelAt(x, y) == 0x0B5F86;
    EXPECT_GT(selected, 20) << "the name is not shown selected";

    ASSERT_TRUE(Type("my work"));
    ASSERT_TRUE(Key(XK_Return));
    json after;
    ASSERT_TRUE(WaitFor([&] {
        const auto doc = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        if (doc.is_discarded() || !doc.contains(c.saved) || doc[c.saved] == before[c.saved])
            return false;
        after = doc;
        return true;
    })) << "the new name was not saved\nstderr:\n"
        << Stderr();
    EXPECT_EQ(after[c.saved], CodeUnits("my work"));
    EXPECT_TRUE(WaitFor([&](const UiTree& t) { return t.ShowsText("my work") && !t.ShowsText(c.node); }));
    // Nothing else changed: the other macros and groups, the devices.
    json expected = before;
    expected[c.saved] = CodeUnits("my work");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(SavedMemories(), memories);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RenameJourney,
    ::testing::Values(Rename{Program::Brisling, "Office", "group_rename", "EditGrpNodeAll",
                             json::json_pointer("/MacroGrpInfo/0/GrpName")},
                      Rename{Program::Wrenfold, "Copy", "marco_rename", "EditMacNode",
                             json::json_pointer("/MacroGrpInfo/0/MacroInfo/0/MacroName")}),
    [](const ::testing::TestParamInfo<Rename>& info) {
        return std::string(info.param.program == Program::Brisling ? "BrislingGroup" : "WrenfoldMacro");
    });

} // namespace
