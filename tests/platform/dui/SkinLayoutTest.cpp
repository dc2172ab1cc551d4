// Skins: loading every control class, finding controls, layout rectangles
// computed by hand, attributes, sub-skins, custom tags, bad input.
#include "DuiTestSupport.h"

#include <map>

namespace duitest {
namespace {

class SkinLayoutTest : public DuiTest {};

TEST_F(SkinLayoutTest, LoadsEveryControlClassAndFindsThemByName) {
    SkinWindow* w = OpenAllControls();
    EXPECT_TRUE(w->initCalled);
    // Each control is checked against the class string its GetClass returns, so a tag that builds
    // the wrong class fails by name.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"root", L"VerticalLayoutUI"},
        {L"row1", L"HorizontalLayoutUI"},
        {L"lab_title", L"LabelUI"},
        {L"btn_ok", L"ButtonUI"},
        {L"opt_a", L"OptionUI"},
        {L"chk_c", L"CheckBoxUI"},
        {L"row1_fill", L"ControlUI"},
        {L"edit_name", L"EditUI"},
        {L"slider_val", L"SliderUI"},
        {L"progress", L"ProgressUI"},
        {L"combo_sel", L"ComboUI"},
        {L"combo_item2", L"ListLabelElementUI"},
        {L"list_items", L"ListUI"},
        {L"tree", L"TreeViewUI"},
        {L"node_child2", L"TreeNodeUI"},
        {L"tab", L"TabLayoutUI"},
        {L"tab1", L"TextUI"},
        {L"Pallet", L"ColorPaletteUI"},
        {L"float_box", L"ContainerUI"},
        {L"custom_cb", L"MyCustomUI"},
        {L"custom_factory", L"FactoryThingUI"},
    };
    for (auto& [name, cls] : expected) {
        CControlUI* c = Find(w, name);
        ASSERT_NE(c, nullptr) << win::WideToUtf8(name);
        EXPECT_STREQ(c->GetClass(), cls) << win::WideToUtf8(name);
    }
    // A name that is not in the skin gives nullptr, not an error.
    EXPECT_EQ(Find(w, L"no_such_control"), nullptr);
}

TEST_F(SkinLayoutTest, ControlsSitInHandComputedRectangles) {
    SkinWindow* w = OpenAllControls();
    // Rows stack from the root's inset of 10 with 5 between them: 10..40, 45..69, 74..174,
    // 179..229 and 234..280, matching the heights 30, 24, 100, 50 and 46.
    w->PM().UpdateLayout();
    // Root inset 10, child padding 5; rows 30, 24, 100, 50, 46 high.
    const std::pair<const wchar_t*, RECT> expected[] = {
        {L"root", {0, 0, 400, 300}},
        {L"row1", {10, 10, 390, 40}},
        {L"lab_title", {10, 10, 110, 40}},
        {L"btn_ok", {120, 10, 180, 40}},
        {L"opt_a", {190, 10, 230, 40}},
        {L"opt_b", {240, 10, 280, 40}},
        {L"chk_c", {290, 10, 330, 40}},
        {L"row1_fill", {340, 10, 390, 40}}, // the rest of the row
        {L"edit_name", {10, 45, 110, 69}},
        {L"slider_val", {120, 45, 260, 69}},
        {L"progress", {270, 45, 370, 69}},
        {L"combo_sel", {10, 74, 110, 98}},
        {L"list_items", {120, 74, 240, 174}},
        {L"row0", {120, 74, 228, 104}}, // the scroll bar takes 12 pixels
        {L"row4", {120, 194, 228, 224}},
        {L"tree", {250, 74, 390, 174}},
        {L"node_root", {250, 74, 390, 96}},
        {L"node_child2", {250, 118, 390, 140}},
        {L"tab", {10, 179, 390, 229}},
        {L"tab1", {10, 179, 390, 229}},
        {L"row5", {10, 234, 390, 280}},
        {L"Pallet", {10, 234, 100, 280}},
        {L"float_box", {110, 234, 210, 280}},
        {L"float_label", {120, 239, 170, 259}}, // pos relative to its parent
        {L"lab_image", {220, 234, 270, 280}},
        {L"custom_factory", {370, 234, 390, 280}},
    };
    // row0 is 108 wide, because the list's 120 width loses 12 to its scroll bar; row4's top at 194
    // is 74 + 4 × 30, since rows are positioned unscrolled; float_label's 120,239 is its pos
    // offset by float_box's 110,234.
    for (auto& [name, rc] : expected) {
        CControlUI* c = Find(w, name);
        ASSERT_NE(c, nullptr) << win::WideToUtf8(name);
        EXPECT_EQ(c->GetPos(), rc) << win::WideToUtf8(name);
    }
    auto* list = Find<CListUI>(w, L"list_items");
    ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
    EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    // Six 30-high rows make 180 pixels of content in a 100-pixel view, so the range is 180 - 100 =
    // 80.
    EXPECT_EQ(list->GetScrollRange().cy, 80); // six 30-high rows in 100
    // Only the tab layout's current page is visible; tab1 fills the whole tab rectangle while tab0
    // stays hidden.
    EXPECT_FALSE(Find(w, L"tab0")->IsVisible());
    // The child node's name starts one level (16) further in than its
    // parent's, though it has no folder button of its own.
    auto* root = Find<CTreeNodeUI>(w, L"node_root");
    auto* child = Find<CTreeNodeUI>(w, L"node_child1");
    EXPECT_EQ(child->GetParentNode(), root);
    // The item buttons' left edges differ by exactly one indent level, measured on the item button
    // rather than the folder button, which the child hides.
    EXPECT_EQ(child->GetItemButton()->GetPos().left - root->GetItemButton()->GetPos().left, 16);
    EXPECT_FALSE(child->GetFolderButton()->IsVisible());
}

TEST_F(SkinLayoutTest, ScrollingMovesRowsAndEnsureVisible) {
    SkinWindow* w = OpenAllControls();
    auto* list = Find<CListUI>(w, L"list_items");
    w->PM().UpdateLayout();
    list->EndDown();
    EXPECT_EQ(list->GetScrollPos().cy, 80);
    // Scrolled to the end (80), the last row's box ends at the list's bottom edge, 174.
    EXPECT_EQ(Find(w, L"row5_box")->GetPos().bottom, 174);
    list->HomeUp();
    list->SelectItem(4, false);
    // Back at the top, row 4 spans 120..150 of the content, so the least scroll that shows it in a
    // 100-high view is 150 - 100 = 50.
    EXPECT_EQ(list->GetScrollPos().cy, 50);

    // Rows that appear at once (a folder opened on new children) are
    // scrolled to though the scroll bar they bring is not laid out yet.
    auto* tree = Find<CTreeViewUI>(w, L"tree");
    tree->EnableScrollBar(true, false);
    auto* root = Find<CTreeNodeUI>(w, L"node_root");
    root->Expand(false);
    // Collapsing and laying out first leaves the tree's scroll bar hidden, so EnsureVisible below
    // runs before any layout has shown it.
    w->PM().UpdateLayout();
    ASSERT_FALSE(tree->GetVerticalScrollBar()->IsVisible());
    CTreeNodeUI* last = nullptr;
    for (int i = 0; i < 12; ++i) {
        last = new CTreeNodeUI;
        last->SetItemText(L"More");
        root->AddChildNode(last);
    }
    root->Expand(true);
    // No UpdateLayout comes between the expansion and EnsureVisible; it must still scroll far
    // enough for the last new node to end inside the tree.
    tree->EnsureVisible(tree->GetItemIndex(last));
    EXPECT_GT(tree->GetScrollPos().cy, 0);
    EXPECT_LE(last->GetPos().bottom, tree->GetPos().bottom);
}

struct SizeCase {
    const char* name;
    // Each case gives the middle child's rectangle in a 300×50 window.
    const wchar_t* attrs; // of the middle child of a 300-wide horizontal layout
    RECT expected;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class StackSizeTest : public DuiTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StackSizeTest, MiddleChildGetsItsRectangle) {
    const SizeCase& c = GetParam();
    CPaintManagerUI pm;
    // A bare 300×50 window from the headless host; Init binds the manager to it before the tree is
    // attached and laid out.
    HWND h = win::CreateWindowEx(win::WindowCreateParams{L"Plain", L"", 0, 0, 0, 0, 300, 50, nullptr, {}, 0});
    pm.Init(h);
    auto* row = new CHorizontalLayoutUI;
    row->SetAttribute(L"childpadding", L"10");
    auto* left = new CControlUI;
    left->SetFixedWidth(50);
    auto* mid = new CControlUI;
    mid->ApplyAttributeList(c.attrs);
    auto* right = new CControlUI;
    row->Add(left);
    row->Add(mid);
    row->Add(right);
    pm.AttachDialog(row);
    pm.UpdateLayout();
    EXPECT_EQ(mid->GetPos(), c.expected) << c.name;
    win::DestroyWindow(h);
}

// Worked numbers, with the left child at 0..50 and a gap of 10: "auto" gives each flexible child
// 115, so mid spans 60..175; "max" stops at 40, giving 60..100; "min" takes 200, giving 60..260;
// in "padding" the left pad of 5 moves mid to 65, and the top and bottom pads of 3 and 4 give
// 3..46; "float" uses pos as is. The name lambda labels each instance.
INSTANTIATE_TEST_SUITE_P(Sizes, StackSizeTest,
                         ::testing::Values(
                             // Two flexible children share 300 - 50 - 20 = 230.
                             SizeCase{"auto", L"", {60, 0, 175, 50}},
                             SizeCase{"fixed", L"width=\"100\"", {60, 0, 160, 50}},
                             SizeCase{"max", L"maxwidth=\"40\"", {60, 0, 100, 50}},
                             SizeCase{"min", L"minwidth=\"200\"", {60, 0, 260, 50}},
                             SizeCase{"padding", L"width=\"100\" padding=\"5,3,7,4\"", {65, 3, 165, 46}},
                             SizeCase{"height", L"width=\"100\" height=\"20\"", {60, 0, 160, 20}},
                             SizeCase{"float", L"float=\"true\" pos=\"7,8,27,18\"", {7, 8, 27, 18}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinLayoutTest, ChildAlignmentCentresFixedChildren) {
    CPaintManagerUI pm;
    HWND h =
        win::CreateWindowEx(win::WindowCreateParams{L"Plain", L"", 0, 0, 0, 0, 200, 100, nullptr, {}, 0});
    pm.Init(h);
    auto* col = new CVerticalLayoutUI;
    col->ApplyAttributeList(L"childalign=\"center\" childvalign=\"vcenter\" inset=\"10,10,10,10\"");
    auto* c = new CControlUI;
    c->ApplyAttributeList(L"width=\"40\" height=\"20\"");
    col->Add(c);
    pm.AttachDialog(col);
    pm.UpdateLayout();
    // Inside the inset the area is 10..190 by 10..90, so x = 10 + (180 - 40) / 2 = 80 and y = 10 +
    // (80 - 20) / 2 = 40.
    EXPECT_EQ(c->GetPos(), (RECT{80, 40, 120, 60}));
    win::DestroyWindow(h);
}

TEST_F(SkinLayoutTest, ContainerRulesForChildrenSelectionAndSettings) {
    SkinWindow* w = OpenAllControls();
    auto* box = Find<CContainerUI>(w, L"float_box");
    // A child added while its container is hidden is hidden with it.
    box->SetVisible(false);
    auto* late = new CLabelUI;
    ASSERT_TRUE(box->Add(late));
    // The hidden state comes from the container at Add time and is lifted when the container is
    // shown again.
    EXPECT_FALSE(late->IsVisible());
    box->SetVisible(true);
    EXPECT_TRUE(late->IsVisible());

    // Searching upward past the first selectable row falls back to the
    // nearest one below.
    auto* list = Find<CListUI>(w, L"list_items");
    list->GetItemAt(0)->SetEnabled(false);
    const struct {
        int from;
        bool forward;
        int found;
    } selectable[] = {{0, false, 1}, {-5, false, 1}, {3, false, 3},
                      {0, true, 1},  {99, true, 5},  {99, false, 5}};
    // With row 0 disabled: upward from 0 or from -5 there is nothing selectable, so the search
    // falls back to row 1; row 3 finds itself; 99 clamps to the last row, 5, in either direction.
    for (const auto& c : selectable)
        EXPECT_EQ(list->FindSelectable(c.from, c.forward), c.found)
            << c.from << (c.forward ? " down" : " up");

    // Settings: alignment words only, a step of 0 or less is ignored.
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        UINT align;
        UINT valign;
        int step;
    } settings[] = {
        {L"childalign", L"right", DT_RIGHT, DT_TOP, 0},       {L"childalign", L"middle", DT_LEFT, DT_TOP, 0},
        {L"childvalign", L"vcenter", DT_LEFT, DT_VCENTER, 0}, {L"childvalign", L"center", DT_LEFT, DT_TOP, 0},
        {L"scrollstepsize", L"24", DT_LEFT, DT_TOP, 24},      {L"scrollstepsize", L"-3", DT_LEFT, DT_TOP, 0}};
    // Each case uses a fresh container, so the defaults (DT_LEFT, DT_TOP, step 0) show wherever a
    // value is refused, for example "middle" for childalign and "center" for childvalign.
    for (const auto& c : settings) {
        CContainerUI container;
        container.SetAttribute(c.name, c.value);
        EXPECT_EQ(container.GetChildAlign(), c.align) << c.name << "=" << c.value;
        EXPECT_EQ(container.GetChildVAlign(), c.valign) << c.name << "=" << c.value;
        EXPECT_EQ(container.GetScrollStepSize(), c.step) << c.name << "=" << c.value;
    }
}

struct AttrCase {
    const wchar_t* text;
    bool ok;
    DWORD color;
};

TEST(AttributeParserTest, Colours) {
    const AttrCase cases[] = {
        {L"#FF112233", true, 0xFF112233},
        {L"0x80ABCDEF", true, 0x80ABCDEF},
        {L"#112233", true, 0xFF112233},
        {L"#GG112233", false, 0},
        {L"112233", false, 0},
        {L"#1234", false, 0},
    };
    // A #RRGGBB value gets an alpha of FF; a 0x prefix is accepted; a value without a prefix, a
    // non-hex digit, or four digits is refused, and v is checked only for accepted values.
    for (auto& c : cases) {
        DWORD v = 0;
        EXPECT_EQ(ParseColor(c.text, v), c.ok) << win::WideToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.color) << win::WideToUtf8(c.text);
        }
    }
    RECT rc{};
    // Spaces around the numbers are allowed, but exactly four integers are required.
    EXPECT_TRUE(ParseRect(L" 1, 2,3 ,4", rc));
    EXPECT_EQ(rc, (RECT{1, 2, 3, 4}));
    EXPECT_FALSE(ParseRect(L"1,2,3", rc));
    EXPECT_FALSE(ParseRect(L"1,2,x,4", rc));
}

// Numbers at the ends of the int range (or past them) are held to the
// attribute range, so sizes and positions can be summed and scaled.
TEST(AttributeParserTest, NumbersAreHeldToTheAttributeRange) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {L"12", true, 12},
        {L" -7 ", true, -7},
        {L"+100000", true, kMaxAttributeNumber},
        {L"100001", true, 100000},
        {L"2147483647", true, 100000},
        {L"-2147483648", true, -100000},
        {L"99999999999999999999", true, 100000},
        {L"", false, 0},
        {L"1x", false, 0},
        {L"-", false, 0},
    };
    // v is checked on every case, failures included, so a refused text must leave v at 0.
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(ParseInt(c.text, v), c.ok) << win::WideToUtf8(c.text);
        EXPECT_EQ(v, c.value) << win::WideToUtf8(c.text);
    }
    RECT rc{};
    EXPECT_TRUE(ParseRect(L"2147483647,-2147483648,0,99999999999", rc));
    // ParseRect and ParseSize hold each part to the same limit: every field past the range becomes
    // ±100000.
    EXPECT_EQ(rc, (RECT{100000, -100000, 0, 100000}));
    SIZE sz{};
    EXPECT_TRUE(ParseSize(L"2147483647,2147483647", sz));
    EXPECT_EQ(sz, (SIZE{100000, 100000}));
}

// A row of many children of the largest sizes and paddings is laid out in
// order, without sums that overflow.
TEST_F(SkinLayoutTest, RowsOfTheLargestChildrenStayInOrder) {
    std::wstring row;
    for (int i = 0; i < 2000; ++i)
        row += L"<Control width=\"2147483647\" padding=\"2147483647,0,2147483647,0\"/>";
    auto* w = new SkinWindow(
        L"<Window size=\"400,300\"><HorizontalLayout name=\"row\" childpadding=\"2147483647\">" + row +
        L"</HorizontalLayout></Window>");
    ASSERT_NE(w->Create(nullptr, L"row", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300), nullptr);
    host->RunUntilIdle();
    auto* container = static_cast<CContainerUI*>(Find(w, L"row"));
    ASSERT_NE(container, nullptr);
    // Every width, padding and child padding is clamped to 100000, so the first child's left edge
    // is its clamped left padding; the loop then requires left edges that never decrease and
    // widths that never go negative, which is what an overflowing sum would violate.
    EXPECT_EQ(container->GetItemAt(0)->GetPos().left, kMaxAttributeNumber);
    int left = container->GetItemAt(0)->GetPos().left;
    for (int i = 1; i < container->GetCount(); ++i) {
        const RECT rc = container->GetItemAt(i)->GetPos();
        ASSERT_GE(rc.left, left) << i;
        ASSERT_GE(rc.right, rc.left) << i;
        left = rc.left;
    }
}

TEST(AttributeParserTest, ImageStrings) {
    // A bare string is taken as the file name.
    TDrawInfo plain = ParseDrawInfo(L"btn.png");
    EXPECT_TRUE(plain.bValid);
    EXPECT_EQ(plain.sImageName, CDuiString(L"btn.png"));
    // Quoted values allow spaces inside the file name.
    TDrawInfo full = ParseDrawInfo(L"file='a b.png' source='1,2,3,4' dest='5,6,7,8' corner='2,2,2,2' "
                                   L"fade='128' mask='#FFFF00FF' xtiled='true'");
    EXPECT_EQ(full.sImageName, CDuiString(L"a b.png"));
    EXPECT_EQ(full.rcSource, (RECT{1, 2, 3, 4}));
    EXPECT_EQ(full.rcDest, (RECT{5, 6, 7, 8}));
    EXPECT_EQ(full.rcCorner, (RECT{2, 2, 2, 2}));
    EXPECT_EQ(full.uFade, 128);
    EXPECT_EQ(full.dwMask, 0xFFFF00FFu);
    EXPECT_TRUE(full.bTiledX);
    // An empty file name, or an empty string, gives an invalid draw info.
    EXPECT_FALSE(ParseDrawInfo(L"file=''").bValid);
    EXPECT_FALSE(ParseDrawInfo(L"").bValid);
}

TEST_F(SkinLayoutTest, SetAttributeReachesStateAndImages) {
    SkinWindow* w = OpenAllControls();
    auto* opt = Find<COptionUI>(w, L"opt_b");
    // The capitalised attribute name still has to reach the selected image.
    opt->SetAttribute(L"Selectedimage", L"file='quad.png' source='0,0,10,10'");
    opt->SetAttribute(L"normalimage", L"quad.png");
    opt->SetAttribute(L"selectedtextcolor", L"#FF010203");
    opt->SetAttribute(L"visible", L"false");
    EXPECT_EQ(opt->GetSelectedImage(), CDuiString(L"file='quad.png' source='0,0,10,10'"));
    EXPECT_EQ(opt->GetNormalImage(), CDuiString(L"quad.png"));
    EXPECT_EQ(opt->GetSelectedTextColor(), 0xFF010203u);
    EXPECT_FALSE(opt->IsVisible());
    auto* edit = Find<CEditUI>(w, L"edit_name");
    edit->SetAttribute(L"password", L"true");
    edit->SetAttribute(L"readonly", L"true");
    EXPECT_TRUE(edit->IsPasswordMode());
    EXPECT_TRUE(edit->IsReadOnly());
    // A maximum of 8 characters is expected from the skin; the two attributes set here do not
    // change it.
    EXPECT_EQ(edit->GetMaxChar(), 8u);
    Find(w, L"lab_title")->SetAttribute(L"pos", L"1,2,31,42");
    // A pos of 1..31 gives a fixed width of 30.
    EXPECT_EQ(Find(w, L"lab_title")->GetFixedWidth(), 30);
    // The option group holds the options in skin order.
    auto* group = w->PM().GetOptionGroup(L"g1");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 2u);
    // The group named g1 holds opt_a first and then opt_b.
    EXPECT_EQ((*group)[0], Find(w, L"opt_a"));
}

TEST_F(SkinLayoutTest, SubSkinRowsJoinAListAndTextsReload) {
    SkinWindow* w = OpenAllControls();
    auto* list = Find<CListUI>(w, L"list_items");
    CDialogBuilder builder;
    // Passing the window's manager makes the row's controls findable through it, and both lookups
    // must return the same control.
    CControlUI* row = builder.Create(Fixture("row.xml").c_str(), nullptr, nullptr, &w->PM());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(list->Add(row));
    EXPECT_EQ(list->GetCount(), 7);
    EXPECT_EQ(w->PM().FindControl(L"row_sub_button"), w->PM().FindSubControlByName(row, L"row_sub_button"));

    struct Texts : IQueryControlText {
        LPCTSTR QueryControlText(LPCTSTR id, LPCTSTR) override {
            // The lookup answers only the id "Sub"; every other id gets nullptr.
            return std::wstring(id) == L"Sub" ? L"Unter" : nullptr;
        }
    } texts;
    CResourceManager::GetInstance()->SetTextQueryInterface(&texts);
    // After the reload, the sub-row label, whose id is "Sub", shows "Unter"; lab_title gets no
    // answer and keeps its own text, "Title".
    CResourceManager::GetInstance()->ReloadText();
    EXPECT_EQ(w->PM().FindControl(L"row_sub_label")->GetText(), CDuiString(L"Unter"));
    EXPECT_EQ(Find(w, L"lab_title")->GetText(), CDuiString(L"Title"));
    CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
    // With no lookup registered, a reload puts back the id text itself.
    CResourceManager::GetInstance()->ReloadText();
    EXPECT_EQ(w->PM().FindControl(L"row_sub_label")->GetText(), CDuiString(L"Sub"));
}

TEST_F(SkinLayoutTest, FontsRebuildWithANewFace) {
    SkinWindow* w = OpenAllControls();
    TFontInfo* f = w->PM().GetFontInfo(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->iSize, 16);
    EXPECT_TRUE(f->bBold);
    f->sFontName = L"DejaVu Serif";
    // After the face is renamed, RebuildFont has to produce a new handle with a usable height.
    w->PM().RebuildFont(f);
    EXPECT_NE(f->hFont, nullptr);
    EXPECT_GT(f->iHeight, 10);
    // An unknown font id falls back to the default font info.
    EXPECT_EQ(w->PM().GetFontInfo(77), w->PM().GetDefaultFontInfo());
}

// Font sizes at the ends of the int range (or past them) are held to a
// size a face can be made in; the window is built with every font.
TEST_F(SkinLayoutTest, FontSizesAreHeldToARange) {
    auto* w = new SkinWindow(
        LR"(<Window size="400,300"><Font id="0" name="Sans" size="2147483647"/>)"
        LR"(<Font id="1" name="Sans" size="-2147483648"/><Font id="2" name="Sans" size="99999999999"/>)"
        LR"(<Font id="3" name="Sans" size="x"/><VerticalLayout><Label font="0" text="a"/>)"
        LR"(<Label font="1" text="b"/><Label font="2" text="c"/></VerticalLayout></Window>)");
    ASSERT_NE(w->Create(nullptr, L"fonts", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300), nullptr);
    host->RunUntilIdle();
    // 2147483647 and 99999999999 are held to 1000 and -2147483648 to 1; the unparseable "x" leaves
    // a size of 12. Each font is still its own entry, never the default.
    const int sizes[] = {1000, 1, 1000, 12};
    for (int id = 0; id < 4; ++id) {
        TFontInfo* f = w->PM().GetFontInfo(id);
        ASSERT_NE(f, w->PM().GetDefaultFontInfo()) << id;
        EXPECT_EQ(f->iSize, sizes[id]) << id;
        EXPECT_NE(f->hFont, nullptr) << id;
    }
}

TEST_F(SkinLayoutTest, BadSkinsGiveClearErrors) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(Fixture("broken.xml").c_str()), nullptr);
    EXPECT_NE(builder.GetLastErrorMessage().Find(L"XML error"), -1);
    EXPECT_EQ(builder.Create(L"missing_skin.xml"), nullptr);
    // The builder keeps the message of the last failure, so each check reads it straight after the
    // failing Create.
    EXPECT_NE(builder.GetLastErrorMessage().Find(L"cannot open"), -1);
    // An unknown tag is skipped; the rest stands.
    CControlUI* c =
        builder.Create(L"<VerticalLayout name=\"v\"><Bogus/><Label name=\"l\"/></VerticalLayout>");
    ASSERT_NE(c, nullptr);
    // Only the Label is added, yet the skipped tag's name still appears in the error message.
    EXPECT_EQ(static_cast<CContainerUI*>(c)->GetCount(), 1);
    EXPECT_NE(builder.GetLastErrorMessage().Find(L"Bogus"), -1);
    // The caller owns the root that Create returns.
    delete c;
    // A window whose skin does not load is not created.
    auto* w = new SkinWindow(Fixture("broken.xml"));
    // A skin that fails to load makes Create return nullptr.
    EXPECT_EQ(w->Create(nullptr, L"broken", win::WS_POPUP, 0), nullptr);
}

// Includes that never end (a file including itself, two including each
// other, a repeat count of two billion, repeats at every level) stop at the
// build's limits with a clear error instead of overflowing the stack or
// stalling.
TEST_F(SkinLayoutTest, RunawayIncludesStopWithAClearError) {
    temp.Write("self.xml", R"(<VerticalLayout><Label/><Include source="self.xml"/></VerticalLayout>)");
    temp.Write("ping.xml", R"(<VerticalLayout><Include source="pong.xml"/></VerticalLayout>)");
    temp.Write("pong.xml", R"(<HorizontalLayout><Include source="ping.xml"/></HorizontalLayout>)");
    temp.Write("row.xml", R"(<Label text="row"/>)");
    temp.Write("fan.xml", R"(<VerticalLayout><Include source="fan.xml" count="10"/></VerticalLayout>)");
    struct Case {
        const wchar_t* skin;
        const wchar_t* error;
        bool built; // the top control stands (with what was made)
    };
    // self.xml and ping/pong recurse without end and stop at depth 8. Two billion repeats pass the
    // repeat limit, while exactly 1000 builds without error. In fan.xml each level adds ten times
    // as many includes (10, 100, 1000, 10000), so the total passes 4096 at the fourth level,
    // before depth 8.
    const Case cases[] = {
        {L"self.xml", L"includes nested deeper than 8 levels", true},
        {L"ping.xml", L"includes nested deeper than 8 levels", true},
        {L"<VerticalLayout><Include source=\"row.xml\" count=\"2000000000\"/></VerticalLayout>",
         L"repeats more than 1000 times", true},
        {L"<VerticalLayout><Include source=\"row.xml\" count=\"1000\"/></VerticalLayout>", L"", true},
        {L"fan.xml", L"more than 4096 includes", true},
    };
    for (const Case& c : cases) {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(builder.Create(c.skin));
        EXPECT_EQ(root != nullptr, c.built) << c.skin;
        const std::wstring error = builder.GetLastErrorMessage().str();
        // The row without an error needs an empty message; its find of an empty string always
        // matches.
        EXPECT_EQ(error.empty(), *c.error == L'\0') << error;
        EXPECT_NE(error.find(c.error), std::wstring::npos) << c.skin << ": " << error;
    }
    // The same builder builds a sound skin again afterwards.
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> rows(
        builder.Create(L"<VerticalLayout><Include source=\"row.xml\" count=\"3\"/></VerticalLayout>"));
    ASSERT_NE(rows, nullptr);
    // A sound skin builds its three rows with no leftover error message.
    EXPECT_EQ(static_cast<CContainerUI*>(rows.get())->GetCount(), 3);
    EXPECT_TRUE(builder.GetLastErrorMessage().IsEmpty());
}

TEST_F(SkinLayoutTest, MissingImageDrawsNothingAndKeepsGoing) {
    SkinWindow* w = OpenAllControls();
    Find(w, L"lab_image")->SetBkImage(L"file='does_not_exist.png'");
    const auto png = temp.path() / "out.png";
    EXPECT_TRUE(host->RenderWindowToPng(w->GetHWND(), png.string()));
    // Rendering still succeeds, and the file that could not be loaded is not kept in the image
    // cache.
    EXPECT_FALSE(w->PM().HasCachedImage(L"does_not_exist.png"));
}

} // namespace
} // namespace duitest

namespace duitest {
namespace {

TEST_F(SkinLayoutTest, LabelsWithoutHeightTakeOneLineInAColumn) {
    CPaintManagerUI pm;
    HWND h =
        win::CreateWindowEx(win::WindowCreateParams{L"Plain", L"", 0, 0, 0, 0, 200, 200, nullptr, {}, 0});
    pm.Init(h);
    auto* col = new CVerticalLayoutUI;
    auto* label = new CLabelUI;
    label->SetText(L"One line");
    auto* rest = new CControlUI;
    col->Add(label);
    col->Add(rest);
    pm.AttachDialog(col);
    pm.UpdateLayout();
    // A label with no height takes one line: the default font's height plus 4; the plain control
    // then fills the rest of the 200-high column.
    const int line = pm.GetDefaultFontInfo()->iHeight + 4;
    EXPECT_EQ(label->GetPos(), (RECT{0, 0, 200, line}));
    EXPECT_EQ(rest->GetPos(), (RECT{0, line, 200, 200}));
    win::DestroyWindow(h);
}

} // namespace
} // namespace duitest

namespace duitest {
namespace {

TEST_F(SkinLayoutTest, WrappedTextGrowsWithItsLines) {
    CPaintManagerUI pm;
    HWND h =
        win::CreateWindowEx(win::WindowCreateParams{L"Plain", L"", 0, 0, 0, 0, 200, 400, nullptr, {}, 0});
    pm.Init(h);
    auto* col = new CVerticalLayoutUI;
    auto* one = new CTextUI;
    one->SetText(L"short");
    auto* many = new CTextUI;
    many->SetText(L"many words that will certainly need several lines in a column of two hundred pixels");
    col->Add(one);
    col->Add(many);
    pm.AttachDialog(col);
    pm.UpdateLayout();
    const int oneHeight = one->GetHeight();
    EXPECT_GT(oneHeight, 0);
    EXPECT_GE(many->GetHeight(), 2 * oneHeight);
    // Wrapped text grows to at least two lines, and the two texts stack with no gap.
    EXPECT_EQ(many->GetPos().top, one->GetPos().bottom);
    win::DestroyWindow(h);
}

using Texts = std::map<std::wstring, std::wstring>;

// A window that answers its own text ids.
class LookupWindow : public SkinWindow {
public:
    explicit LookupWindow(Texts texts) : SkinWindow(Fixture("all_controls.xml")), m_texts(std::move(texts)) {}
    // An unknown id returns nullptr so the caller can fall back; a found one points into m_texts,
    // which is not changed after construction.
    LPCTSTR QueryControlText(LPCTSTR id, LPCTSTR) override {
        const auto it = m_texts.find(id);
        return it == m_texts.end() ? nullptr : it->second.c_str();
    }

private:
    Texts m_texts;
};

// The lookup one window registers (a settings window over the main one)
// answers for its own controls only: it neither blanks the other window's
// texts to their ids nor gives them its own words, also when every window
// reloads its texts; a window without a lookup of its own asks the one
// registered for the process.
TEST_F(DuiTest, AWindowsTextLookupNeverReachesAnotherWindow) {
    const auto open = [&](SkinWindow* w) {
        EXPECT_NE(w->Create(nullptr, L"w", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300), nullptr);
        host->RunUntilIdle();
        return w;
    };
    auto* main = static_cast<LookupWindow*>(
        open(new LookupWindow(Texts{{L"Title", L"Main title"}, {L"Sub", L"Unter"}})));
    CResourceManager* resources = CResourceManager::GetInstance();
    // The main window is registered as the process-wide lookup.
    resources->SetTextQueryInterface(main);
    resources->ReloadText();
    EXPECT_EQ(Find(main, L"lab_title")->GetText(), CDuiString(L"Main title"));

    auto* settings = static_cast<LookupWindow*>(open(new LookupWindow(Texts{{L"Title", L"Settings"}})));
    resources->SetTextQueryInterface(settings);
    resources->ReloadText();
    EXPECT_EQ(Find(settings, L"lab_title")->GetText(), CDuiString(L"Settings"));
    // Registering settings and reloading gives settings its own title, while main keeps the text
    // its own lookup gave it.
    EXPECT_EQ(Find(main, L"lab_title")->GetText(), CDuiString(L"Main title"));
    // A text set while the other lookup is registered is the window's own.
    Find(main, L"lab_title")->SetText(L"Sub");
    EXPECT_EQ(Find(main, L"lab_title")->GetText(), CDuiString(L"Unter"));

    SkinWindow* plain = open(new SkinWindow(Fixture("all_controls.xml")));
    resources->SetTextQueryInterface(main);
    resources->ReloadText();
    // plain has no lookup of its own, so after main is registered again it gets main's answer;
    // settings still keeps its own.
    EXPECT_EQ(Find(plain, L"lab_title")->GetText(), CDuiString(L"Main title"));
    EXPECT_EQ(Find(settings, L"lab_title")->GetText(), CDuiString(L"Settings"));
}

} // namespace
} // namespace duitest
