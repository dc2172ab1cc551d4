// Placement that pages' skins use: float controls aligned to an edge or the
// centre, or following the parent's size by fractions; a list header above
// the rows that does not scroll; a plain container that scrolls what does
// not fit.
#include "DuiTestSupport.h"

#include "platform/dui/controls/ListHeader.h"

#include <sstream>

namespace duitest {
namespace {

constexpr const wchar_t* kSkin = LR"(<Window size="400,300">
  <Font id="0" name="DejaVu Sans" size="12" default="true"/>
  <HorizontalLayout name="root">
    <Container name="box" width="200" height="100" bkcolor="#FF202020">
      <Control name="plain" float="true" pos="10,20,40,30"/>
      <Control name="right" float="true" floatalign="right" pos="10,20,40,30"/>
      <Control name="middle" float="true" floatalign="center,vcenter" pos="0,0,30,10"/>
      <Control name="corner" float="true" floatalign="right,bottom" pos="5,5,25,15"/>
      <Control name="stretch" float="0,0,1,0" pos="10,40,-10,60"/>
      <Control name="half" float="0.5,0.5,1,1" pos="0,0,0,0"/>
    </Container>
    <VerticalLayout>
      <List name="table" height="150" vscrollbar="true">
        <ListHeader name="head" height="30">
          <ListHeaderItem name="col_name" text="Name" width="80" sepwidth="4"/>
          <ListHeaderItem name="col_value" text="Value"/>
        </ListHeader>
        <ListLabelElement name="r0" text="a" height="40"/>
        <ListLabelElement name="r1" text="b" height="40"/>
        <ListLabelElement name="r2" text="c" height="40"/>
        <ListLabelElement name="r3" text="d" height="40"/>
      </List>
      <Container name="scroller" vscrollbar="true" height="100">
        <Control name="tall" height="260" bkcolor="#FF00FF00"/>
      </Container>
    </VerticalLayout>
  </HorizontalLayout>
</Window>)";

class PagePlacementTest : public DuiTest {
protected:
    SkinWindow* Open() {
        auto* w = new SkinWindow(kSkin);
        HWND h = w->Create(nullptr, L"Placement", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300);
        EXPECT_NE(h, nullptr);
        host->RunUntilIdle();
        w->PM().UpdateLayout();
        return w;
    }
};

TEST_F(PagePlacementTest, FloatControlsAlignOrFollowTheirParent) {
    SkinWindow* w = Open();
    const RECT box = Find(w, L"box")->GetPos(); // 200 x 100
    ASSERT_EQ(box.right - box.left, 200);
    ASSERT_EQ(box.bottom - box.top, 100);
    auto in = [&](int l, int t, int r, int b) {
        return RECT{box.left + l, box.top + t, box.left + r, box.top + b};
    };
    const struct {
        const wchar_t* name;
        RECT expected;
    } cases[] = {
        {L"plain", in(10, 20, 40, 30)},    {L"right", in(200 - 10 - 30, 20, 200 - 10, 30)},
        {L"middle", in(85, 45, 115, 55)},  {L"corner", in(200 - 5 - 20, 100 - 5 - 10, 200 - 5, 100 - 5)},
        {L"stretch", in(10, 40, 190, 60)}, {L"half", in(100, 50, 200, 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(w, c.name)->GetPos(), c.expected) << win::WideToUtf8(c.name);
    // The parent grows: aligned and fractional controls follow, a plain one stays.
    Find(w, L"box")->SetFixedWidth(300);
    w->PM().UpdateLayout();
    EXPECT_EQ(Find(w, L"plain")->GetPos(), in(10, 20, 40, 30));
    EXPECT_EQ(Find(w, L"right")->GetPos(), in(300 - 40, 20, 300 - 10, 30));
    EXPECT_EQ(Find(w, L"stretch")->GetPos(), in(10, 40, 290, 60));
    EXPECT_EQ(Find(w, L"half")->GetPos(), in(150, 50, 300, 100));
}

TEST_F(PagePlacementTest, ListHeaderStaysAboveTheRowsAndResizesItsColumns) {
    SkinWindow* w = Open();
    auto* list = Find<CListUI>(w, L"table");
    ASSERT_NE(list->GetHeader(), nullptr);
    EXPECT_EQ(list->GetCount(), 4); // the header is no row
    EXPECT_EQ(list->GetItemAt(0)->GetName(), CDuiString(L"r0"));
    const RECT rc = list->GetPos();
    const RECT head = list->GetHeader()->GetPos();
    EXPECT_EQ(head.top, rc.top);
    EXPECT_EQ(head.bottom, rc.top + 30);
    EXPECT_EQ(Find(w, L"r0")->GetPos().top, rc.top + 30);
    // 160 of rows in 120: the rows scroll, the header does not.
    EXPECT_EQ(list->GetScrollRange().cy, 40);
    list->EndDown();
    EXPECT_EQ(Find(w, L"r0")->GetPos().top, rc.top + 30 - 40);
    EXPECT_EQ(list->GetHeader()->GetPos(), head);
    // Hits on the header reach its items; a row hidden under it is not hit.
    const RECT name = Find(w, L"col_name")->GetPos();
    EXPECT_EQ(w->PM().FindControl(POINT{name.left + 10, name.top + 5}), Find(w, L"col_name"));

    // Dragging the title's right edge resizes the column, with the resize shape.
    const POINT edge{name.right - 2, (name.top + name.bottom) / 2};
    host->MouseMove(w->GetHWND(), edge.x, edge.y);
    host->RunUntilIdle();
    EXPECT_EQ(w->PM().GetCursor(), IDC_SIZEWE);
    host->LeftDown(w->GetHWND(), edge.x, edge.y);
    host->MouseMove(w->GetHWND(), edge.x + 30, edge.y);
    host->LeftUp(w->GetHWND(), edge.x + 30, edge.y);
    host->RunUntilIdle();
    w->PM().UpdateLayout();
    EXPECT_EQ(Find(w, L"col_name")->GetPos().right - Find(w, L"col_name")->GetPos().left, 80 + 30);
    EXPECT_TRUE(w->Of({L"headerclick"}).empty());
    // A click on the title itself reports it.
    host->Click(w->GetHWND(), name.left + 10, name.top + 5);
    host->RunUntilIdle();
    ASSERT_EQ(w->Of({L"headerclick"}).size(), 1u);
    EXPECT_EQ(w->Of({L"headerclick"})[0].sender, L"col_name");
}

TEST_F(PagePlacementTest, PlainContainerScrollsWhatDoesNotFit) {
    SkinWindow* w = Open();
    auto* scroller = Find<CContainerUI>(w, L"scroller");
    ASSERT_NE(scroller->GetVerticalScrollBar(), nullptr);
    EXPECT_TRUE(scroller->GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(scroller->GetScrollRange().cy, 160);
    const int top = Find(w, L"tall")->GetPos().top;
    const RECT rc = scroller->GetPos();
    host->Wheel(w->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, -120);
    host->RunUntilIdle();
    EXPECT_GT(scroller->GetScrollPos().cy, 0);
    EXPECT_EQ(Find(w, L"tall")->GetPos().top, top - scroller->GetScrollPos().cy);
    // A relayout keeps the scrolled place.
    w->PM().NeedUpdate();
    w->PM().UpdateLayout();
    EXPECT_EQ(Find(w, L"tall")->GetPos().top, top - scroller->GetScrollPos().cy);
    scroller->EndDown();
    EXPECT_EQ(scroller->GetScrollPos().cy, 160);
}

// A list lays out only the rows it shows: a row out of view takes its
// place, and its content follows when it is scrolled into view, where a
// click reaches it; a wider list lays out its rows at the new width.
TEST_F(PagePlacementTest, AListLaysOutTheRowsInViewAndTheOthersWhenTheyAreScrolledIn) {
    SkinWindow* w = Open();
    auto* list = Find<CListUI>(w, L"table");
    list->RemoveAll();
    std::vector<CControlUI*> labels;
    for (int i = 0; i < 50; ++i) {
        auto* row = new CListContainerElementUI;
        row->SetFixedHeight(40);
        auto* label = new CLabelUI;
        label->SetName((L"label" + std::to_wstring(i)).c_str());
        label->SetText(std::to_wstring(i).c_str());
        row->Add(label);
        ASSERT_TRUE(list->Add(row));
        labels.push_back(label);
    }
    w->PM().UpdateLayout();
    const auto laidOutIn = [](CControlUI* label) { return label->GetPos() == label->GetParent()->GetPos(); };
    EXPECT_TRUE(laidOutIn(labels[0]));
    CControlUI* far = labels[40]->GetParent();
    EXPECT_TRUE(far->IsUpdateNeeded());
    EXPECT_FALSE(laidOutIn(labels[40]));

    list->EnsureVisible(list->GetItemIndex(far));
    EXPECT_TRUE(laidOutIn(labels[40]));
    const RECT shown = list->GetPos();
    const RECT place = labels[40]->GetPos();
    EXPECT_GE(place.top, shown.top);
    EXPECT_LE(place.bottom, shown.bottom);
    EXPECT_EQ(w->PM().FindControl(POINT{place.left + 5, place.top + 5}), labels[40]);

    list->SetFixedWidth(300);
    w->PM().UpdateLayout();
    EXPECT_EQ(labels[40]->GetPos().right - labels[40]->GetPos().left,
              far->GetPos().right - far->GetPos().left);
    EXPECT_TRUE(laidOutIn(labels[40]));
    list->HomeUp();
    EXPECT_TRUE(laidOutIn(labels[0]));
    EXPECT_EQ(far->GetPos().right - far->GetPos().left, labels[0]->GetPos().right - labels[0]->GetPos().left);
}

} // namespace
} // namespace duitest
