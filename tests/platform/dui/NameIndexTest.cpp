// FindControl(name) answers from an index kept up to date as controls are
// added, renamed, moved between windows and removed; names shared by rows of
// one sub-skin give the first in tree order.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

class NameIndexTest : public DuiTest {};

TEST_F(NameIndexTest, FollowsTheTreeThroughChanges) {
    SkinWindow* w = OpenAllControls();
    CPaintManagerUI& pm = w->PM();
    auto* box = Find<CContainerUI>(w, L"float_box");

    // Added, then renamed.
    auto* added = new CLabelUI;
    added->SetName(L"added");
    ASSERT_TRUE(box->Add(added));
    EXPECT_EQ(pm.FindControl(L"added"), added);
    added->SetName(L"renamed");
    EXPECT_EQ(pm.FindControl(L"added"), nullptr);
    EXPECT_EQ(pm.FindControl(L"renamed"), added);

    // Taken out without being destroyed, then put back.
    ASSERT_TRUE(box->Remove(added, true));
    EXPECT_EQ(pm.FindControl(L"renamed"), nullptr);
    ASSERT_TRUE(box->Add(added));
    EXPECT_EQ(pm.FindControl(L"renamed"), added);

    // Destroyed with its container (a subtree goes at once).
    auto* row = Find<CContainerUI>(w, L"row5");
    ASSERT_TRUE(Find<CContainerUI>(w, L"root")->Remove(row));
    host->RunUntilIdle();
    for (const wchar_t* gone : {L"row5", L"float_box", L"float_label", L"renamed", L"Pallet"})
        EXPECT_EQ(pm.FindControl(gone), nullptr) << win::WideToUtf8(gone);
    EXPECT_NE(pm.FindControl(L"btn_ok"), nullptr);

    // A control built for this window but not placed in its tree.
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> loose(builder.Create(L"<Label name=\"loose\"/>", nullptr, nullptr, &pm));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(pm.FindControl(L"loose"), nullptr);
    EXPECT_EQ(pm.FindControl(L""), nullptr);
    EXPECT_EQ(pm.FindControl(nullptr), nullptr);
}

TEST_F(NameIndexTest, SharedNamesGiveTheFirstInTreeOrderAndSubControlsTheirOwn) {
    SkinWindow* w = OpenAllControls();
    auto* list = Find<CListUI>(w, L"list_items");
    std::vector<CControlUI*> rows;
    for (int i = 0; i < 3; ++i) {
        CDialogBuilder builder;
        CControlUI* row = builder.Create(L"<ListContainerElement name=\"shared_row\" height=\"20\"><Label "
                                         L"name=\"cell\"/></ListContainerElement>",
                                         nullptr, nullptr, &w->PM());
        ASSERT_NE(row, nullptr);
        rows.push_back(row);
    }
    // Added out of order: the one at index 0 comes first in the tree.
    ASSERT_TRUE(list->Add(rows[0]));
    ASSERT_TRUE(list->AddAt(rows[1], 0));
    ASSERT_TRUE(list->Add(rows[2]));
    EXPECT_EQ(w->PM().FindControl(L"shared_row"), rows[1]);
    for (CControlUI* row : rows) {
        CControlUI* cell = w->PM().FindSubControlByName(row, L"cell");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetParent(), row);
    }
    EXPECT_EQ(w->PM().FindSubControlByName(rows[0], L"btn_ok"), nullptr);
}

} // namespace
} // namespace duitest
