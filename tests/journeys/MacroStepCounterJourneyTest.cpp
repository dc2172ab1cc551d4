// The move counter of a macro counts the moves it has. A delay inserted on
// the macro page and deleted again used to leave the counter one higher each
// time, until a move into the emptied macro was refused with the moves box
// (and the inflated count enlarged the macro's room in the mouse image).
#include "journeys/JourneyTestNames.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

using nlohmann::json;

class StepCounterJourney : public Journey {
protected:
    // The macro "Copy" of the group "Office" as the file holds it.
    json CopyTable() {
        const json doc = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        if (doc.is_discarded())
            return json();
        for (const json& group : doc["MacroGrpInfo"])
            for (const json& macro : group.value("MacroInfo", json::array()))
                if (macro["MacroName"] == json({67, 111, 112, 121}))
                    return macro["macData"];
        return json();
    }

    // Moves and delays among the steps in use: what Brisling counts in numXY.
    static int CountedSteps(const json& table) {
        int counted = 0;
        for (int i = 0; i < table["num"].get<int>(); ++i) {
            const int code = table["macVal"][i].get<int>();
            counted += code == 246 || code == 253;
        }
        return counted;
    }

    void SelectCopy() {
        ASSERT_TRUE(Click("btn_Mac"));
        const std::optional<UiControl> group = TextRow("Office");
        ASSERT_TRUE(group) << "the group is not shown";
        if (!Tree().ShowsText("Copy")) {
            ASSERT_TRUE(ClickAt(group->rect.left - 8, group->rect.CentreY())); // its folder arrow
        }
        const std::optional<UiControl> macro = TextRow("Copy");
        ASSERT_TRUE(macro) << "the macro is not shown";
        ASSERT_TRUE(ClickAt(macro->rect.CentreX(), macro->rect.CentreY()));
        ASSERT_TRUE(WaitFor([&] { return Control("list_Macro_KeyDisplay").has_value(); }));
    }

    // Insert -> item -> Apply in its popup; waits until the file holds one
    // more step.
    void InsertStep(const char* item, const char* popup) {
        const int steps = CopyTable()["num"].get<int>();
        ASSERT_TRUE(Click("btn_Macro_InsertKey"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); })) << "the menu did not open";
        ASSERT_TRUE(Click("MenuWnd", item));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) { return t.Shown(popup); })) << "no popup " << popup;
        ASSERT_TRUE(Click(popup, "btn_Motify_Apply"));
        ASSERT_TRUE(WaitFor([&] { return CopyTable()["num"] == steps + 1 || Tree().Shown("MsgWnd"); }));
        ASSERT_FALSE(Tree().Shown("MsgWnd")) << "refused: " << MessageBoxText();
    }

    // Selects the [Delay] row and deletes it; waits until the file holds one
    // step fewer.
    void DeleteTheDelay() {
        const int steps = CopyTable()["num"].get<int>();
        const std::optional<UiControl> row = TextRow("[Delay]");
        ASSERT_TRUE(row) << "no [Delay] row";
        ASSERT_TRUE(ClickAt(row->rect.CentreX(), row->rect.CentreY()));
        ASSERT_TRUE(Click("btn_Macro_Delete"));
        ASSERT_TRUE(WaitFor([&] { return CopyTable()["num"] == steps - 1; })) << "the delay was not deleted";
    }
};

// An older program's file left the counter of "Copy" at 47 though the macro
// has no move. Three delays inserted and deleted, then a move: the move is
// taken, and after every change the file's counter counts what the macro
// has; the steps are the macro's own and the new move.
TEST_F(StepCounterJourney, DelaysInsertedAndDeletedLeaveTheMoveCounterCountingWhatIsThere) {
    json seeded = json::parse(ReadText(fs::path(SOURCE_ROOT) / kMacroConfig));
    json& copy = seeded["MacroGrpInfo"][0]["MacroInfo"][0];
    ASSERT_EQ(copy["MacroName"], json({67, 111, 112, 121}));
    copy["macData"]["numXY"] = 47;
    WriteProgramFile(kMacroConfig, seeded.dump(4));

    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories memories = SavedMemories();
    const json original = CopyTable();
    ASSERT_NO_FATAL_FAILURE(SelectCopy());
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(InsertStep("menu_Macro_InsertDelay", "PopMacroSetDelayWnd"));
        EXPECT_EQ(CopyTable()["numXY"], CountedSteps(CopyTable())) << "round " << round;
        ASSERT_NO_FATAL_FAILURE(DeleteTheDelay());
        EXPECT_EQ(CopyTable()["numXY"], 0) << "round " << round;
    }
    ASSERT_NO_FATAL_FAILURE(InsertStep("menu_Macro_InsertXY", "CPopMacroSetWnd"));
    Screenshot("journey-move-after-delays.png");
    const json after = CopyTable();
    EXPECT_EQ(after["numXY"], 1);
    EXPECT_EQ(CountedSteps(after), 1);
    EXPECT_EQ(after["num"], original["num"].get<int>() + 1);
    EXPECT_TRUE(Tree().ShowsText("[\u2190]:0,[\u2191]:1")) << "the move is not shown";
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(SavedMemories(), memories);
}

} // namespace
