// The option container: creation by tag, child placement, alignment
// attributes, visibility passed to the children, and option behaviour.
#include "UiKitTestSupport.h"

#include "uikit/VerticalLayoutEx.h"

namespace uikittest {
namespace {

const wchar_t* const kVerticalSkin = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200">
  <VerticalLayout name="root">
    <VerticalLayoutEx name="item_a" height="60" group="items" inset="5,6,7,8" bkcolor="#FF202020" selectedbkcolor="#FF00A2E8">
      <Label name="a_name" text="first" maxwidth="40" mouse="false"/>
      <Label name="a_value" text="1" mouse="false"/>
    </VerticalLayoutEx>
    <VerticalLayoutEx name="item_b" height="60" group="items">
      <Label name="b_name" text="second" mouse="false"/>
    </VerticalLayoutEx>
    <Control name="fill"/>
  </VerticalLayout>
</Window>)";

class VerticalLayoutExTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        createControl = [](LPCTSTR tag) { return CreateUiKitControl(tag); };
        window = Open(kVerticalSkin, 300, 200);
        ASSERT_NE(window, nullptr);
        window->PM().UpdateLayout();
    }
    CVerticalLayoutExUI* Item(const wchar_t* name) {
        return static_cast<CVerticalLayoutExUI*>(
            static_cast<COptionUI*>(window->PM().FindControl(name)->GetInterface(L"CVerticalLayoutExUI")));
    }
    CControlUI* Find(const wchar_t* name) { return window->PM().FindControl(name); }
    TestWindow* window = nullptr;
};

TEST_F(VerticalLayoutExTest, MadeForItsTagOnly) {
    for (const wchar_t* tag : {L"verticallayoutex", L"VerticalLayout", L"Foo", L""})
        EXPECT_EQ(CreateUiKitControl(tag), nullptr);
    CControlUI* made = CreateUiKitControl(L"VerticalLayoutEx");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClass(), L"ContainerUI");
    EXPECT_NE(made->GetInterface(L"IContainer"), nullptr);
    EXPECT_EQ(made->GetInterface(L"COptionUI"), made->GetInterface(L"CVerticalLayoutExUI"));
    delete made;
}

TEST_F(VerticalLayoutExTest, ChildrenCoverTheInnerAreaWithinTheirMaximum) {
    CVerticalLayoutExUI* a = Item(L"item_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCount(), 2);
    const RECT item = a->GetPos();
    const RECT inner{item.left + 5, item.top + 6, item.right - 7, item.bottom - 8};
    EXPECT_EQ(Find(L"a_name")->GetPos(), (RECT{inner.left, inner.top, inner.left + 40, inner.bottom}));
    EXPECT_EQ(Find(L"a_value")->GetPos(), inner);
}

TEST_F(VerticalLayoutExTest, AlignmentAttributesTakeOnlyTheirWords) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        UINT align;
        UINT valign;
    };
    const Case cases[] = {{L"childalign", L"center", 1, 0},   {L"childalign", L"right", 2, 0},
                          {L"childalign", L"middle", 0, 0},   {L"childalign", L"Right", 0, 0},
                          {L"childvalign", L"vcenter", 0, 4}, {L"childvalign", L"bottom", 0, 8},
                          {L"childvalign", L"center", 0, 0},  {L"CHILDALIGN", L"left", 0, 0}};
    for (const auto& c : cases) {
        CVerticalLayoutExUI control;
        control.SetAttribute(c.name, c.value);
        EXPECT_EQ(control.GetChildAlign(), c.align) << c.name << "=" << c.value;
        EXPECT_EQ(control.GetChildVAlign(), c.valign) << c.name << "=" << c.value;
    }
    CVerticalLayoutExUI control;
    control.SetAttribute(L"childalign", L"right");
    control.SetAttribute(L"childalign", L"middle");
    EXPECT_EQ(control.GetChildAlign(), 2u);
    control.SetAttribute(L"mousechild", L"1");
    EXPECT_FALSE(control.IsMouseChildEnabled());
    control.SetAttribute(L"scrollstepsize", L"-3");
    EXPECT_EQ(control.GetScrollStepSize(), 0);
}

TEST_F(VerticalLayoutExTest, HidingTheOptionHidesItsChildren) {
    CVerticalLayoutExUI* a = Item(L"item_a");
    a->SetVisible(false);
    EXPECT_FALSE(Find(L"a_name")->IsVisible());
    EXPECT_FALSE(Find(L"a_value")->IsVisible());
    a->SetVisible(true);
    EXPECT_TRUE(Find(L"a_name")->IsVisible());
    EXPECT_TRUE(Find(L"a_value")->IsVisible());
}

TEST_F(VerticalLayoutExTest, ClickSelectsItAsAWholeWithinItsGroup) {
    ASSERT_TRUE(ClickControl(window->GetHWND(), L"a_value"));
    host->RunUntilIdle();
    EXPECT_TRUE(Item(L"item_a")->IsSelected());
    ASSERT_TRUE(ClickControl(window->GetHWND(), L"item_b"));
    host->RunUntilIdle();
    EXPECT_TRUE(Item(L"item_b")->IsSelected());
    EXPECT_FALSE(Item(L"item_a")->IsSelected());
}

TEST_F(VerticalLayoutExTest, ItemsAddAndRemove) {
    CVerticalLayoutExUI* b = Item(L"item_b");
    EXPECT_FALSE(b->Add(nullptr));
    auto* extra = new CLabelUI;
    extra->SetName(L"b_extra");
    ASSERT_TRUE(b->AddAt(extra, 0));
    EXPECT_EQ(b->GetItemIndex(extra), 0);
    EXPECT_EQ(Find(L"b_extra"), extra);
    EXPECT_TRUE(b->Remove(extra));
    EXPECT_EQ(b->GetCount(), 1);
    b->SetVisible(false);
    auto* hidden = new CLabelUI;
    ASSERT_TRUE(b->Add(hidden));
    EXPECT_FALSE(hidden->IsVisible());
    b->RemoveAll();
    EXPECT_EQ(b->GetCount(), 0);
    host->RunUntilIdle();
}

} // namespace
} // namespace uikittest
