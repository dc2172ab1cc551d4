// Nodes whose rows are made when first shown: a view of hundreds of them
// makes the rows it lays out in view, each once, and a row made late shows
// what was set on its node before (text, selection, folder button, indent)
// and what its maker adds, as a row made at once would.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

class TreeRowsWhenShownTest : public DuiTest {
protected:
    // The test window's tree (140 x 100) emptied, with a group node of
    // `count` children whose rows are made when shown; `made` counts them.
    CTreeNodeUI* GroupOf(SkinWindow* w, int count) {
        tree = Find<CTreeViewUI>(w, L"tree");
        tree->EnableScrollBar(true, false);
        tree->RemoveAll();
        auto* group = new CTreeNodeUI;
        group->SetItemText(L"Group");
        tree->Add(group);
        std::vector<CTreeNodeUI*> children;
        for (int i = 0; i < count; ++i) {
            auto* child = new CTreeNodeUI([this](CTreeNodeUI& row) {
                ++made;
                auto* mark = new CLabelUI;
                mark->SetName(L"row_mark");
                mark->SetFixedWidth(10);
                row.Add(mark);
            });
            child->SetFixedHeight(20);
            child->SetItemText((L"Row " + std::to_wstring(i)).c_str());
            children.push_back(child);
        }
        group->AddChildNodes(children);
        return group;
    }
    CTreeNodeUI* Child(CTreeNodeUI* group, int i) { return group->GetChildNode(i); }
    int RowsMade(CTreeNodeUI* group) {
        int rows = 0;
        for (int i = 0; i < group->GetCountChild(); ++i)
            rows += Child(group, i)->HasRow() ? 1 : 0;
        return rows;
    }

    CTreeViewUI* tree = nullptr;
    int made = 0;
};

TEST_F(TreeRowsWhenShownTest, OnlyTheRowsLaidOutInViewAreMadeEachOnce) {
    SkinWindow* w = OpenAllControls();
    CTreeNodeUI* group = GroupOf(w, 500);
    w->PM().UpdateLayout();
    // 100 pixels show the group's row and four of 20: at most those are made.
    EXPECT_GT(made, 0);
    EXPECT_LE(made, 5);
    EXPECT_EQ(RowsMade(group), made);
    EXPECT_TRUE(Child(group, 0)->HasRow());
    EXPECT_FALSE(Child(group, 250)->HasRow());
    // Every node keeps its place and height: the view scrolls over them all.
    EXPECT_EQ(tree->GetScrollRange().cy, 22 + 500 * 20 - 100);
    EXPECT_EQ(Child(group, 250)->GetItemText(), CDuiString(L"Row 250"));

    // Scrolled to the end: the last rows are made, not those between.
    const int before = made;
    tree->EnsureVisible(tree->GetItemIndex(Child(group, 499)));
    w->PM().UpdateLayout();
    EXPECT_TRUE(Child(group, 499)->HasRow());
    EXPECT_FALSE(Child(group, 250)->HasRow());
    EXPECT_LE(made - before, 6);
    // Back at the top nothing is made again.
    tree->EnsureVisible(0);
    w->PM().UpdateLayout();
    const int after = made;
    tree->EnsureVisible(tree->GetItemIndex(Child(group, 499)));
    w->PM().UpdateLayout();
    EXPECT_EQ(made, after);

    // Closed and opened again, rows made stay made; none is made twice.
    group->Expand(false);
    w->PM().UpdateLayout();
    group->Expand(true);
    w->PM().UpdateLayout();
    EXPECT_EQ(RowsMade(group), made);
}

TEST_F(TreeRowsWhenShownTest, ARowMadeLateShowsWhatItsNodeWasGivenBefore) {
    SkinWindow* w = OpenAllControls();
    CTreeNodeUI* group = GroupOf(w, 300);
    w->PM().UpdateLayout();
    CTreeNodeUI* late = Child(group, 200);
    CTreeNodeUI* early = Child(group, 0);
    ASSERT_FALSE(late->HasRow());
    ASSERT_TRUE(early->HasRow());
    // Renamed and selected while it has no row.
    late->SetItemText(L"Renamed");
    EXPECT_EQ(late->GetItemText(), CDuiString(L"Renamed"));
    ASSERT_TRUE(tree->SelectItem(tree->GetItemIndex(late), false));
    w->PM().UpdateLayout();
    // Selecting it scrolled it into view, which made its row.
    ASSERT_TRUE(late->HasRow());
    EXPECT_EQ(late->GetItemButton()->GetText(), CDuiString(L"Renamed"));
    EXPECT_TRUE(late->GetItemButton()->IsSelected());
    EXPECT_FALSE(early->GetItemButton()->IsSelected());
    // Its maker's part, placed in its row after the item button; its indent
    // that of its sibling made at once.
    EXPECT_NE(w->PM().FindSubControlByName(late, L"row_mark"), nullptr);
    EXPECT_EQ(late->GetItemButton()->GetPos().left, early->GetItemButton()->GetPos().left);
    EXPECT_EQ(late->GetFolderButton()->IsVisible(), early->GetFolderButton()->IsVisible());

    // Asking for a part makes the row, laid out or not.
    CTreeNodeUI* asked = Child(group, 150);
    ASSERT_FALSE(asked->HasRow());
    EXPECT_EQ(asked->GetItemButton()->GetText(), CDuiString(L"Row 150"));
    EXPECT_TRUE(asked->HasRow());
    // A row that gets children of its own shows its folder button.
    CTreeNodeUI* parent = Child(group, 120);
    parent->AddChildNode(new CTreeNodeUI);
    ASSERT_FALSE(parent->HasRow());
    EXPECT_TRUE(parent->GetFolderButton()->IsVisible());
}

// A sub-skin built onto a node made elsewhere gives what building the
// node from it gives.
TEST_F(TreeRowsWhenShownTest, ASkinBuiltOntoANodeGivesTheSkinsNode) {
    SkinWindow* w = OpenAllControls();
    const wchar_t* skin =
        L"<TreeNode height=\"28\" itemattr=\"textpadding=&quot;16,0,4,0&quot; textcolor=&quot;#FFC9CDD2&quot;\">"
        L"<Label name=\"node_extra\" width=\"14\"/></TreeNode>";
    CDialogBuilder builder;
    auto* built = static_cast<CTreeNodeUI*>(builder.Create(skin, nullptr, nullptr, &w->PM()));
    ASSERT_NE(built, nullptr);
    std::unique_ptr<CTreeNodeUI> owned(built);
    CTreeNodeUI onto([](CTreeNodeUI&) {});
    ASSERT_TRUE(builder.BuildInto(&onto, nullptr, &w->PM()));
    EXPECT_EQ(onto.GetFixedHeight(), 28);
    EXPECT_EQ(onto.GetItemButton()->GetTextColor(), built->GetItemButton()->GetTextColor());
    EXPECT_EQ(onto.GetItemButton()->GetTextPadding(), built->GetItemButton()->GetTextPadding());
    ASSERT_EQ(onto.GetTreeNodeHoriznotal()->GetCount(), built->GetTreeNodeHoriznotal()->GetCount());
    EXPECT_EQ(onto.GetTreeNodeHoriznotal()->GetItemAt(4)->GetName(), CDuiString(L"node_extra"));
    // A window skin is no node's.
    CDialogBuilder window;
    std::unique_ptr<CControlUI> label(window.Create(L"<Window><Label/></Window>", nullptr, nullptr, &w->PM()));
    ASSERT_NE(label, nullptr);
    CTreeNodeUI other([](CTreeNodeUI&) {});
    EXPECT_FALSE(window.BuildInto(&other, nullptr, &w->PM()));
}

} // namespace
} // namespace duitest
