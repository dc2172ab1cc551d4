// What pages need of the GTK host on a real display (Xvfb), driven through
// XTest: a right press on a tree node opens its menu, which stays open until
// a choice; a button's tooltip after the pointer rests, whole on the screen
// at every edge; the text cursor over an edit; an option bound to a tab
// page switches it; wheel notches scroll a 200-row list by three rows each.
// Skipped without a display.
#include <gtest/gtest.h>

#include "platform/dui/gtk/GtkTestSupport.h"

#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

using gtktest::Drain;
using gtktest::PumpUntil;

using namespace std::chrono_literals;
using namespace DuiLib;
using DuiLib::gtk::CGtkHost;

// The menu skin opened on a right press; the window records a choice by element name (for example
// "menu_delete"), not by its text.
constexpr const wchar_t* kMenu = LR"(<Menu itemtextcolor="#FF202020">
  <MenuElement name="menu_rename" text="Rename" height="24"/>
  <MenuElement name="menu_delete" text="Delete" height="24"/>
</Menu>)";

// Built afresh on each call: a row with two options bound to the "pages" tab layout, a button with
// a tooltip and an edit, then a tab layout whose page 0 is the tree and page 1 the list.
std::wstring Skin() {
    std::wostringstream xml;
    xml << LR"(<Window size="500,360">
  <Font id="0" name="DejaVu Sans" size="12" default="true"/>
  <VerticalLayout name="root" bkcolor="#FFF0F0F0" inset="8,8,8,8" childpadding="6">
    <HorizontalLayout height="28" childpadding="6">
      <Option name="show_tree" group="pages" text="Tree" width="70" bindtabindex="0" bindtablayoutname="pages" selected="true" bkcolor="#FFC0C0C0" selectedbkcolor="#FF40A040"/>
      <Option name="show_list" group="pages" text="List" width="70" bindtabindex="1" bindtablayoutname="pages" bkcolor="#FFC0C0C0" selectedbkcolor="#FF40A040"/>
      <Button name="help" text="Help" width="70" tooltip="Shows the help" bkcolor="#FF8080FF"/>
      <Edit name="edit" width="150" bkcolor="#FFFFFFFF"/>
    </HorizontalLayout>
    <TabLayout name="pages">
      <TreeView name="tree" bkcolor="#FFFFFFFF">
        <TreeNode name="group_a" text="Group A" height="24">
          <TreeNode name="macro_1" text="Macro 1" height="24"/>
          <TreeNode name="macro_2" text="Macro 2" height="24"/>
        </TreeNode>
      </TreeView>
      <List name="rows" vscrollbar="true" bkcolor="#FFFFFFFF">)";
    // 200 rows of 20 units make the list far taller than its page in a 360-high window, so the
    // scroll range easily covers 15 rows (300 units).
    for (int i = 0; i < 200; ++i)
        xml << L"<ListLabelElement name=\"row" << i << L"\" text=\"Row " << i << L"\" height=\"20\"/>";
    xml << LR"(</List>
    </TabLayout>
  </VerticalLayout>
</Window>)";
    return xml.str();
}

// A page-like window: a right press on a tree node opens the node's menu at
// the pointer, as the macro page does.
class PageWindow : public WindowImplBase {
public:
    // Names of the menu elements whose menu notification reached this window, in the order they
    // came.
    std::vector<std::wstring> chosen;
    // Counts only menus whose Init succeeded, so a second menu opened by a stray release would
    // show here as an extra count.
    int menusOpened = 0;
    void Notify(TNotifyUI& msg) override {
        // Only item right-clicks sent by a tree node open a menu; the position comes from the
        // current cursor, not from the message.
        if (msg.sType == DUI_MSGTYPE_ITEMRCLICK && msg.pSender && msg.pSender->GetInterface(L"TreeNode")) {
            POINT pt{};
            win::GetCursorPos(&pt);
            // The menu is neither kept nor deleted here; the tests find it afterwards by its
            // window class through Menu().
            auto* menu = new CMenuWnd;
            if (menu->Init(nullptr, kMenu, pt, &m_pm))
                ++menusOpened;
        }
        // A choice comes back to this window as DUI_MSGTYPE_MENU with the chosen element as
        // sender.
        if (msg.sType == DUI_MSGTYPE_MENU && msg.pSender)
            chosen.push_back(msg.pSender->GetName().str());
        // Passed on so the base class still sees every notification, including the ones handled
        // above.
        WindowImplBase::Notify(msg);
    }
    CPaintManagerUI& PM() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"PageInputWnd"; }
    // The skin is handed over as XML text built by Skin(), not as a file name.
    CDuiString GetSkinFile() override { return CDuiString(Skin()); }
};

class GtkPageInput : public ::testing::Test {
protected:
    // The host is shared by every test of the suite and released once, after the last one.
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        // A second X connection of the test's own, used to fake input with XTest and to read
        // windows back from the server.
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        window = std::make_unique<PageWindow>();
        ASSERT_TRUE(window->Create(nullptr, L"Page input", UI_WNDSTYLE_DIALOG, 0, 40, 40, 500, 360));
        window->ShowWindow(true, true);
        // Waits until the server reports the window viewable, then until layout has given the tree
        // a rect, so MoveTo aims at real positions.
        ASSERT_TRUE(PumpUntil([&] { return Viewable(host->NativeWindowId(window->GetHWND())); }));
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(Rect(L"tree")); }));
        // Handles what showing the window produced before a test injects input, so old events do
        // not mix with the test's.
        Drain(d());
    }
    void TearDown() override {
        if (probe) {
            // Releases buttons 1 and 3 in case a failed assertion left one down, which would carry
            // over into the next test on the same server.
            for (unsigned b : {1u, 3u})
                XTestFakeButtonEvent(d(), b, False, CurrentTime);
            XSync(d(), False);
        }
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        window.reset();
        // Lets the messages of the destroy run, for at most 2 s, before the UI host is removed.
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        SetUIHost(nullptr);
        host.reset();
    }

    Display* d() { return probe->get(); }
    bool Viewable(unsigned long xid) {
        // An id of 0 means the host has no native window for it yet.
        if (!xid)
            return false;
        XWindowAttributes attrs{};
        return XGetWindowAttributes(d(), xid, &attrs) && attrs.map_state == IsViewable;
    }
    RECT Rect(const wchar_t* name) {
        CControlUI* c = window->PM().FindControl(name);
        // An unknown name gives an empty rect, so MoveTo would aim at the window's own origin.
        return c ? c->GetPos() : RECT{};
    }
    // Moves the pointer to the middle of a control of the window.
    void MoveTo(const wchar_t* name) {
        const RECT rc = Rect(name);
        Window child = 0;
        int x = 0, y = 0;
        // Control rects are taken as coordinates in the host's native window; their centre, e.g.
        // 43,22 for a rect 8..78 by 8..36, is mapped to root coordinates for XTest.
        XTranslateCoordinates(d(), host->NativeWindowId(window->GetHWND()), DefaultRootWindow(d()),
                              (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &x, &y, &child);
        XTestFakeMotionEvent(d(), DefaultScreen(d()), x, y, CurrentTime);
        // XSync makes sure the server has taken the fake motion before the caller pumps events.
        XSync(d(), False);
    }
    // Buttons are numbered as X numbers them: 1 left, 3 right, 5 wheel down.
    void Press(unsigned button, bool down) {
        XTestFakeButtonEvent(d(), button, down ? True : False, CurrentTime);
        XSync(d(), False);
    }
    // Null while no menu window exists.
    HWND Menu() { return win::FindWindow(L"MenuWnd", nullptr); }

    std::shared_ptr<CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::unique_ptr<PageWindow> window;
};

TEST_F(GtkPageInput, RightPressOnATreeNodeOpensAMenuThatStaysUntilAChoice) {
    MoveTo(L"macro_1");
    Drain(d());
    // Only the press is sent here, so the menu must be open while the button is still down.
    Press(3, true);
    ASSERT_TRUE(PumpUntil([&] { return Menu() && Viewable(host->NativeWindowId(Menu())); }));
    // The button comes up over the node and everything that follows is
    // handled: the menu is still open.
    Press(3, false);
    // Drain handles the release and everything it leads to before the menu is checked again.
    Drain(d());
    ASSERT_TRUE(Menu()) << "the menu closed without a choice";
    EXPECT_TRUE(Viewable(host->NativeWindowId(Menu())));
    // Still one: the release over the node opened no second menu.
    EXPECT_EQ(window->menusOpened, 1);

    // A click on an item chooses it and closes the menu.
    CPaintManagerUI* menuPm = FindPaintManager(Menu());
    ASSERT_TRUE(menuPm);
    // The menu lays out after it shows, so the item's rect stays empty until then.
    ASSERT_TRUE(PumpUntil([&] {
        CControlUI* item = menuPm->FindControl(L"menu_delete");
        return item && !win::IsRectEmpty(item->GetPos());
    }));
    const RECT item = menuPm->FindControl(L"menu_delete")->GetPos();
    Window child = 0;
    int x = 0, y = 0;
    // The same mapping as in MoveTo, but from the menu's own native window.
    XTranslateCoordinates(d(), host->NativeWindowId(Menu()), DefaultRootWindow(d()),
                          (item.left + item.right) / 2, (item.top + item.bottom) / 2, &x, &y, &child);
    // Not synced alone; the Press that follows syncs the motion too.
    XTestFakeMotionEvent(d(), DefaultScreen(d()), x, y, CurrentTime);
    Press(1, true);
    Press(1, false);
    ASSERT_TRUE(PumpUntil([&] { return !Menu(); }));
    EXPECT_EQ(window->chosen, (std::vector<std::wstring>{L"menu_delete"}));

    // Opened again with a quick click (the release is handled after the menu
    // opened, over the node): it stays; Escape closes it without a choice.
    Drain(d());
    MoveTo(L"macro_2");
    // Press and release are sent back to back with no pumping, so both arrive before the menu
    // exists.
    Press(3, true);
    Press(3, false);
    ASSERT_TRUE(PumpUntil([&] { return Menu() && Viewable(host->NativeWindowId(Menu())); }))
        << "menus opened " << window->menusOpened;
    Drain(d());
    ASSERT_TRUE(Menu()) << "the menu closed without a choice";
    // The second menu, and no extra one opened by the release.
    EXPECT_EQ(window->menusOpened, 2);
    // The key code comes from the probe connection's keymap.
    const KeyCode escape = XKeysymToKeycode(d(), XK_Escape);
    XTestFakeKeyEvent(d(), escape, True, CurrentTime);
    XTestFakeKeyEvent(d(), escape, False, CurrentTime);
    XSync(d(), False);
    ASSERT_TRUE(PumpUntil([&] { return !Menu(); }));
    // Still one choice: Escape closed the menu without adding one.
    EXPECT_EQ(window->chosen.size(), 1u);
}

TEST_F(GtkPageInput, ToolTipAppearsOverAButtonAfterTheRest) {
    // Starting over the edit and draining first makes the move onto the button a fresh entry,
    // after which the pointer rests there.
    MoveTo(L"edit");
    Drain(d());
    MoveTo(L"help");
    ASSERT_TRUE(PumpUntil([&] { return host->ToolTip().IsShown(); }));
    EXPECT_EQ(host->ToolTip().Text(), L"Shows the help");
    // The host may report the tooltip shown before the server maps it, so this waits for it to
    // become viewable.
    EXPECT_TRUE(PumpUntil([&] { return Viewable(host->ToolTip().NativeWindowId()); }));
    // Moving on to another control hides it.
    MoveTo(L"edit");
    ASSERT_TRUE(PumpUntil([&] { return !host->ToolTip().IsShown(); }));
}

// A long tooltip for a pointer at any edge or corner of the screen shows
// whole on the screen and leaves the pointer's tip uncovered.
TEST_F(GtkPageInput, ALongToolTipStaysOnTheScreenAtEveryEdge) {
    const int width = DisplayWidth(d(), DefaultScreen(d()));
    const int height = DisplayHeight(d(), DefaultScreen(d()));
    const std::wstring text = L"Close (the window is minimised: the desktop has no notification area)";
    // Every edge and corner; width - 1 and height - 1 are the last pixels of the screen.
    const struct {
        const char* where;
        POINT tip;
    } cases[] = {
        {"right edge", {width - 5, height / 2}},
        {"bottom edge", {width / 2, height - 5}},
        {"bottom right", {width - 1, height - 1}},
        {"top left", {0, 0}},
        {"left edge", {0, height / 2}},
        {"top edge", {width / 2, 0}},
        {"top right", {width - 1, 0}},
        {"bottom left", {0, height - 1}},
    };
    for (const auto& c : cases) {
        // The tooltip is asked for kToolTipBelowPointer below the tip, where at the bottom it
        // would fall partly off the screen.
        host->ToolTip().Show(window->GetHWND(), POINT{c.tip.x, c.tip.y + win::kToolTipBelowPointer}, text);
        XWindowAttributes attrs{};
        ASSERT_TRUE(PumpUntil([&] {
            const unsigned long xid = host->ToolTip().NativeWindowId();
            // A width over 50 means the window has been sized for the long text, not just mapped.
            return Viewable(xid) && XGetWindowAttributes(d(), xid, &attrs) && attrs.width > 50;
        })) << c.where;
        // Lets any later move of the tooltip by the host finish before its place is read.
        Drain(d());
        ASSERT_TRUE(XGetWindowAttributes(d(), host->ToolTip().NativeWindowId(), &attrs)) << c.where;
        EXPECT_GE(attrs.x, 0) << c.where;
        EXPECT_GE(attrs.y, 0) << c.where;
        EXPECT_LE(attrs.x + attrs.width, width) << c.where;
        EXPECT_LE(attrs.y + attrs.height, height) << c.where;
        // Half-open test of whether the tip's pixel lies inside the tooltip's rectangle.
        const bool overTip = c.tip.x >= attrs.x && c.tip.x < attrs.x + attrs.width && c.tip.y >= attrs.y &&
                             c.tip.y < attrs.y + attrs.height;
        EXPECT_FALSE(overTip) << c.where << ": the tooltip covers the pointer";
        // Hidden and waited for, so each case starts with no tooltip shown.
        host->ToolTip().Hide(nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !host->ToolTip().IsShown(); })) << c.where;
    }
}

TEST_F(GtkPageInput, TheCursorOverAnEditIsTheTextCursor) {
    gtk::CGtkWindow* native = host->FindWindow(window->GetHWND());
    ASSERT_TRUE(native);
    MoveTo(L"edit");
    // CursorName is what the host set; the pass from edit to button and back checks both
    // directions of the change.
    ASSERT_TRUE(PumpUntil([&] { return std::string(native->CursorName()) == "text"; }));
    MoveTo(L"help");
    ASSERT_TRUE(PumpUntil([&] { return std::string(native->CursorName()) == "pointer"; }));
    MoveTo(L"edit");
    ASSERT_TRUE(PumpUntil([&] { return std::string(native->CursorName()) == "text"; }));
    Drain(d());
    // The X server shows it: the cursor image is the one GDK loads for "text".
    int event = 0, error = 0;
    if (!XFixesQueryExtension(d(), &event, &error))
        GTEST_SKIP() << "no XFixes to read the cursor back";
    XFixesCursorImage* shown = XFixesGetCursorImage(d());
    ASSERT_TRUE(shown);
    // The image may carry no name; that case becomes an empty string.
    const std::string name = shown->name ? shown->name : "";
    const unsigned short width = shown->width;
    // Both fields are copied out before the image is freed.
    XFree(shown);
    // Named where the cursor theme names it (a core font cursor otherwise).
    if (!name.empty()) {
        // Either name is accepted for the text cursor.
        EXPECT_TRUE(name == "text" || name == "xterm") << name;
    }
    EXPECT_GT(width, 0);
}

TEST_F(GtkPageInput, AnOptionBoundToATabPageSwitchesIt) {
    auto* pages = static_cast<CTabLayoutUI*>(window->PM().FindControl(L"pages"));
    ASSERT_TRUE(pages);
    // Page 0 at the start, since show_tree is selected in the skin.
    ASSERT_EQ(pages->GetCurSel(), 0);
    MoveTo(L"show_list");
    Press(1, true);
    Press(1, false);
    ASSERT_TRUE(PumpUntil([&] { return pages->GetCurSel() == 1; }));
    EXPECT_TRUE(window->PM().FindControl(L"rows")->IsVisible());
    // Switching pages hides the other page, here the tree.
    EXPECT_FALSE(window->PM().FindControl(L"tree")->IsVisible());
    MoveTo(L"show_tree");
    Press(1, true);
    Press(1, false);
    ASSERT_TRUE(PumpUntil([&] { return pages->GetCurSel() == 0; }));
}

TEST_F(GtkPageInput, FiveWheelNotchesMoveA200RowListByFifteenRows) {
    auto* pages = static_cast<CTabLayoutUI*>(window->PM().FindControl(L"pages"));
    // The list page is selected directly; this test is about the wheel, not the options.
    pages->SelectItem(1);
    auto* list = static_cast<CListUI*>(window->PM().FindControl(L"rows"));
    ASSERT_TRUE(PumpUntil([&] { return list->IsVisible() && !win::IsRectEmpty(list->GetPos()); }));
    Drain(d());
    // The pointer rests over the list so the wheel events go to it.
    MoveTo(L"rows");
    Drain(d());
    for (int i = 0; i < 5; ++i)
        Press(5, true), Press(5, false);
    // Index of the first item whose bottom lies below the list's inner top, i.e. the first at
    // least partly shown; -1 if none. After 300 units row 14 ends at the top, so row 15 is first.
    auto firstRow = [&] {
        const RECT inner = list->GetClientPos();
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->GetPos().bottom > inner.top)
                return i;
        return -1;
    };
    // Waits for at least 15, then drains and asks for exactly 15, so late notches may not
    // overshoot.
    ASSERT_TRUE(PumpUntil([&] { return firstRow() >= 15; })) << "first row " << firstRow();
    Drain(d());
    EXPECT_EQ(firstRow(), 15);
}

} // namespace
