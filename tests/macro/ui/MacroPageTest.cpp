// The macro page in Brisling's main window on the headless host: groups
// and macros, the step popups, recording, loop options and the random
// delay, with macroConfig.json read back after every change.
#include "shell/BrislingTestSupport.h"

#include <nlohmann/json.hpp>

#include "macro/EncryptedGroupFile.h"
#include "macro/MacroTestSupport.h"
#include "macro/MacroText.h"
#include "macro/ui/MacroPage.h"
#include "macro/ui/MacroRowSteps.h"
#include "macro/ui/MacroStepPopups.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/PumpUntil.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"

namespace brislingtest {
namespace {

const char kConfig[] = "res/MacroDock/MacroData/macroConfig.json";

std::wstring W(const CDuiString& s) {
    return s.str();
}

class MacroPageTest : public BrislingTest {
protected:
    void SetUp() override {
        BrislingTest::SetUp();
        WriteStore();
        AddDevices({kVX4});
        auto owned = std::make_unique<MacroPage>();
        page = owned.get();
        page->Store().m_RecordClock = [this] { return clock; };
        window = new CK317MainWnd(nullptr, std::move(owned));
        ASSERT_NE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690), nullptr);
        host->RunUntilIdle();
        ASSERT_TRUE(Click(window, L"btn_Mac"));
    }

    // The program folder's store before the page reads it (the shipped
    // one unless a fixture writes its own).
    virtual void WriteStore() {}

    HWND Hwnd() const { return window->GetHWND(); }

    // The tree as it shows with every group opened: "group" rows and
    // "  macro" rows. A group's macro rows are made when it is first opened
    // or one of its macros is needed; they are made here as opening it
    // makes them, without changing what is open.
    std::vector<std::wstring> TreeRows() {
        std::vector<std::wstring> rows;
        auto* tree = static_cast<CTreeViewUI*>(Find(window, L"tre_Macro_GroupDisplay"));
        for (int i = 0; i < tree->GetCount(); ++i) {
            auto* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface(L"TreeNode"));
            node->MakeChildren();
            rows.push_back((node->GetParentNode() ? L"  " : L"") + W(node->GetItemText()));
        }
        return rows;
    }
    // The rows the tree holds now, made or not.
    std::vector<std::wstring> MadeRows() {
        std::vector<std::wstring> rows;
        auto* tree = static_cast<CTreeViewUI*>(Find(window, L"tre_Macro_GroupDisplay"));
        for (int i = 0; i < tree->GetCount(); ++i) {
            auto* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface(L"TreeNode"));
            rows.push_back((node->GetParentNode() ? L"  " : L"") + W(node->GetItemText()));
        }
        return rows;
    }
    // The tree the file describes, in the same form.
    static std::vector<std::wstring> FileRows() {
        MacroStore store{testsupport::CurrentProfile()};
        EXPECT_TRUE(store.LoadMacroConfig());
        std::vector<std::wstring> rows;
        for (const MacroGroup& g : store.m_MacroGroups) {
            rows.push_back(W(g.GrpName));
            for (const MacroInfo& m : g.Macros)
                rows.push_back(L"  " + W(m.MacroName));
        }
        return rows;
    }
    // The file holds what the page's store holds, and the tree shows it.
    void ExpectFileMatchesPage() {
        MacroStore store{testsupport::CurrentProfile()};
        ASSERT_TRUE(store.LoadMacroConfig());
        const auto& mine = page->Store().m_MacroGroups;
        ASSERT_EQ(store.m_MacroGroups.size(), mine.size());
        for (std::size_t g = 0; g < mine.size(); ++g) {
            EXPECT_EQ(W(store.m_MacroGroups[g].GrpGuid), W(mine[g].GrpGuid));
            ASSERT_EQ(store.m_MacroGroups[g].Macros.size(), mine[g].Macros.size());
            for (std::size_t m = 0; m < mine[g].Macros.size(); ++m) {
                const MacroInfo& a = store.m_MacroGroups[g].Macros[m];
                const MacroInfo& b = mine[g].Macros[m];
                EXPECT_EQ(W(a.MacroGuid), W(b.MacroGuid));
                EXPECT_EQ(std::memcmp(&a.MacData, &b.MacData, sizeof a.MacData), 0) << "macro " << m;
            }
        }
        EXPECT_EQ(TreeRows(), FileRows());
    }

    CTreeNodeUI* NodeAt(int row) {
        auto* tree = static_cast<CTreeViewUI*>(Find(window, L"tre_Macro_GroupDisplay"));
        CControlUI* item = tree->GetItemAt(row);
        return item ? static_cast<CTreeNodeUI*>(item->GetInterface(L"TreeNode")) : nullptr;
    }
    int RowOf(const std::wstring& text) {
        const auto rows = TreeRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text)
                return static_cast<int>(i);
        return -1;
    }
    // The row shown: its group opened as the folder arrow does.
    CTreeNodeUI* ShownNode(int row) {
        CTreeNodeUI* node = NodeAt(row);
        if (CTreeNodeUI* parent = node->GetParentNode(); parent && !parent->IsExpanded())
            parent->Expand(true);
        static_cast<CTreeViewUI*>(Find(window, L"tre_Macro_GroupDisplay"))->EnsureVisible(row);
        return node;
    }
    POINT Middle(CControlUI* c) {
        window->PM().UpdateLayout();
        const RECT rc = c->GetPos();
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    void ClickRow(const std::wstring& text) {
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << testing::PrintToString(text);
        const POINT p = Middle(ShownNode(row));
        host->Click(Hwnd(), p.x, p.y);
        host->RunUntilIdle();
    }
    // Right-clicks a tree row and chooses a menu item.
    // `answer` (when given) runs in the message box the item opens.
    void TreeMenu(const std::wstring& text, const wchar_t* item, const wchar_t* answer = nullptr) {
        OpenTreeMenu(text);
        if (answer)
            host->QueueIdleAction([this, answer] { ClickIn(win::FindWindow(L"MsgWnd", L"msgwnd"), answer); });
        ChooseMenuItem(item);
    }
    void OpenTreeMenu(const std::wstring& text) {
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << testing::PrintToString(text);
        const POINT p = Middle(ShownNode(row));
        host->RightClick(Hwnd(), p.x, p.y);
        host->RunUntilIdle();
    }
    void ChooseMenuItem(const wchar_t* item) {
        const HWND menu = win::FindWindow(L"MenuWnd", nullptr);
        ASSERT_NE(menu, nullptr);
        CPaintManagerUI* pm = FindPaintManager(menu);
        pm->UpdateLayout();
        CControlUI* c = pm->FindControl(item);
        ASSERT_NE(c, nullptr) << testing::PrintToString(std::wstring(item));
        const RECT rc = c->GetPos();
        host->Click(menu, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
    }
    // Renames through the menu: the edit opens, the name is typed, and a
    // click on the tree ends the edit.
    void Rename(const std::wstring& row, const wchar_t* item, const std::wstring& name) {
        TreeMenu(row, item);
        auto* edit = static_cast<CEditUI*>(Find(window, L"EditGrpNodeAll"));
        ASSERT_TRUE(edit->IsEnabled());
        edit->SetText(name.c_str());
        ClickControlAway();
    }
    void ClickControlAway() {
        const POINT p = Middle(Find(window, L"list_Macro_KeyDisplay"));
        host->Click(Hwnd(), p.x, p.y);
        host->RunUntilIdle();
    }
    std::vector<std::wstring> StepTexts() {
        std::vector<std::wstring> rows;
        auto* list = static_cast<CListUI*>(Find(window, L"list_Macro_KeyDisplay"));
        for (int i = 0; i < list->GetCount(); ++i) {
            CControlUI* row = list->GetItemAt(i);
            rows.push_back(W(window->PM().FindSubControlByName(row, L"key")->GetText()) + L"|" +
                           W(window->PM().FindSubControlByName(row, L"delay")->GetText()));
        }
        return rows;
    }
    // Runs `inPopup` on the popup that the click opens, then lets it finish.
    void WithPopup(const std::function<void()>& open, const std::function<void(HWND)>& inPopup) {
        bool seen = false;
        host->QueueIdleAction([&] {
            HWND popup = win::FindWindow(nullptr, kMacroStepPopupName);
            if (!popup)
                popup = win::FindWindow(nullptr, kMacroDelayPopupName);
            ASSERT_NE(popup, nullptr);
            seen = true;
            inPopup(popup);
        });
        open();
        host->RunUntilIdle();
        EXPECT_TRUE(seen);
    }
    void ClickIn(HWND hwnd, const wchar_t* name) {
        CPaintManagerUI* pm = hwnd ? FindPaintManager(hwnd) : nullptr;
        ASSERT_NE(pm, nullptr) << "no window for " << testing::PrintToString(std::wstring(name));
        pm->UpdateLayout();
        CControlUI* c = pm->FindControl(name);
        ASSERT_NE(c, nullptr) << testing::PrintToString(std::wstring(name));
        const RECT rc = c->GetPos();
        host->Click(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    void InsertThroughMenu(const wchar_t* position, const wchar_t* item,
                           const std::function<void(HWND)>& inPopup) {
        ASSERT_TRUE(Click(window, L"btn_Macro_InsertKey"));
        if (position) {
            ClickIn(win::FindWindow(L"MenuWnd", nullptr), position);
            host->RunUntilIdle();
        }
        WithPopup([&] { ChooseMenuItem(item); }, inPopup);
    }
    nlohmann::json FileMacro(int group, int macro) {
        EXPECT_TRUE(MacroStore::FlushMacroConfig()); // the page saves on the writer's thread
        const auto tree = nlohmann::json::parse(testsupport::ScopedTempDir::Read(dir.path() / kConfig));
        return tree.at("MacroGrpInfo").at(group).at("MacroInfo").at(macro);
    }

    std::wstring TextOfControl(const wchar_t* name) { return W(Find(window, name)->GetText()); }
    static std::wstring TextOfIn(HWND hwnd, const wchar_t* name) {
        return W(FindPaintManager(hwnd)->FindControl(name)->GetText());
    }
    // Text put into an edit as typing does ("textchanged" follows).
    static void SetEditText(HWND hwnd, const wchar_t* name, const wchar_t* text) {
        CPaintManagerUI* pm = FindPaintManager(hwnd);
        CControlUI* edit = pm->FindControl(name);
        ASSERT_NE(edit, nullptr);
        edit->SetText(text);
        pm->SendNotify(edit, L"textchanged");
    }

    MacroPage* page = nullptr;
    CK317MainWnd* window = nullptr;
    std::uint32_t clock = 1000;
};

TEST_F(MacroPageTest, GroupsAndMacrosAreCreatedRenamedAndDeletedWithTheFileFollowing) {
    // The shipped configuration, first group selected.
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste"}));
    EXPECT_EQ(page->SelectedGroup(), 0);
    EXPECT_EQ(page->SelectedMacro(), -1);
    EXPECT_EQ(TextOfControl(L"Edit_Macro_Time"), L"1");
    EXPECT_FALSE(Find(window, L"Edit_Macro_Time")->IsEnabled());

    // A new group comes with a new macro, which is selected.
    ASSERT_TRUE(Click(window, L"opt_Macro_AddMacGroup"));
    EXPECT_EQ(TreeRows(),
              (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste", L"New Group", L"  New Macro"}));
    EXPECT_EQ(page->SelectedGroup(), 1);
    EXPECT_EQ(page->SelectedMacro(), 0);
    ExpectFileMatchesPage();

    // A macro node selected: the new macro goes right after it.
    ClickRow(L"  Copy");
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    EXPECT_EQ(TreeRows()[2], L"  New Macro");
    EXPECT_EQ(page->SelectedMacro(), 1);
    // A group node selected: at the end of that group; names stay unique.
    ClickRow(L"Office");
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  New Macro", L"  Paste",
                                                     L"  New Macro0", L"New Group", L"  New Macro"}));
    ExpectFileMatchesPage();

    // Renames: CJK kept; a taken name gets the smallest free number; an
    // unchanged name changes nothing.
    Rename(L"New Group", L"group_rename", L"射击 宏");
    Rename(L"  New Macro0", L"marco_rename", L"Copy");
    Rename(L"  Paste", L"marco_rename", L"Paste");
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  New Macro", L"  Paste",
                                                     L"  Copy0", L"射击 宏", L"  New Macro"}));
    ExpectFileMatchesPage();
    // An empty name keeps the old one and the edit open.
    TreeMenu(L"Office", L"group_rename");
    auto* edit = static_cast<CEditUI*>(Find(window, L"EditGrpNodeAll"));
    // The edit opens with the whole name selected: typing replaces it.
    EXPECT_EQ(edit->GetText(), CDuiString(L"Office"));
    EXPECT_EQ(std::min(edit->GetSelStart(), edit->GetSelEnd()), 0);
    EXPECT_EQ(std::max(edit->GetSelStart(), edit->GetSelEnd()), 6);
    edit->SetText(L"");
    ClickControlAway();
    EXPECT_EQ(TreeRows()[0], L"Office");
    EXPECT_TRUE(edit->IsEnabled());
    ClickRow(L"  Copy");
    EXPECT_FALSE(edit->IsEnabled());

    // Deletes: a macro without bindings and a group go without a question;
    // the menu's node is the one deleted, whatever is selected.
    ClickRow(L"  Copy");
    TreeMenu(L"  Copy0", L"marco_delete");
    TreeMenu(L"射击 宏", L"GroupDelete");
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  New Macro", L"  Paste"}));
    ExpectFileMatchesPage();
    TreeMenu(L"Office", L"GroupDelete");
    EXPECT_TRUE(TreeRows().empty());
    ExpectFileMatchesPage();
    // From an empty tree, a new macro makes its group first.
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"New Group", L"  New Macro"}));
    ExpectFileMatchesPage();
}

TEST_F(MacroPageTest, AGroupsMacroRowsAreMadeWhenItIsFirstOpenedInTheStoresOrder) {
    // At the start the group is closed and its macro rows are not made yet;
    // its folder arrow shows all the same.
    EXPECT_EQ(MadeRows(), (std::vector<std::wstring>{L"Office"}));
    CTreeNodeUI* office = NodeAt(0);
    EXPECT_TRUE(office->GetFolderButton()->IsVisible());
    // Opened as the arrow opens it: the rows come in the store's order, shown.
    ASSERT_TRUE(office->GetFolderButton()->Activate());
    EXPECT_EQ(MadeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste"}));
    EXPECT_TRUE(NodeAt(1)->IsVisible());
    EXPECT_TRUE(NodeAt(2)->IsVisible());
    // Closed and opened again: made once.
    ASSERT_TRUE(office->GetFolderButton()->Activate());
    EXPECT_FALSE(NodeAt(1)->IsVisible());
    ASSERT_TRUE(office->GetFolderButton()->Activate());
    EXPECT_EQ(MadeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste"}));
    ExpectFileMatchesPage();
}

// A group of hundreds of macros: opening it builds the rows it shows, not
// all of them, and a row built later (scrolled to) is the same row: it
// shows its macro, selects it and opens its menu.
// One group "Many" of `count` macros "Macro 0".. with GUIDs "M-0"..
std::string ManyMacrosStore(int count) {
    nlohmann::json macros = nlohmann::json::array();
    for (int m = 0; m < count; ++m) {
        const std::string name = "Macro " + std::to_string(m);
        macros.push_back(
            macrotest::MacroJson("M-" + std::to_string(m), std::vector<int>(name.begin(), name.end())));
    }
    nlohmann::json group = nlohmann::json::object();
    group["GrpGuid"] = "G-1";
    group["GrpName"] = {77, 97, 110, 121};
    group["MacroInfo"] = std::move(macros);
    nlohmann::json config = nlohmann::json::object();
    config["MacroGrpInfo"] = nlohmann::json::array({std::move(group)});
    // Compact: indented, so many empty step tables would pass the size a
    // settings file may have.
    return config.dump();
}

class MacroPageManyMacrosTest : public MacroPageTest {
protected:
    static constexpr int kMacros = 400;
    void WriteStore() override { dir.Write(kConfig, ManyMacrosStore(kMacros)); }
    int RowsBuilt() {
        int built = 0;
        for (int row = 1; row <= kMacros; ++row)
            built += NodeAt(row)->HasRow() ? 1 : 0;
        return built;
    }
};

TEST_F(MacroPageManyMacrosTest, OpeningTheGroupBuildsTheRowsInViewEachShowingItsMacro) {
    CTreeNodeUI* group = NodeAt(0);
    ASSERT_TRUE(group->GetFolderButton()->Activate());
    window->PM().UpdateLayout();
    const int built = RowsBuilt();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 40);
    // Every node carries its macro and has the first row's height.
    const int height = NodeAt(1)->GetFixedHeight();
    for (int m = 0; m < kMacros; ++m) {
        CTreeNodeUI* node = NodeAt(m + 1);
        EXPECT_EQ(W(node->GetItemText()), L"Macro " + std::to_wstring(m));
        EXPECT_EQ(W(node->GetUserData()), L"M-" + std::to_wstring(m));
        EXPECT_EQ(node->GetFixedHeight(), height);
    }

    // Far down, clicked as a person would once it is scrolled to.
    ClickRow(L"  Macro 350");
    EXPECT_EQ(page->SelectedMacro(), 350);
    EXPECT_TRUE(NodeAt(351)->IsSelected());
    EXPECT_TRUE(NodeAt(351)->GetItemButton()->IsSelected());
    EXPECT_EQ(W(NodeAt(351)->GetItemButton()->GetText()), L"Macro 350");
    EXPECT_LT(RowsBuilt(), 2 * built + 5);
    // Its menu renames it in the file.
    Rename(L"  Macro 350", L"marco_rename", L"Far");
    EXPECT_EQ(W(NodeAt(351)->GetItemButton()->GetText()), L"Far");
    ExpectFileMatchesPage();
}

// A group of more macros than the loop makes rows for in one turn: opening
// it makes them a batch per turn, each batch added to the tree in its turn,
// in the store's order. Whatever needs them all before (a macro added,
// looked up) has the others made at once, as the store holds them then; a
// row that came already works as any other.
class MacroPageSteppedRowsTest : public MacroPageTest {
protected:
    static constexpr int kMacros = 3 * static_cast<int>(MacroRowSteps::kRowsPerTurn) + 7;
    void WriteStore() override { dir.Write(kConfig, ManyMacrosStore(kMacros)); }
    int Rows() { return static_cast<int>(MadeRows().size()); }
    void ExpectEveryMacroInItsPlace(const std::vector<std::wstring>& names) {
        ASSERT_EQ(Rows(), static_cast<int>(names.size()) + 1);
        for (std::size_t m = 0; m < names.size(); ++m)
            ASSERT_EQ(W(NodeAt(static_cast<int>(m) + 1)->GetItemText()), names[m]) << m;
    }
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (int m = 0; m < kMacros; ++m)
            names.push_back(L"Macro " + std::to_wstring(m));
        return names;
    }
    // One turn of the loop.
    void Turn() {
        host->AdvanceTime(1);
        host->RunUntilIdle();
    }
    // Opens the group and lets the loop take turns until some of its rows
    // show, not all.
    void OpenUntilSomeRowsShow() {
        ASSERT_TRUE(NodeAt(0)->GetFolderButton()->Activate());
        for (int turns = 0; Rows() == 1 && turns < 100; ++turns)
            Turn();
        ASSERT_GT(Rows(), 1);
        ASSERT_LT(Rows(), kMacros + 1);
    }
    // A macro added to the open group before all its rows came.
    void ExpectAMacroAddedShowsOnceAtTheEnd() {
        // The group is the one selected: the new macro goes last.
        ASSERT_EQ(page->SelectedGroup(), 0);
        ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
        std::vector<std::wstring> names = Names();
        names.push_back(L"New Macro");
        ExpectEveryMacroInItsPlace(names);
        EXPECT_EQ(page->SelectedMacro(), kMacros);
        // No turn left makes another row.
        Turn();
        ExpectEveryMacroInItsPlace(names);
        ExpectFileMatchesPage();
    }
};

TEST_F(MacroPageSteppedRowsTest, OpeningTheGroupAddsItsRowsABatchPerTurnOfTheLoopInTheStoresOrder) {
    CTreeNodeUI* group = NodeAt(0);
    ASSERT_TRUE(group->GetFolderButton()->Activate());
    EXPECT_TRUE(group->IsExpanded());
    EXPECT_EQ(Rows(), 1) << "the rows come with the loop's turns";
    // Each turn adds a batch after the rows that came before it.
    int turns = 0;
    for (int shown = 1; shown < kMacros + 1 && turns < 100; ++turns) {
        Turn();
        ASSERT_GT(Rows(), shown) << "turn " << turns;
        shown = Rows();
        for (int row = 1; row < shown; ++row)
            ASSERT_EQ(W(NodeAt(row)->GetItemText()), L"Macro " + std::to_wstring(row - 1)) << row;
    }
    EXPECT_GT(turns, 1);
    ExpectEveryMacroInItsPlace(Names());
    for (int row = 1; row <= kMacros; row += kMacros / 7)
        EXPECT_TRUE(NodeAt(row)->IsVisible()) << row;
    // Closed and opened again: nothing is made again.
    ASSERT_TRUE(group->GetFolderButton()->Activate());
    ASSERT_TRUE(group->GetFolderButton()->Activate());
    EXPECT_EQ(Rows(), kMacros + 1);
    ClickRow(L"  Macro " + std::to_wstring(kMacros - 1));
    EXPECT_EQ(page->SelectedMacro(), kMacros - 1);
    ExpectFileMatchesPage();
}

TEST_F(MacroPageSteppedRowsTest, ARowClickedBeforeTheOthersCameSelectsItsMacroAndStaysSelected) {
    OpenUntilSomeRowsShow();
    ClickRow(L"  Macro 3");
    EXPECT_EQ(page->SelectedGroup(), 0);
    EXPECT_EQ(page->SelectedMacro(), 3);
    for (int turns = 0; Rows() < kMacros + 1 && turns < 100; ++turns)
        Turn();
    ExpectEveryMacroInItsPlace(Names());
    EXPECT_EQ(page->SelectedMacro(), 3);
    EXPECT_TRUE(NodeAt(4)->IsSelected());
    ClickRow(L"  Macro " + std::to_wstring(kMacros - 1));
    EXPECT_EQ(page->SelectedMacro(), kMacros - 1);
    ExpectFileMatchesPage();
}

TEST_F(MacroPageSteppedRowsTest, AMacroAddedBeforeAnyRowCameShowsOnceInItsPlace) {
    ASSERT_TRUE(NodeAt(0)->GetFolderButton()->Activate());
    ASSERT_EQ(Rows(), 1);
    ExpectAMacroAddedShowsOnceAtTheEnd();
}

TEST_F(MacroPageSteppedRowsTest, AMacroAddedWhenSomeRowsCameShowsOnceInItsPlace) {
    OpenUntilSomeRowsShow();
    ExpectAMacroAddedShowsOnceAtTheEnd();
}

TEST_F(MacroPageTest, AMacroAddedToAGroupNotOpenedYetIsShownOnceAndSelected) {
    ASSERT_EQ(MadeRows(), (std::vector<std::wstring>{L"Office"}));
    ASSERT_EQ(page->SelectedGroup(), 0);
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    EXPECT_EQ(MadeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste", L"  New Macro"}));
    EXPECT_EQ(page->SelectedMacro(), 2);
    EXPECT_TRUE(NodeAt(3)->IsVisible());
    EXPECT_TRUE(NodeAt(3)->IsSelected());
    ExpectFileMatchesPage();
}

TEST_F(MacroPageTest, StepsAreInsertedBeforeAndAfterAndEditedInThePopups) {
    ClickRow(L"  Copy");
    const std::size_t before = StepTexts().size();
    ASSERT_GE(before, 2u);
    auto* list = static_cast<CListUI*>(Find(window, L"list_Macro_KeyDisplay"));
    ASSERT_EQ(list->GetCurSel(), -1);

    // No row selected: the new step goes first. The menu opens on "after".
    InsertThroughMenu(nullptr, L"menu_Macro_InsertDelay", [&](HWND popup) {
        EXPECT_EQ(TextOfIn(popup, L"lab_Motify_Title"), L"Insert step");
        EXPECT_EQ(TextOfIn(popup, L"edit_Motify_Delay"), L"10");
        SetEditText(popup, L"edit_Motify_Delay", L"12000");
        EXPECT_EQ(TextOfIn(popup, L"edit_Motify_Delay"), L"10000");
        SetEditText(popup, L"edit_Motify_Delay", L"0250");
        ClickIn(popup, L"btn_Motify_Apply");
    });
    EXPECT_EQ(page->InsertPosition(), kInsertAfter);
    ASSERT_EQ(StepTexts().size(), before + 1);
    EXPECT_EQ(StepTexts()[0], L"[Delay]|250 ms");
    EXPECT_EQ(list->GetCurSel(), 0);

    // After the selected row: the new row is selected.
    InsertThroughMenu(L"opt_InsertAfter", L"menu_Macro_InsertMouse", [&](HWND popup) {
        EXPECT_EQ(static_cast<CComboUI*>(FindPaintManager(popup)->FindControl(L"btn_Modify_ListKeyType"))
                      ->GetCurSel(),
                  0);
        ClickIn(popup, L"btn_Motify_Apply");
    });
    EXPECT_EQ(StepTexts()[1], L"Left Click|10 ms");
    EXPECT_EQ(list->GetCurSel(), 1);
    // Before it: the new row takes its place.
    InsertThroughMenu(L"opt_InsertBefor", L"menu_Macro_InsertXY", [&](HWND popup) {
        EXPECT_EQ(TextOfIn(popup, L"edit_Motify_Xvalue"), L"0");
        EXPECT_EQ(TextOfIn(popup, L"edit_Motify_Yvalue"), L"1");
        // A move stops where the device's signed 16-bit field does.
        SetEditText(popup, L"edit_Motify_Xvalue", L"65535");
        ClickIn(popup, L"btn_Motify_Apply");
    });
    EXPECT_EQ(page->InsertPosition(), kInsertBefore);
    EXPECT_EQ(StepTexts()[1], L"[\u2190]:32767,[\u2191]:1|10 ms");
    EXPECT_EQ(StepTexts()[2], L"Left Click|10 ms");
    EXPECT_EQ(list->GetCurSel(), 1);
    ExpectFileMatchesPage();
    const auto file = FileMacro(0, 0).at("macData");
    EXPECT_EQ(file.at("num").get<int>(), static_cast<int>(before) + 3);

    // Editing row 2 in the popup: the left click becomes a right release.
    CControlUI* modify = window->PM().FindSubControlByName(list->GetItemAt(2), L"modify");
    WithPopup([&] { host->Click(Hwnd(), Middle(modify).x, Middle(modify).y); },
              [&](HWND popup) {
                  EXPECT_EQ(TextOfIn(popup, L"lab_Motify_Title"), L"Edit step");
                  static_cast<CComboUI*>(FindPaintManager(popup)->FindControl(L"btn_Modify_MouseType"))
                      ->SelectItem(2, false);
                  static_cast<CCheckBoxUI*>(FindPaintManager(popup)->FindControl(L"btn_Motify_Status"))
                      ->SetCheck(true);
                  ClickIn(popup, L"btn_Motify_Apply");
              });
    EXPECT_EQ(StepTexts()[2], L"Right Click|10 ms");
    const MacroStepTable& steps = page->Store().m_CurMacro.MacData;
    EXPECT_EQ(steps.macVal[2], kStepMouseRight);
    EXPECT_EQ(steps.macSta[2], kStateRelease);
    ExpectFileMatchesPage();

    // Deleting the selected row selects the next one.
    list->SelectItem(1, false);
    ASSERT_TRUE(Click(window, L"btn_Macro_Delete"));
    EXPECT_EQ(StepTexts()[1], L"Right Click|10 ms");
    EXPECT_EQ(list->GetCurSel(), 1);
    ExpectFileMatchesPage();
}

TEST_F(MacroPageTest, APopupResultIsTakenOnlyFromThePopupThatIsOpen) {
    ClickRow(L"  Copy");
    const std::size_t before = StepTexts().size();
    // A result that no open popup sent changes nothing.
    MacroStepView stray;
    stray.code = kStepDelay;
    stray.text = L"[Delay]";
    win::SendMessage(Hwnd(), brisling::WM_MACSET_CLOSE, kInsertAfter, reinterpret_cast<LPARAM>(&stray));
    host->RunUntilIdle();
    EXPECT_EQ(StepTexts().size(), before);
    // Cancel inserts nothing.
    InsertThroughMenu(nullptr, L"menu_Macro_InsertKB",
                      [&](HWND popup) { ClickIn(popup, L"btn_Motify_Cancel"); });
    EXPECT_EQ(StepTexts().size(), before);
}

TEST_F(MacroPageTest, KeysTypedWhileRecordingBecomeRowsAndSteps) {
    // Recording needs a macro.
    ClickRow(L"Office");
    host->QueueIdleAction([&] { ClickIn(win::FindWindow(L"MsgWnd", L"msgwnd"), L"confirm_btn"); });
    ASSERT_TRUE(Click(window, L"btn_Macro_Record"));
    EXPECT_FALSE(page->IsRecording());
    EXPECT_FALSE(static_cast<COptionUI*>(Find(window, L"btn_Macro_Record"))->IsSelected());

    ClickRow(L"  Paste");
    ASSERT_TRUE(Click(window, L"btn_Macro_Record"));
    ASSERT_TRUE(page->IsRecording());
    EXPECT_TRUE(StepTexts().empty());
    const struct {
        bool down;
        UINT vk;
        std::uint32_t at;
    } keys[] = {{true, 'A', 1000}, {false, 'A', 1080}, {true, win::VK_TAB, 1200}, {false, win::VK_TAB, 1230}};
    for (const auto& k : keys) {
        clock = k.at;
        k.down ? host->KeyDown(Hwnd(), k.vk) : host->KeyUp(Hwnd(), k.vk);
        host->RunUntilIdle();
    }
    // Each row shows at once; the last one has the provisional 20 ms.
    EXPECT_EQ(StepTexts(), (std::vector<std::wstring>{L"A|80 ms", L"A|120 ms", L"Tab|30 ms", L"Tab|20 ms"}));
    ASSERT_TRUE(Click(window, L"btn_Macro_Record"));
    EXPECT_FALSE(page->IsRecording());
    EXPECT_FALSE(static_cast<COptionUI*>(Find(window, L"btn_Macro_Record"))->IsSelected());
    const auto data = FileMacro(0, 1).at("macData");
    EXPECT_EQ(data.at("num").get<int>(), 4);
    EXPECT_EQ(data.at("macRpt").get<int>(), 1);
    ExpectFileMatchesPage();
    // The recorded steps read back: presses and releases of A and Tab.
    const MacroStepTable& steps = page->Store().m_CurMacro.MacData;
    EXPECT_EQ(steps.macVal[0], 0x04);
    EXPECT_EQ(steps.macSta[0], kStatePress);
    EXPECT_EQ(steps.macSta[1], kStateRelease);
    EXPECT_EQ(steps.macVal[2], 0x2B);
    EXPECT_EQ(steps.macDly[1], 120);
    // Not recording: Enter answers 0, other keys -2.
    EXPECT_EQ(page->OnRecordKey(win::WM_KEYDOWN, win::VK_RETURN, 0x1C), 0);
    EXPECT_EQ(page->OnRecordKey(win::WM_KEYDOWN, 'B', 0x30), -2);
}

TEST_F(MacroPageTest, LoopOptionsAndTheRepeatCountAreSaved) {
    ClickRow(L"  Copy");
    const struct {
        const wchar_t* option;
        int rptType;
        bool countEnabled;
    } cases[] = {
        {L"opt_Macro_CycleUntilRelease", 2, false},
        {L"opt_Macro_CycleUntilClick", 1, false},
        {L"opt_Macro_ClickUntilRelease", 5, false},
        {L"opt_Macro_CycleTimes", 0, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Click(window, c.option));
        EXPECT_EQ(FileMacro(0, 0).at("macData").at("rptType").get<int>(), c.rptType) << W(c.option);
        EXPECT_EQ(Find(window, L"Edit_Macro_Time")->IsEnabled(), c.countEnabled) << W(c.option);
    }
    // The count edit holds 1..65535; the count is saved when the edit loses focus.
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
    } counts[] = {{L"0", L"1"}, {L"70000", L"65535"}, {L"007", L"7"}};
    for (const auto& c : counts) {
        SetEditText(Hwnd(), L"Edit_Macro_Time", c.typed);
        EXPECT_EQ(TextOfControl(L"Edit_Macro_Time"), c.shown);
    }
    Find(window, L"Edit_Macro_Time")->SetFocus();
    ClickControlAway();
    EXPECT_EQ(FileMacro(0, 0).at("macData").at("macRpt").get<int>(), 7);
    ExpectFileMatchesPage();
}

TEST_F(MacroPageTest, RandomDelayEditsAreCheckedOnAClickElsewhere) {
    ASSERT_TRUE(Click(window, L"opt_Macro_RandomDelay"));
    EXPECT_EQ(Option(L"Macro", L"UseRandomDelay"), L"1");
    EXPECT_TRUE(Find(window, L"edit_Macro_MinRandomDelay")->IsEnabled());
    const struct {
        const wchar_t* min;
        const wchar_t* max;
        const wchar_t* savedMin;
        const wchar_t* savedMax;
    } cases[] = {
        {L"30", L"500", L"30", L"500"},
        {L"20", L"600", L"30", L"600"},
        {L"700", L"600", L"30", L"600"},
        {L"40", L"", L"40", L"600"},
    };
    for (const auto& c : cases) {
        Find(window, L"edit_Macro_MinRandomDelay")->SetText(c.min);
        Find(window, L"edit_Macro_MaxRandomDelay")->SetText(c.max);
        ClickControlAway();
        EXPECT_EQ(Option(L"Macro", L"MinRandomDelay"), c.savedMin) << W(c.min);
        EXPECT_EQ(Option(L"Macro", L"MaxRandomDelay"), c.savedMax) << W(c.min);
        EXPECT_EQ(TextOfControl(L"edit_Macro_MinRandomDelay"), c.savedMin);
    }
    ASSERT_TRUE(Click(window, L"opt_Macro_RandomDelay"));
    EXPECT_EQ(Option(L"Macro", L"UseRandomDelay"), L"0");
    EXPECT_FALSE(Find(window, L"edit_Macro_MinRandomDelay")->IsEnabled());
}

TEST_F(MacroPageTest, ResetAsksFirstAndKeepsABackup) {
    ASSERT_TRUE(Click(window, L"opt_Macro_AddMacGroup"));
    // Declined: nothing changes.
    TreeMenu(L"New Group", L"group_reset", L"cancel_btn");
    EXPECT_EQ(TreeRows().size(), 5u);
    TreeMenu(L"New Group", L"group_reset", L"confirm_btn");
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste"}));
    ExpectFileMatchesPage();
    // The backup holds the configuration as it was before the reset.
    int backups = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "res/MacroDock/MacroData"))
        if (e.path().extension() == ".bak") {
            ++backups;
            const auto kept = nlohmann::json::parse(testsupport::ScopedTempDir::Read(e.path()));
            EXPECT_EQ(kept.at("MacroGrpInfo").size(), 2u);
        }
    EXPECT_EQ(backups, 1);
}

TEST_F(MacroPageTest, AFailedSaveIsReportedAndTheChangeIsKeptAndSavedWithTheNext) {
    // The configuration cannot be replaced any more: a folder took its name.
    fs::remove(dir.path() / kConfig);
    fs::create_directories(dir.path() / kConfig / "blocker");
    std::vector<std::wstring> shown = TreeRows();
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    // The file is written on the writer's thread; its failure comes back
    // to the page as a message.
    EXPECT_FALSE(MacroStore::FlushMacroConfig());
    std::wstring told;
    host->QueueIdleAction([&] {
        const HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
        ASSERT_NE(box, nullptr);
        told = TextOfIn(box, L"MessageText");
        ClickIn(box, L"confirm_btn");
    });
    host->RunUntilIdle();
    EXPECT_EQ(told,
              L"The macros could not be saved. Your changes are kept and saved again with the next change.");
    shown.push_back(L"  New Macro");
    EXPECT_EQ(TreeRows(), shown);
    EXPECT_EQ(page->Store().m_MacroGroups[0].Macros.size(), 3u);

    // Once the file can be written again, the next change writes both.
    fs::remove_all(dir.path() / kConfig);
    ClickRow(L"  Copy");
    ASSERT_TRUE(Click(window, L"opt_Macro_CycleUntilClick"));
    EXPECT_TRUE(MacroStore::FlushMacroConfig());
    ExpectFileMatchesPage();
    EXPECT_EQ(FileRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste", L"  New Macro"}));
}

TEST_F(MacroPageTest, AChangeWhoseSaveCannotBeMadeIsTakenBackAndTold) {
    // Paste carries a binding that makes the configuration exactly as large
    // as the file may be: whatever makes it larger cannot be saved.
    MacroStore& store = page->Store();
    MacroInfo& paste = store.m_MacroGroups[0].Macros[1];
    paste.BindKeysInfo[L"Pad"] = {{L"", L"K"}};
    const std::size_t small = store.ConfigTree().dump().size();
    ASSERT_LT(small, win::kMaxJsonBytes);
    paste.BindKeysInfo[L"Pad"][0].first = CDuiString(std::wstring(win::kMaxJsonBytes - small, L'x').c_str());
    ASSERT_EQ(store.ConfigTree().dump().size(), win::kMaxJsonBytes);
    ClickRow(L"  Copy");
    const std::vector<std::wstring> shown = TreeRows();
    const std::vector<MacroGroup> groups = store.m_MacroGroups;
    const MacroInfo current = store.m_CurMacro;
    ASSERT_TRUE(MacroStore::FlushMacroConfig());
    const std::uint64_t writes = MacroConfigWriter::Instance().WritesDone();
    const std::string file = testsupport::ScopedTempDir::Read(dir.path() / kConfig);

    const auto expectTakenBack = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(TreeRows(), shown);
        EXPECT_TRUE(store.m_MacroGroups == groups);
        EXPECT_TRUE(store.m_CurMacro == current);
        EXPECT_EQ(page->SelectedGroup(), 0);
        EXPECT_EQ(page->SelectedMacro(), 0);
        EXPECT_TRUE(MacroStore::FlushMacroConfig());
        EXPECT_EQ(MacroConfigWriter::Instance().WritesDone(), writes);
        EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / kConfig), file);
    };
    std::vector<std::wstring> told;
    const auto answerBox = [&] {
        host->QueueIdleAction([&] {
            const HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
            ASSERT_NE(box, nullptr);
            told.push_back(TextOfIn(box, L"MessageText"));
            ClickIn(box, L"confirm_btn");
        });
    };
    const std::wstring failed = L"The macros could not be saved; the last saved state is shown.";

    answerBox();
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    host->RunUntilIdle();
    expectTakenBack("a new macro");

    TreeMenu(L"  Copy", L"marco_rename");
    static_cast<CEditUI*>(Find(window, L"EditGrpNodeAll"))->SetText(L"Copy with a longer name");
    answerBox();
    ClickControlAway();
    expectTakenBack("a macro renamed");

    TreeMenu(L"Office", L"group_rename");
    static_cast<CEditUI*>(Find(window, L"EditGrpNodeAll"))->SetText(L"Office with a longer name");
    answerBox();
    ClickControlAway();
    ClickRow(L"  Copy");
    expectTakenBack("a group renamed");

    ASSERT_TRUE(Find(window, L"Edit_Macro_Time")->IsEnabled());
    SetEditText(Hwnd(), L"Edit_Macro_Time", L"65535");
    Find(window, L"Edit_Macro_Time")->SetFocus();
    answerBox();
    ClickControlAway();
    expectTakenBack("a repeat count");
    EXPECT_EQ(told, std::vector<std::wstring>(4, failed));
}

TEST_F(MacroPageTest, EachChangeOnThePageWritesTheFileOnce) {
    const auto writes = [] {
        EXPECT_TRUE(MacroStore::FlushMacroConfig());
        return MacroConfigWriter::Instance().WritesDone();
    };
    ClickRow(L"  Copy");
    std::uint64_t before = writes();
    ASSERT_TRUE(Click(window, L"opt_Macro_AddNewMac"));
    EXPECT_EQ(writes(), before + 1) << "a new macro, made to play once";
    EXPECT_EQ(page->Store().m_MacroGroups[0].Macros[1].MacData.macRpt, 1);
    before = writes();
    ASSERT_TRUE(Click(window, L"opt_Macro_CycleUntilClick"));
    EXPECT_EQ(writes(), before + 1) << "a loop option";
    before = writes();
    Rename(L"  New Macro", L"marco_rename", L"Renamed");
    EXPECT_EQ(writes(), before + 1) << "a rename";
    before = writes();
    TreeMenu(L"  Renamed", L"marco_delete");
    EXPECT_EQ(writes(), before + 1) << "a delete";
    ExpectFileMatchesPage();
}

TEST_F(MacroPageTest, GroupsTravelThroughTheGroupMenuAndAProtectedGroupOnlyAsEncrypt) {
    ClickRow(L"Office");
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "office").string()));
    TreeMenu(L"Office", L"group_export");
    ASSERT_TRUE(fs::exists(dir.path() / "office.Macro.Config"));

    // Imported after the group the menu was opened on, shown and selected.
    ASSERT_TRUE(Click(window, L"opt_Macro_AddMacGroup"));
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "office.Macro.Config").string()));
    TreeMenu(L"Office", L"group_import");
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste", L"Office0", L"  Copy",
                                                     L"  Paste", L"New Group", L"  New Macro"}));
    EXPECT_EQ(page->SelectedGroup(), 1);
    EXPECT_EQ(page->SelectedMacro(), -1);
    ExpectFileMatchesPage();

    // The Encrypt export, imported by that name, gives a protected group.
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "locked").string()));
    TreeMenu(L"Office0", L"group_export_encryption");
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "locked.Macro.Config.Encrypt").string()));
    TreeMenu(L"New Group", L"group_import");
    EXPECT_EQ(TreeRows().back(), L"  Paste");
    ASSERT_EQ(page->SelectedGroup(), 3);
    EXPECT_EQ(page->Store().m_MacroGroups[3].bEncrypt, 1);
    // Its plain export is refused; its Encrypt export is not.
    TreeMenu(L"Office00", L"group_export", L"confirm_btn");
    EXPECT_EQ(host->FileDialogRequests().size(), 4u);
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "again").string()));
    TreeMenu(L"Office00", L"group_export_encryption");
    EXPECT_TRUE(fs::exists(dir.path() / "again.Macro.Config.Encrypt"));
    ExpectFileMatchesPage();

    // A refused file changes nothing and says so.
    const std::vector<std::wstring> shown = TreeRows();
    dir.Write("bad.Macro.Config", "{\"GrpName\": \"Office\"}");
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "bad.Macro.Config").string()));
    TreeMenu(L"Office", L"group_import");
    host->RunUntilIdle();
    const HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOfIn(box, L"MessageText"), L"The file could not be imported.");
    EXPECT_EQ(TreeRows(), shown);
}

TEST_F(MacroPageTest, ThePasswordWindowRetriesAWrongPasswordAndImportsWithTheRightOne) {
    const auto config = nlohmann::json::parse(testsupport::ScopedTempDir::Read(dir.path() / kConfig));
    dir.Write("p.Macro.Config.Encrypt",
              macrotest::Encrypt(config.at("MacroGrpInfo").at(0).dump(), "Brisling 密码"));

    IQueryControlText* const answering = CResourceManager::GetInstance()->GetTextQueryInterface();
    OpenTreeMenu(L"Office");
    std::vector<std::string> seen;
    const auto pwd = [] { return win::FindWindow(L"pwdWnd", L"PassWordWnd"); };
    const auto tip = [&] { return FindPaintManager(pwd())->FindControl(L"label_tip")->IsVisible(); };
    const auto edit = [&] {
        return static_cast<CEditUI*>(FindPaintManager(pwd())->FindControl(L"edit_pwd"));
    };
    host->QueueIdleAction([&] {
        ASSERT_NE(pwd(), nullptr);
        seen.push_back(std::string("masked ") + (edit()->IsPasswordMode() ? "yes" : "no"));
        ClickIn(pwd(), L"check_show"); // shows the password in clear
        ClickIn(pwd(), L"edit_pwd");
        host->Text(pwd(), L"wrong");
        ClickIn(pwd(), L"btn_ok");
    });
    host->QueueIdleAction([&] {
        // Still open, with the tip; typing hides it again.
        ASSERT_NE(pwd(), nullptr);
        seen.push_back(std::string("masked ") + (edit()->IsPasswordMode() ? "yes" : "no"));
        seen.push_back(std::string("tip ") + (tip() ? "shown" : "hidden"));
        ClickIn(pwd(), L"check_show"); // masks it again
        ClickIn(pwd(), L"edit_pwd");
    });
    host->QueueIdleAction([&] {
        edit()->SetSelAll();
        host->Text(pwd(), L"Brisling 密码");
    });
    host->QueueIdleAction([&] {
        seen.push_back(std::string("masked ") + (edit()->IsPasswordMode() ? "yes" : "no"));
        seen.push_back(std::string("tip ") + (tip() ? "shown" : "hidden"));
        host->KeyPress(pwd(), win::VK_RETURN); // Enter is OK
    });
    host->QueueIdleAction([&] {
        // Never left open: a window that did not close is a failure.
        if (pwd()) {
            seen.push_back("still open");
            ClickIn(pwd(), L"btn_close");
        }
    });
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "p.Macro.Config.Encrypt").string()));
    ChooseMenuItem(L"group_import_decryption");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"masked yes", "masked no", "tip shown", "masked yes", "tip hidden"}));
    EXPECT_EQ(pwd(), nullptr);
    EXPECT_EQ(TreeRows(), (std::vector<std::wstring>{L"Office", L"  Copy", L"  Paste", L"Office0", L"  Copy",
                                                     L"  Paste"}));
    EXPECT_EQ(page->SelectedGroup(), 1);
    ASSERT_EQ(page->Store().m_MacroGroups.size(), 2u);
    EXPECT_EQ(page->Store().m_MacroGroups[1].bEncrypt, 0);
    ExpectFileMatchesPage();

    // Cancel and the close button end it without a change.
    for (const wchar_t* button : {L"btn_cancel", L"btn_close"}) {
        OpenTreeMenu(L"Office");
        host->QueueIdleAction([&, button] {
            ASSERT_NE(pwd(), nullptr);
            ClickIn(pwd(), button);
        });
        host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "p.Macro.Config.Encrypt").string()));
        ChooseMenuItem(L"group_import_decryption");
        EXPECT_EQ(pwd(), nullptr);
        EXPECT_EQ(TreeRows().size(), 6u);
    }
    // Whoever answered the text lookups before answers them again.
    EXPECT_EQ(CResourceManager::GetInstance()->GetTextQueryInterface(), answering);
}

TEST_F(MacroPageTest, AnEmptyTreeOffersTheImports) {
    TreeMenu(L"Office", L"GroupDelete");
    ASSERT_TRUE(TreeRows().empty());
    const POINT p = Middle(Find(window, L"tre_Macro_GroupDisplay"));
    host->SetCursorPos(p);
    host->RightClick(Hwnd(), p.x, p.y);
    host->RunUntilIdle();
    const HWND menu = win::FindWindow(L"MenuWnd", nullptr);
    ASSERT_NE(menu, nullptr);
    std::vector<std::wstring> offered;
    CMenuUI* items = nullptr;
    FindPaintManager(menu)->GetRoot()->FindControl(
        [](CControlUI* c, LPVOID found) -> CControlUI* {
            if (c->GetInterface(L"Menu"))
                *static_cast<CMenuUI**>(found) = static_cast<CMenuUI*>(c->GetInterface(L"Menu"));
            return nullptr;
        },
        &items, UIFIND_ALL);
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < items->GetCount(); ++i)
        if (items->GetItemAt(i)->IsVisible())
            offered.push_back(W(items->GetItemAt(i)->GetName()));
    EXPECT_EQ(offered,
              (std::vector<std::wstring>{L"group_import", L"group_import_decryption", L"group_reset"}));
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "none.Macro.Config").string()));
    dir.Write("none.Macro.Config", R"({"GrpName": [78, 101, 119]})");
    ChooseMenuItem(L"group_import");
    EXPECT_EQ(TreeRows(), std::vector<std::wstring>{L"New"});
    ExpectFileMatchesPage();
}

TEST(BindingProfileTextTest, StoredLabelsShowAsTheDevicePagesNameTheirProfiles) {
    const LanguageTexts kept = CurrentLanguage();
    const struct {
        const char* file;
        const wchar_t* mouse2;
        const wchar_t* keyboard4;
    } languages[] = {{"lan_en.ini", L"Profile 2", L"Profile 4"}, {"lan_cn.ini", L"配置 2", L"配置 4"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.file);
        CurrentLanguage() =
            LanguageTexts::Load(std::filesystem::path(SOURCE_ROOT) / "res/Language" / language.file);
        EXPECT_EQ(BindingProfileText(L"MouseProfile2"), language.mouse2);
        EXPECT_EQ(BindingProfileText(L"KBProfile4"), language.keyboard4);
        // Labels of no device page stay as they are.
        for (const wchar_t* other : {L"MouseProfile5", L"KBProfile", L"KBProfile12", L"Profile1", L""})
            EXPECT_EQ(BindingProfileText(other), other);
    }
    CurrentLanguage() = kept;
}

} // namespace
} // namespace brislingtest
