// Input injected at control positions and the notifications that follow, in
// the library's order.
#include "DuiTestSupport.h"

#include "platform/win/KeyCapture.h"
#include "platform/win/Text.h"

namespace duitest {
namespace {

// InputTest opens the all-controls window for each test and keeps its handle, so every test
// injects input through host at window coordinates and then reads back the notifications the
// window recorded.
class InputTest : public DuiTest {
protected:
    // The base SetUp runs first because host and OpenAllControls come from DuiTest.
    void SetUp() override {
        DuiTest::SetUp();
        w = OpenAllControls();
        hwnd = w->GetHWND();
    }
    // Click injects a whole click and then runs the host until idle, so every notification the
    // click posts is recorded before the test reads it. Tests that press and release at different
    // points call host directly instead.
    void Click(int x, int y) {
        host->Click(hwnd, x, y);
        host->RunUntilIdle();
    }
    // Summary turns each note into "type:sender", so a click on opt_b becomes "click:opt_b". A
    // whole sequence, order included, can then be compared in one EXPECT_EQ.
    static std::vector<std::wstring> Summary(const std::vector<Note>& notes) {
        std::vector<std::wstring> out;
        for (auto& n : notes)
            out.push_back(n.type + L":" + n.sender);
        return out;
    }
    SkinWindow* w = nullptr;
    HWND hwnd = nullptr;
};

using Lines = std::vector<std::wstring>;

// Switching within a group reports the option that loses the selection (wParam 0) before the one
// that gains it (wParam 1), and both come after the click.
TEST_F(InputTest, OptionInGroupClicksBeforeItToggles) {
    Click(260, 25); // opt_b
    // Only click and selectchanged are compared, so other notifications raised by the click do not
    // affect the expected list.
    const auto notes = w->Of({L"click", L"selectchanged"});
    EXPECT_EQ(Summary(notes), (Lines{L"click:opt_b", L"selectchanged:opt_a", L"selectchanged:opt_b"}));
    // The size is asserted before notes[0..2] are indexed, so a short list stops the test instead
    // of reading past its end.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_FALSE(notes[0].senderSelected); // the old state is seen by the click handler
    EXPECT_EQ(notes[1].wParam, 0u);
    EXPECT_EQ(notes[2].wParam, 1u);
    EXPECT_TRUE(Find<COptionUI>(w, L"opt_b")->IsSelected());
    EXPECT_FALSE(Find<COptionUI>(w, L"opt_a")->IsSelected());
    // A second click on the selected option keeps it selected.
    w->notes.clear();
    Click(260, 25);
    // The second click reports no selectchanged because the state does not change.
    EXPECT_EQ(Summary(w->Of({L"click", L"selectchanged"})), (Lines{L"click:opt_b"}));
    EXPECT_TRUE(Find<COptionUI>(w, L"opt_b")->IsSelected());
}

// Unlike an option in a group, a checkbox flips on every click: the click note still sees it
// unchecked and the selectchanged note sees it checked.
TEST_F(InputTest, CheckBoxClicksBeforeItToggles) {
    Click(310, 25);
    auto notes = w->Of({L"click", L"selectchanged"});
    EXPECT_EQ(Summary(notes), (Lines{L"click:chk_c", L"selectchanged:chk_c"}));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0].senderSelected);
    EXPECT_TRUE(notes[1].senderSelected);
    EXPECT_TRUE(Find<CCheckBoxUI>(w, L"chk_c")->GetCheck());
    // A second click at the same point unchecks it again.
    Click(310, 25);
    EXPECT_FALSE(Find<CCheckBoxUI>(w, L"chk_c")->GetCheck());
}

// The press lands on btn_ok and the release lands 35 pixels below it, so no click is reported. The
// later Click at the press point shows that the button itself still reports clicks, so the empty
// result comes from where the release happened.
TEST_F(InputTest, ReleaseOutsideTheButtonIsNoClick) {
    host->MouseMove(hwnd, 150, 25);
    host->LeftDown(hwnd, 150, 25);
    host->MouseMove(hwnd, 150, 60);
    host->LeftUp(hwnd, 150, 60);
    host->RunUntilIdle();
    EXPECT_TRUE(w->Of({L"click"}).empty());
    Click(150, 25);
    EXPECT_EQ(Summary(w->Of({L"click"})), (Lines{L"click:btn_ok"}));
}

// The press hits the thumb's centre at x 190. Each of the two moves reports movevaluechanged, and
// only the release reports valuechanged. The 30-pixel drag to the right ends at 73.
TEST_F(InputTest, SliderDragMovesThenReportsTheValue) {
    // Value 50 puts the 10-wide thumb at 185..195.
    host->MouseMove(hwnd, 190, 57);
    host->LeftDown(hwnd, 190, 57);
    host->MouseMove(hwnd, 205, 57);
    host->MouseMove(hwnd, 220, 57);
    host->LeftUp(hwnd, 220, 57);
    host->RunUntilIdle();
    EXPECT_EQ(
        Summary(w->Of({L"movevaluechanged", L"valuechanged"})),
        (Lines{L"movevaluechanged:slider_val", L"movevaluechanged:slider_val", L"valuechanged:slider_val"}));
    EXPECT_EQ(Find<CSliderUI>(w, L"slider_val")->GetValue(), 73);
}

// The expected list below contains focus notes, so recordFocus is turned on before the first
// click.
TEST_F(InputTest, EditFocusTypingReturnAndLeaving) {
    w->recordFocus = true;
    int changes = 0;
    auto* edit = Find<CEditUI>(w, L"edit_name");
    // Typing "ab" raises one textchanged per character. On the second one the handler replaces the
    // text with "xy". The expected list holds exactly two textchanged, so SetText inside the
    // handler raises no third, and the final "xy" shows it wins over the typed text.
    w->onNotify = [&](TNotifyUI& msg) {
        // Setting the text from the handler must not report again.
        if (msg.sType == L"textchanged" && ++changes == 2)
            edit->SetText(L"xy");
    };
    Click(50, 57);
    host->Text(hwnd, L"ab");
    // Return is reported as "return" and keeps the focus; killfocus arrives only with the later
    // click on the title.
    host->KeyPress(hwnd, win::VK_RETURN);
    host->RunUntilIdle();
    Click(50, 25); // the title label takes the focus
    // The order checked is: focus in, one change per typed character, return, then focus moving
    // from the edit to the label.
    EXPECT_EQ(Summary(w->Of({L"setfocus", L"killfocus", L"textchanged", L"return"})),
              (Lines{L"setfocus:edit_name", L"textchanged:edit_name", L"textchanged:edit_name",
                     L"return:edit_name", L"killfocus:edit_name", L"setfocus:lab_title"}));
    EXPECT_EQ(edit->GetText(), CDuiString(L"xy"));
}

TEST_F(InputTest, EditKeepsItsLimitsAndEditingKeys) {
    auto* edit = Find<CEditUI>(w, L"edit_name");
    Click(50, 57);
    host->Text(hwnd, L"123456789");
    host->RunUntilIdle();
    // The ninth character is dropped, not the first.
    EXPECT_EQ(edit->GetText(), CDuiString(L"12345678")); // maxchar 8
    // Trace: "12345678" loses its last character to Back ("1234567"), Home moves the caret to the
    // start, and Delete removes the '1', leaving "234567".
    host->KeyPress(hwnd, win::VK_BACK);
    host->KeyPress(hwnd, win::VK_HOME);
    host->KeyPress(hwnd, win::VK_DELETE);
    host->RunUntilIdle();
    EXPECT_EQ(edit->GetText(), CDuiString(L"234567"));
    // With everything selected, one typed character replaces the whole text.
    edit->SetSelAll();
    host->Text(hwnd, L"z");
    host->RunUntilIdle();
    EXPECT_EQ(edit->GetText(), CDuiString(L"z"));
    // A click before the first character puts the caret there.
    Click(11, 57);
    // The caret sits before "z", so "y" goes in front of it.
    host->Text(hwnd, L"y");
    host->RunUntilIdle();
    EXPECT_EQ(edit->GetText(), CDuiString(L"yz"));
    // Read-only stops typed text from reaching the control, while the existing text stays.
    edit->SetReadOnly(true);
    host->Text(hwnd, L"q");
    host->RunUntilIdle();
    EXPECT_EQ(edit->GetText(), CDuiString(L"yz"));
}

TEST_F(InputTest, ComboDropDownSelectsAnItem) {
    // Opening the combo reports predropdown before dropdown and creates a separate ComboWnd window
    // for the list.
    Click(50, 85);
    auto* combo = Find<CComboUI>(w, L"combo_sel");
    EXPECT_EQ(Summary(w->Of({L"predropdown", L"dropdown"})),
              (Lines{L"predropdown:combo_sel", L"dropdown:combo_sel"}));
    ASSERT_TRUE(combo->IsDropped());
    HWND drop = combo->GetDropDownWindow();
    ASSERT_TRUE(win::IsWindow(drop));
    EXPECT_EQ(win::GetClassName(drop), L"ComboWnd");
    RECT rc{};
    win::GetWindowRect(drop, &rc);
    EXPECT_EQ(rc, (RECT{10, 98, 110, 158})); // below the combo, three 20-high items
    // The list lives in the drop window's own paint manager, under the combo's name with "_list"
    // appended.
    EXPECT_NE(FindPaintManager(drop)->FindControl(L"combo_sel_list"), nullptr);
    // y 50 falls in 40..60, which is the third 20-high row and so index 2.
    host->Click(drop, 50, 50); // the third item
    host->RunUntilIdle();
    const auto sel = w->Of({L"itemselect"});
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].sender, L"combo_sel");
    EXPECT_EQ(sel[0].wParam, 2u);
    EXPECT_EQ(sel[0].lParam, -1);
    // Choosing an item destroys the drop window and clears the combo's dropped state in the same
    // step.
    EXPECT_FALSE(win::IsWindow(drop));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), CDuiString(L"Item 2"));
    // Once the drop window is gone, the item answers to the main window's paint manager again
    // rather than the destroyed one.
    EXPECT_EQ(w->PM().FindControl(L"combo_item2")->GetManager(), &w->PM());
}

// The cases are: with no item colour the list is white; itembkcolor alone colours it; a bkcolor in
// the dropbox attributes overrides itembkcolor.
TEST_F(InputTest, TheDropListsGroundIsTheItemsUnlessTheDropBoxSaysOtherwise) {
    auto* combo = Find<CComboUI>(w, L"combo_sel");
    struct Case {
        const wchar_t* itemBk;  // the combo's "itembkcolor" ("" = none)
        const wchar_t* dropBox; // its "dropbox" attributes
        DWORD ground;
    };
    for (const Case& c : {Case{L"", L"", 0xFFFFFFFF}, Case{L"#FF1E2127", L"", 0xFF1E2127},
                          Case{L"#FF1E2127", L"bkcolor=\"#FF272B33\"", 0xFF272B33}}) {
        // An empty itemBk clears the colour to 0 through GetListInfo instead of through an
        // attribute, giving the no-colour case.
        if (*c.itemBk)
            combo->SetAttribute(L"itembkcolor", c.itemBk);
        else
            combo->GetListInfo()->dwBkColor = 0;
        // dropbox is set in every round, to "" as well, so a bkcolor from an earlier round does
        // not carry over.
        combo->SetAttribute(L"dropbox", c.dropBox);
        Click(50, 85);
        HWND drop = combo->GetDropDownWindow();
        ASSERT_TRUE(win::IsWindow(drop));
        const CControlUI* list = FindPaintManager(drop)->FindControl(L"combo_sel_list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetBkColor(), c.ground) << "itembkcolor '" << win::WideToUtf8(c.itemBk) << "'";
        // The close is posted and the host runs until idle, so the window is gone before the next
        // round opens a new one. The ASSERT stops the loop if it is not.
        win::PostMessage(drop, win::WM_CLOSE, 0, 0);
        host->RunUntilIdle();
        ASSERT_FALSE(win::IsWindow(drop));
    }
}

TEST_F(InputTest, TheDropListFitsItsFrameAndTheWheelScrollsItWithoutChoosing) {
    auto* combo = Find<CComboUI>(w, L"combo_sel");
    combo->SetAttribute(L"dropbox", L"inset=\"1,1,1,1\" bordersize=\"1\"");
    struct Case {
        const wchar_t* boxSize; // three 20-high items and a one-pixel frame need 62
        int height;
        bool scrolls;
    };
    // Trace: three 20-high items plus the 1-pixel inset above and below make 62. A box of 62 fits
    // exactly, a box of 300 is cut down to 62, and a box of 40 is too small, so only that case
    // scrolls.
    for (const Case& c : {Case{L"0,62", 62, false}, Case{L"0,300", 62, false}, Case{L"0,40", 40, true}}) {
        combo->SetAttribute(L"dropboxsize", c.boxSize);
        // Notes are cleared each round, so the itemselect check sees only this round's notes.
        w->notes.clear();
        Click(50, 85);
        HWND drop = combo->GetDropDownWindow();
        ASSERT_TRUE(win::IsWindow(drop));
        // Pending work runs before the window's size and scroll bar are read.
        host->RunUntilIdle();
        RECT rc{};
        win::GetWindowRect(drop, &rc);
        EXPECT_EQ(rc.bottom - rc.top, c.height) << "dropboxsize " << win::WideToUtf8(c.boxSize);
        auto* list = static_cast<CVerticalLayoutUI*>(FindPaintManager(drop)->FindControl(L"combo_sel_list"));
        ASSERT_NE(list, nullptr);
        CScrollBarUI* bar = list->GetVerticalScrollBar();
        // The bar may be null, and a missing bar counts as not scrolling.
        EXPECT_EQ(bar && bar->IsVisible(), c.scrolls) << "dropboxsize " << win::WideToUtf8(c.boxSize);
        // A wheel notch over the open list scrolls it when it can; it never
        // picks an item nor closes the list.
        host->Wheel(drop, 50, 20, -120);
        host->RunUntilIdle();
        ASSERT_TRUE(win::IsWindow(drop)) << "dropboxsize " << win::WideToUtf8(c.boxSize);
        // Only the 40-high case has room to scroll, so its position moves and the others stay at
        // 0.
        EXPECT_EQ(list->GetScrollPos().cy > 0, c.scrolls);
        EXPECT_EQ(combo->GetCurSel(), -1);
        EXPECT_TRUE(w->Of({L"itemselect"}).empty());
        win::PostMessage(drop, win::WM_CLOSE, 0, 0);
        host->RunUntilIdle();
        ASSERT_FALSE(win::IsWindow(drop));
    }
}

TEST_F(InputTest, ComboDropDownClosesWhenTheWindowIsClickedElsewhere) {
    Click(50, 85);
    auto* combo = Find<CComboUI>(w, L"combo_sel");
    HWND drop = combo->GetDropDownWindow();
    // The far corner of the main window is clear of the combo, so the click closes the list
    // without choosing anything.
    Click(395, 295);
    EXPECT_FALSE(win::IsWindow(drop));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_TRUE(w->Of({L"itemselect"}).empty());
}

TEST_F(InputTest, ListRowClickThenSelect) {
    // The row reports itemclick and then the list reports itemselect with wParam 1.
    Click(150, 119); // row 1 (104..134)
    const auto notes = w->Of({L"itemclick", L"itemselect"});
    EXPECT_EQ(Summary(notes), (Lines{L"itemclick:row1", L"itemselect:list_items"}));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].wParam, 1u);
    EXPECT_EQ(notes[1].lParam, -1);
    auto* list = Find<CListUI>(w, L"list_items");
    EXPECT_EQ(list->GetCurSel(), 1);
    // Index -1 clears the selection.
    list->SelectItem(-1, true);
    EXPECT_EQ(list->GetCurSel(), -1);
    // Rows are 30 high (row 1 spans 104..134), so y 89 lies in row 0 at 74..104.
    host->RightClick(hwnd, 150, 89);
    host->RunUntilIdle();
    EXPECT_EQ(w->Of({L"itemrclick"}).size(), 1u);
}

TEST_F(InputTest, WheelScrollsTheList) {
    // A single downward notch over the list is enough to move its scroll position off 0.
    host->Wheel(hwnd, 150, 119, -120);
    host->RunUntilIdle();
    EXPECT_GT(Find<CListUI>(w, L"list_items")->GetScrollPos().cy, 0);
}

TEST_F(InputTest, TreeDoubleClickAndFolder) {
    // The double-click both reports treeitemdbclick and selects the node.
    host->DoubleClick(hwnd, 320, 107); // node_child1 (96..118)
    host->RunUntilIdle();
    const auto dbl = w->Of({L"treeitemdbclick"});
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].sender, L"node_child1");
    auto* tree = Find<CTreeViewUI>(w, L"tree");
    EXPECT_EQ(tree->GetCurSel(), tree->GetItemIndex(Find(w, L"node_child1")));
    EXPECT_EQ(Find<CTreeNodeUI>(w, L"node_child1")->GetItemText(), CDuiString(L"Child 1"));
    Click(258, 85); // the root's folder button
    EXPECT_FALSE(Find<CTreeNodeUI>(w, L"node_root")->IsExpanded());
    EXPECT_FALSE(Find(w, L"node_child1")->IsVisible());
    // The new node joins a root that is collapsed, so it takes index 3 in the tree's item list and
    // stays hidden.
    auto* added = new CTreeNodeUI;
    added->SetName(L"node_added");
    added->SetItemText(L"Added");
    Find<CTreeNodeUI>(w, L"node_root")->AddChildNode(added);
    EXPECT_EQ(tree->GetItemIndex(added), 3);
    EXPECT_EQ(added->GetParentNode(), Find(w, L"node_root"));
    EXPECT_FALSE(added->IsVisible());
}

// The tab starts on page 1. SelectItem(0) reports the new index in wParam and the old one in
// lParam, and it swaps which page is visible.
TEST_F(InputTest, TabSelectNotifiesNewAndOld) {
    auto* tab = Find<CTabLayoutUI>(w, L"tab");
    EXPECT_EQ(tab->GetCurSel(), 1);
    tab->SelectItem(0);
    const auto notes = w->Of({L"tabselect"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, 0u);
    EXPECT_EQ(notes[0].lParam, 1);
    EXPECT_TRUE(Find(w, L"tab0")->IsVisible());
    EXPECT_FALSE(Find(w, L"tab1")->IsVisible());
}

TEST_F(InputTest, DisabledControlsAndCapturedKeysGetNothing) {
    // A disabled button at the click point reports no click.
    Find(w, L"btn_ok")->SetEnabled(false);
    Click(150, 25);
    EXPECT_TRUE(w->Of({L"click"}).empty());
    Click(50, 57);
    // The capture returns true for Return, which keeps the key from the focused edit. It is
    // removed at once so later input is not swallowed.
    const int id = win::AddKeyCapture([](const win::KeyEvent& e) { return e.vk == win::VK_RETURN; });
    host->KeyPress(hwnd, win::VK_RETURN);
    host->RunUntilIdle();
    win::RemoveKeyCapture(id);
    EXPECT_TRUE(w->Of({L"return"}).empty());
}

TEST_F(InputTest, ColorPaletteReportsThePickedColour) {
    auto* pallet = Find<CColorPaletteUI>(w, L"Pallet");
    // SetSelectColor is read straight back before the click changes the colour.
    pallet->SetSelectColor(0xFF00FF00);
    EXPECT_EQ(pallet->GetSelectColor(), 0xFF00FF00u);
    // One click reports exactly one colorchanged.
    Click(10, 234); // hue 0, full saturation: red
    const auto notes = w->Of({L"colorchanged"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(pallet->GetSelectColor(), 0xFFFF0000u);
}

TEST_F(InputTest, ThePurePrimariesArePickedInThePalettesTopRow) {
    // 90 columns: no column starts at 120 or 240 degrees, yet the columns
    // that cover them pick pure green and pure blue.
    auto* pallet = Find<CColorPaletteUI>(w, L"Pallet");
    const RECT r = pallet->GetPos();
    // The palette has one hue column per pixel of its width.
    const int columns = r.right - r.left;
    const struct {
        int hue;
        DWORD colour;
    } cases[] = {{120, 0xFF00FF00u}, {240, 0xFF0000FFu}, {0, 0xFFFF0000u}};
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure with the hue being checked.
        SCOPED_TRACE(c.hue);
        // Each case clicks the top row at the column that ColumnOfHue gives for the hue.
        Click(r.left + CColorPaletteUI::ColumnOfHue(c.hue, columns), r.top);
        EXPECT_EQ(pallet->GetSelectColor(), c.colour);
    }
}

} // namespace
} // namespace duitest
