// The rows of a tree view follow its nodes: a node's subtree comes right
// after it, children in their order, through inserts and removes at the
// end, in the middle and at the front. Row indexes are answered for rows of
// the view only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dui/controls/Tree.h"
#include "platform/win/Text.h"

namespace {

using DuiLib::CListUI;
using DuiLib::CTreeNodeUI;
using DuiLib::CTreeViewUI;

CTreeNodeUI* Node(const wchar_t* text) {
    auto* node = new CTreeNodeUI;
    node->SetItemText(text);
    return node;
}

// The texts of the view's rows, in row order; "!" marks a row whose
// GetItemIndex is not its place.
std::vector<std::string> Rows(CTreeViewUI& view) {
    std::vector<std::string> rows;
    for (int i = 0; i < view.GetCount(); ++i) {
        auto* node = static_cast<CTreeNodeUI*>(view.GetItemAt(i)->GetInterface(L"TreeNode"));
        std::string text = win::WideToUtf8(node->GetItemText().GetData());
        if (view.GetItemIndex(node) != i)
            text += "!";
        rows.push_back(text);
    }
    return rows;
}

using Texts = std::vector<std::string>;

TEST(TreeOrderTest, RowsFollowTheNodesThroughInsertsAndRemoves) {
    CTreeViewUI view;
    CTreeNodeUI* a = Node(L"a");
    CTreeNodeUI* b = Node(L"b");
    ASSERT_TRUE(view.Add(a));
    ASSERT_TRUE(view.Add(b));
    // Children appended to the first group come before the second group.
    CTreeNodeUI* a1 = Node(L"a1");
    CTreeNodeUI* a2 = Node(L"a2");
    a->AddChildNode(a1);
    a->AddChildNode(a2);
    b->AddChildNode(Node(L"b1"));
    EXPECT_EQ(Rows(view), (Texts{"a", "a1", "a2", "b", "b1"}));

    // A grandchild goes after its parent, before the parent's next sibling.
    a1->AddChildNode(Node(L"a1x"));
    EXPECT_EQ(Rows(view), (Texts{"a", "a1", "a1x", "a2", "b", "b1"}));

    // In the middle and at the front of a parent's children.
    a->AddChildNodeAt(Node(L"a1.5"), 1);
    a->AddChildNodeAt(Node(L"a0"), 0);
    EXPECT_EQ(Rows(view), (Texts{"a", "a0", "a1", "a1x", "a1.5", "a2", "b", "b1"}));

    // Removing a node removes its subtree; later inserts still land in place.
    ASSERT_TRUE(view.Remove(a1));
    EXPECT_EQ(Rows(view), (Texts{"a", "a0", "a1.5", "a2", "b", "b1"}));
    a->AddChildNodeAt(Node(L"a1b"), 1);
    a->AddChildNode(Node(L"a3"));
    EXPECT_EQ(Rows(view), (Texts{"a", "a0", "a1b", "a1.5", "a2", "a3", "b", "b1"}));
    ASSERT_TRUE(view.Remove(a));
    EXPECT_EQ(Rows(view), (Texts{"b", "b1"}));
    b->AddChildNode(Node(L"b2"));
    EXPECT_EQ(Rows(view), (Texts{"b", "b1", "b2"}));
}

TEST(TreeOrderTest, ManyChildrenAppendedStayInOrder) {
    CTreeViewUI view;
    CTreeNodeUI* first = Node(L"first");
    CTreeNodeUI* second = Node(L"second");
    view.Add(first);
    view.Add(second);
    constexpr int kChildren = 500;
    for (int i = 0; i < kChildren; ++i)
        first->AddChildNode(Node(std::to_wstring(i).c_str()));
    ASSERT_EQ(view.GetCount(), kChildren + 2);
    const Texts rows = Rows(view);
    for (int i = 0; i < kChildren; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1], std::to_string(i));
    EXPECT_EQ(rows.back(), "second");
}

TEST(TreeOrderTest, IndexOnlyForRowsOfThisView) {
    CTreeViewUI view;
    CTreeViewUI other;
    CTreeNodeUI* mine = Node(L"mine");
    CTreeNodeUI* theirs = Node(L"theirs");
    view.Add(mine);
    other.Add(theirs);
    const std::unique_ptr<CTreeNodeUI> loose(Node(L"loose"));
    EXPECT_EQ(view.GetItemIndex(mine), 0);
    EXPECT_EQ(view.GetItemIndex(theirs), -1);
    EXPECT_EQ(view.GetItemIndex(loose.get()), -1);
    EXPECT_EQ(view.GetItemIndex(nullptr), -1);
    // Taken out but kept: no longer a row, though it still names the view.
    ASSERT_TRUE(view.Remove(mine, true));
    EXPECT_EQ(view.GetItemIndex(mine), -1);
    view.Add(mine);
    EXPECT_EQ(view.GetItemIndex(mine), 0);
}

} // namespace

TEST(TreeOrderTest, ChildrenLeftToAMakerAreMadeOnceWhenFirstNeeded) {
    CTreeViewUI view;
    CTreeNodeUI* a = Node(L"a");
    CTreeNodeUI* b = Node(L"b");
    CTreeNodeUI* c = Node(L"c");
    ASSERT_TRUE(view.Add(a));
    ASSERT_TRUE(view.Add(b));
    ASSERT_TRUE(view.Add(c));
    int made = 0;
    const auto maker = [&made](CTreeNodeUI& node) {
        ++made;
        node.AddChildNode(Node(L"x1"));
        node.AddChildNode(Node(L"x2"));
    };
    a->SetChildMaker(maker);
    b->SetChildMaker(maker);
    a->Expand(false);
    b->Expand(false);
    // Not made yet, but the nodes show their folder buttons as for children.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Rows(view), (Texts{"a", "b", "c"}));
    EXPECT_TRUE(a->GetFolderButton()->IsVisible());
    EXPECT_FALSE(c->GetFolderButton()->IsVisible());

    // Opening makes them, in place and shown.
    ASSERT_TRUE(b->Expand(true));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Rows(view), (Texts{"a", "b", "x1", "x2", "c"}));
    EXPECT_TRUE(view.GetItemAt(2)->IsVisible());
    // Asked for without opening: made and hidden under the closed node.
    a->MakeChildren();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Rows(view), (Texts{"a", "x1", "x2", "b", "x1", "x2", "c"}));
    EXPECT_FALSE(view.GetItemAt(1)->IsVisible());
    EXPECT_FALSE(a->HasChildMaker());
    // Never again.
    a->Expand(true);
    b->Expand(false);
    b->Expand(true);
    a->MakeChildren();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Rows(view), (Texts{"a", "x1", "x2", "b", "x1", "x2", "c"}));
}

TEST(TreeOrderTest, ANodeRemovedBeforeItsChildrenWereMadeTakesItsMakerAlong) {
    CTreeViewUI view;
    CTreeNodeUI* a = Node(L"a");
    ASSERT_TRUE(view.Add(a));
    ASSERT_TRUE(view.Add(Node(L"b")));
    bool made = false;
    a->SetChildMaker([&made](CTreeNodeUI&) { made = true; });
    ASSERT_TRUE(view.Remove(a));
    EXPECT_EQ(Rows(view), (Texts{"b"}));
    view.RemoveAll();
    EXPECT_FALSE(made);
}
