// What the pointer shows over controls: the shape controls ask for
// (UIEVENT_SETCURSOR on every move) and the resize shapes on the window's
// frame; a control's tooltip once the pointer has rested over it, gone when
// the pointer moves to another control, presses or leaves.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

constexpr const wchar_t* kSizeboxSkin = LR"(<Window size="300,200" sizebox="4,4,4,4">
  <Font id="0" name="DejaVu Sans" size="12" default="true"/>
  <VerticalLayout name="root" inset="10,10,10,10" childpadding="4">
    <Button name="button" text="Go" height="30" tooltip="Starts it"/>
    <Edit name="edit" height="30"/>
    <Label name="label" text="plain" height="30" tooltip="About the label"/>
    <Label name="handy" text="link" height="30" cursor="hand"/>
    <Button name="off" text="Off" height="30" enabled="false" tooltip="Not now"/>
  </VerticalLayout>
</Window>)";

class PointerFeedbackTest : public DuiTest {
protected:
    void SetUp() override {
        DuiTest::SetUp();
        w = new SkinWindow(kSizeboxSkin);
        hwnd = w->Create(nullptr, L"Pointer", win::WS_POPUP | win::WS_VISIBLE, 0, 50, 40, 300, 200);
        ASSERT_NE(hwnd, nullptr);
        host->RunUntilIdle();
        w->PM().UpdateLayout();
    }
    POINT Middle(const wchar_t* name) {
        const RECT rc = Find(w, name)->GetPos();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    void MoveTo(POINT pt) {
        host->MouseMove(hwnd, pt.x, pt.y);
        host->RunUntilIdle();
    }
    HeadlessWindowState State() { return host->GetWindowState(hwnd); }
    SkinWindow* w = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(PointerFeedbackTest, ShapesFollowTheControlsAndTheFrame) {
    const struct {
        const char* where;
        POINT pt;
        int cursor;
    } cases[] = {
        {"button", Middle(L"button"), IDC_HAND},
        {"edit", Middle(L"edit"), IDC_IBEAM},
        {"label", Middle(L"label"), IDC_ARROW},
        {"label with cursor=hand", Middle(L"handy"), IDC_HAND},
        {"disabled button", Middle(L"off"), IDC_ARROW},
        {"left edge", POINT{1, 100}, IDC_SIZEWE},
        {"bottom edge", POINT{150, 198}, IDC_SIZENS},
        {"top-left corner", POINT{1, 1}, IDC_SIZENWSE},
        {"bottom-left corner", POINT{1, 198}, IDC_SIZENESW},
        {"edit again", Middle(L"edit"), IDC_IBEAM},
    };
    for (const auto& c : cases) {
        MoveTo(c.pt);
        EXPECT_EQ(State().cursor, c.cursor) << c.where;
        EXPECT_EQ(w->PM().GetCursor(), c.cursor) << c.where;
    }
}

TEST_F(PointerFeedbackTest, ToolTipAfterTheRestUntilThePointerMovesOnPressesOrLeaves) {
    MoveTo(Middle(L"button"));
    EXPECT_EQ(State().toolTip, L"");
    host->AdvanceTime(CMouseTracker::kHoverTimeMs - 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L""); // not rested long enough
    host->AdvanceTime(100);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"Starts it");
    EXPECT_EQ(w->PM().GetShownToolTip(), CDuiString(L"Starts it"));
    // Below the pointer, in screen coordinates.
    const POINT at = Middle(L"button");
    EXPECT_EQ(State().toolTipPos.x, 50 + at.x);
    EXPECT_GT(State().toolTipPos.y, 40 + at.y);

    // Moving to another control hides it; resting there shows that one's.
    MoveTo(Middle(L"label"));
    EXPECT_EQ(State().toolTip, L"");
    host->AdvanceTime(CMouseTracker::kHoverTimeMs + 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"About the label");

    // A press hides it.
    host->LeftDown(hwnd, Middle(L"label").x, Middle(L"label").y);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"");
    host->LeftUp(hwnd, Middle(L"label").x, Middle(L"label").y);
    host->RunUntilIdle();

    // A control without a tooltip shows none; leaving the window hides one.
    MoveTo(Middle(L"edit"));
    host->AdvanceTime(CMouseTracker::kHoverTimeMs + 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"");
    MoveTo(Middle(L"button"));
    host->AdvanceTime(CMouseTracker::kHoverTimeMs + 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"Starts it");
    win::PostMessage(hwnd, win::WM_MOUSELEAVE, 0, 0);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"");
}

// A click that opens a modal window disables this one: the pointer resting on
// where it clicked shows no tooltip over the modal window; once enabled
// again, resting shows it as before.
TEST_F(PointerFeedbackTest, ADisabledWindowShowsNoToolTip) {
    const POINT at = Middle(L"button");
    MoveTo(at);
    host->LeftDown(hwnd, at.x, at.y);
    host->LeftUp(hwnd, at.x, at.y);
    win::EnableWindow(hwnd, false);
    host->RunUntilIdle();
    host->AdvanceTime(CMouseTracker::kHoverTimeMs + 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"");
    EXPECT_TRUE(w->PM().GetShownToolTip().IsEmpty());

    win::EnableWindow(hwnd, true);
    MoveTo(Middle(L"label"));
    MoveTo(at);
    host->AdvanceTime(CMouseTracker::kHoverTimeMs + 50);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"Starts it");
    // One shown when the window is disabled goes with it.
    win::EnableWindow(hwnd, false);
    host->RunUntilIdle();
    EXPECT_EQ(State().toolTip, L"");
}

} // namespace
} // namespace duitest
