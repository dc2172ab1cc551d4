// What pages do with the mouse wheel and with options bound to tab pages:
// a notch scrolls about three rows of a list (or the step the skin names);
// an option bound to a tab layout shows its page when it is selected.
#include "DuiTestSupport.h"

#include <sstream>

namespace duitest {
namespace {

// A 200-row list (rows 20 high) beside a plain container whose content is
// taller than it, and two options bound to the pages of a tab layout.
std::wstring PageSkin(const wchar_t* listAttributes) {
    std::wostringstream xml;
    xml << LR"(<Window size="400,300"><Font id="0" name="DejaVu Sans" size="12" default="true"/>
      <HorizontalLayout name="root">
        <List name="rows" width="150" vscrollbar="true" )"
        << listAttributes << L">";
    for (int i = 0; i < 200; ++i)
        xml << L"<ListLabelElement name=\"row" << i << L"\" text=\"Row " << i << L"\" height=\"20\"/>";
    xml << LR"(</List>
        <VerticalLayout>
          <HorizontalLayout height="30">
            <Option name="show_a" group="pages" text="A" width="60" bindtabindex="0" bindtablayoutname="pages" selected="true"/>
            <Option name="show_b" group="pages" text="B" width="60" bindtabindex="1" bindtablayoutname="pages"/>
            <Option name="show_missing" group="pages" text="C" width="60" bindtabindex="7" bindtablayoutname="pages"/>
            <Option name="show_nothing" group="pages" text="D" width="60" bindtabindex="1" bindtablayoutname="no_such_layout"/>
          </HorizontalLayout>
          <TabLayout name="pages">
            <Label name="page_a" text="first page"/>
            <Label name="page_b" text="second page"/>
          </TabLayout>
        </VerticalLayout>
      </HorizontalLayout></Window>)";
    return xml.str();
}

class WheelAndTabsTest : public DuiTest {
protected:
    SkinWindow* Open(const wchar_t* listAttributes = L"") {
        auto* w = new SkinWindow(PageSkin(listAttributes));
        HWND h = w->Create(nullptr, L"Pages", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300);
        EXPECT_NE(h, nullptr);
        host->RunUntilIdle();
        w->PM().UpdateLayout();
        return w;
    }
    // The first row whose bottom lies below the list's top.
    int FirstVisibleRow(SkinWindow* w) {
        auto* list = Find<CListUI>(w, L"rows");
        const RECT inner = list->GetClientPos();
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->GetPos().bottom > inner.top)
                return i;
        return -1;
    }
};

TEST_F(WheelAndTabsTest, NotchesScrollThreeRowsOrTheSkinsStep) {
    const struct {
        const wchar_t* attributes;
        int notchesDown;
        int notchesUp;
        int firstRow;
    } cases[] = {
        {L"", 1, 0, 3},
        {L"", 5, 0, 15},
        {L"", 5, 2, 9},
        {L"", 100, 0, 200 - 300 / 20},        // stops at the end
        {L"scrollstepsize=\"40\"", 5, 0, 10}, // one step of 40 a notch
        {L"scrollstepsize=\"40\"", 5, 5, 0},
    };
    for (const auto& c : cases) {
        SkinWindow* w = Open(c.attributes);
        ASSERT_EQ(FirstVisibleRow(w), 0);
        for (int i = 0; i < c.notchesDown; ++i)
            host->Wheel(w->GetHWND(), 60, 100, -120);
        for (int i = 0; i < c.notchesUp; ++i)
            host->Wheel(w->GetHWND(), 60, 100, 120);
        host->RunUntilIdle();
        EXPECT_EQ(FirstVisibleRow(w), c.firstRow)
            << c.notchesDown << " down, " << c.notchesUp << " up, " << win::WideToUtf8(c.attributes);
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
    }
}

TEST_F(WheelAndTabsTest, OptionsShowTheTabPageTheyAreBoundTo) {
    SkinWindow* w = Open();
    auto* pages = Find<CTabLayoutUI>(w, L"pages");
    ASSERT_EQ(pages->GetCurSel(), 0);
    const struct {
        const wchar_t* option;
        int page; // the tab's page afterwards
        bool tabselect;
    } cases[] = {
        {L"show_b", 1, true},        {L"show_a", 0, true},
        {L"show_missing", 0, false}, // no such page: the tab stays
        {L"show_nothing", 0, false}, // no such layout
        {L"show_b", 1, true},
    };
    for (const auto& c : cases) {
        w->notes.clear();
        const RECT rc = Find(w, c.option)->GetPos();
        host->Click(w->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        EXPECT_TRUE(Find<COptionUI>(w, c.option)->IsSelected()) << win::WideToUtf8(c.option);
        EXPECT_EQ(pages->GetCurSel(), c.page) << win::WideToUtf8(c.option);
        EXPECT_EQ(Find(w, L"page_b")->IsVisible(), c.page == 1) << win::WideToUtf8(c.option);
        EXPECT_EQ(w->Of({L"tabselect"}).size(), c.tabselect ? 1u : 0u) << win::WideToUtf8(c.option);
    }
    // Selected from code, with or without notifications, the page follows too.
    Find<COptionUI>(w, L"show_a")->Selected(true, false);
    EXPECT_EQ(pages->GetCurSel(), 0);
}

} // namespace
} // namespace duitest
