// Paint manager services: queued notifications, delayed clean-up, records
// handed out to receivers, control timers, focus order.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

class PaintManagerTest : public DuiTest {};

TEST_F(PaintManagerTest, AsyncNotificationsArriveAfterTheCurrentMessage) {
    SkinWindow* w = OpenAllControls();
    // The last argument makes this notification queued rather than sent, so right after both calls
    // notes holds only the synchronous "now"; the queued one arrives only when the host's message
    // loop runs.
    w->PM().SendNotify(Find(w, L"btn_ok"), L"later", 1, 2, true);
    w->PM().SendNotify(nullptr, L"now", 0, 0, false);
    ASSERT_EQ(w->notes.size(), 1u);
    EXPECT_EQ(w->notes[0].type, L"now");
    // Draining the queue delivers "later" as the second entry, and it still carries btn_ok as its
    // sender.
    host->RunUntilIdle();
    ASSERT_EQ(w->notes.size(), 2u);
    EXPECT_EQ(w->notes[1].type, L"later");
    EXPECT_EQ(w->notes[1].sender, L"btn_ok");
}

TEST_F(PaintManagerTest, RemovedControlsAreDeletedLaterAndForgotten) {
    SkinWindow* w = OpenAllControls();
    auto* row = Find<CContainerUI>(w, L"row1");
    CControlUI* btn = Find(w, L"btn_ok");
    // Removing the clicked control from its own click handler is safe.
    w->onNotify = [&](TNotifyUI& msg) {
        // The handler takes btn out of row1 while btn's own click is still being dispatched; the
        // test expects the control to vanish from lookups and the row to drop to five children
        // once the queue has run.
        if (msg.sType == L"click" && msg.pSender == btn)
            row->Remove(btn);
    };
    // The point (150, 25) lies inside btn_ok's laid-out rectangle {120, 10, 180, 40}.
    host->Click(w->GetHWND(), 150, 25);
    host->RunUntilIdle();
    EXPECT_EQ(Find(w, L"btn_ok"), nullptr);
    EXPECT_EQ(row->GetCount(), 5);
    w->PM().UpdateLayout();
    // opt_a sat at 190 before; removing the 60-wide button and its 10-pixel gap moves it left by
    // 70, to 120.
    EXPECT_EQ(Find(w, L"opt_a")->GetPos().left, 120); // the row closed up
}

TEST_F(PaintManagerTest, DeletePtrFreesOnlyHandedOutRecords) {
    SkinWindow* w = OpenAllControls();
    bool freed = false;
    int* record = new int(5);
    // Only a pointer registered this way is known to DeletePtr; the deleter both frees the int and
    // records that it ran.
    w->PM().AddHandedOutPtr(record, [&](void* p) {
        delete static_cast<int*>(p);
        freed = true;
    });
    int local = 0;
    w->PM().DeletePtr(&local); // unknown: ignored
    EXPECT_FALSE(freed);
    // Only this call, with the registered address, runs the deleter.
    w->PM().DeletePtr(record);
    EXPECT_TRUE(freed);
}

TEST_F(PaintManagerTest, ControlTimersComeBackAsTimerNotifications) {
    SkinWindow* w = OpenAllControls();
    w->ignored.clear();
    CControlUI* label = Find(w, L"lab_title");
    // Timer id 7 with a 2000 ms interval on the host's manual clock; advancing exactly 2000 fires
    // it once, with the label as sender and the id in wParam.
    ASSERT_TRUE(w->PM().SetTimer(label, 7, 2000));
    host->AdvanceTime(2000);
    auto timers = w->Of({L"timer"});
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].sender, L"lab_title");
    EXPECT_EQ(timers[0].wParam, 7u);
    // At a 2000 ms interval, the 5000 ms that follow would fire it twice more, so a count that
    // stays at 1 shows the timer is gone.
    EXPECT_TRUE(w->PM().KillTimer(label, 7));
    host->AdvanceTime(5000);
    EXPECT_EQ(w->Of({L"timer"}).size(), 1u);
}

TEST_F(PaintManagerTest, TabKeyMovesTheFocusAlongTabStops) {
    SkinWindow* w = OpenAllControls();
    Find(w, L"btn_ok")->SetFocus();
    // One Tab from btn_ok is expected to land on opt_a, the control after it in row1.
    host->KeyPress(w->GetHWND(), win::VK_TAB);
    host->RunUntilIdle();
    EXPECT_EQ(w->PM().GetFocus(), Find(w, L"opt_a"));
}

} // namespace
} // namespace duitest

namespace duitest {
namespace {

TEST_F(PaintManagerTest, WindowInitFollowsInitWindowOnceTheWindowShows) {
    auto* w = new SkinWindow(Fixture("all_controls.xml"));
    // WS_POPUP without WS_VISIBLE keeps the window hidden; InitWindow has already run inside
    // Create, but the windowinit notification waits for the first show.
    ASSERT_TRUE(w->Create(nullptr, L"hidden", win::WS_POPUP, 0));
    EXPECT_TRUE(w->initCalled);
    host->RunUntilIdle();
    EXPECT_TRUE(w->Of({L"windowinit"}).empty()); // not shown yet
    w->ShowWindow(true, false);
    host->RunUntilIdle();
    EXPECT_EQ(w->Of({L"windowinit"}).size(), 1u);
    // The skin's size became the window's size.
    RECT rc{};
    win::GetWindowRect(w->GetHWND(), &rc);
    // The width and caption height come from the skin in all_controls.xml, not from Create's
    // arguments.
    EXPECT_EQ(rc.right - rc.left, 400);
    EXPECT_EQ(w->PM().GetCaptionRect().bottom, 30);
}

TEST_F(PaintManagerTest, HoverEntersAndLeaves) {
    SkinWindow* w = OpenAllControls();
    w->ignored.clear();
    // The pointer goes from btn_ok to lab_title (60, 25 is inside {10, 10, 110, 40}) and then
    // leaves; each control's leave must come before the next control's enter.
    host->MouseMove(w->GetHWND(), 150, 25);
    host->MouseMove(w->GetHWND(), 60, 25);
    host->MouseLeave(w->GetHWND());
    host->RunUntilIdle();
    std::vector<std::wstring> seen;
    for (auto& n : w->Of({L"mouseenter", L"mouseleave"}))
        seen.push_back(n.type + L":" + n.sender);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"mouseenter:btn_ok", L"mouseleave:btn_ok",
                                               L"mouseenter:lab_title", L"mouseleave:lab_title"}));
}

// Rests of the pointer: moves (client point, at a time of the manual clock)
// and the hover that follows, if any.
struct RestCase {
    const char* name;
    std::vector<std::pair<POINT, unsigned>> moves; // point, time since start
    unsigned until;                                // time when the check runs
    std::vector<POINT> hovers;                     // WM_MOUSEHOVER points by then
};

TEST_F(PaintManagerTest, HoverComesOnceWhenThePointerRestsForTheHoverTime) {
    const unsigned t = CMouseTracker::kHoverTimeMs;
    // All times are offsets from t. For example, in "a move restarts the rest" the second move
    // comes at t-1, so at 2t-2 only t-1 has passed since it and there is no hover; at 2t-1 exactly
    // t has passed and one hover comes at the new point. In "the same point is no move", a move to
    // the same point does not restart the rest, so the hover still comes at t.
    const std::vector<RestCase> cases = {
        {"not yet", {{{150, 25}, 0}}, t - 1, {}},
        {"rested", {{{150, 25}, 0}}, t, {{150, 25}}},
        {"once per rest", {{{150, 25}, 0}}, 10 * t, {{150, 25}}},
        {"a move restarts the rest", {{{150, 25}, 0}, {{60, 25}, t - 1}}, 2 * t - 2, {}},
        {"rested after the move", {{{150, 25}, 0}, {{60, 25}, t - 1}}, 2 * t - 1, {{60, 25}}},
        {"the same point is no move", {{{150, 25}, 0}, {{150, 25}, t - 1}}, t, {{150, 25}}},
        {"each rest", {{{150, 25}, 0}, {{60, 25}, 2 * t}}, 4 * t, {{150, 25}, {60, 25}}},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkinWindow* w = OpenAllControls();
        const std::uint64_t start = host->Now();
        for (const auto& [pt, at] : c.moves) {
            // Case times are measured from start, so each step advances only by what is left to
            // reach the target; a case's times must therefore never decrease. For example, moves
            // at 0 and t-1 advance by 0 and then by t-1.
            host->AdvanceTime(static_cast<unsigned>(start + at - host->Now()));
            host->MouseMove(w->GetHWND(), pt.x, pt.y);
            host->RunUntilIdle();
        }
        host->AdvanceTime(static_cast<unsigned>(start + c.until - host->Now()));
        std::vector<POINT> hovers;
        for (const auto& [msg, lParam] : w->pointer)
            if (msg == win::WM_MOUSEHOVER)
                hovers.push_back(POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
        EXPECT_EQ(hovers, c.hovers);
        // Destroying the window makes every case start with a fresh window and an empty pointer
        // log.
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
    }
}

TEST_F(PaintManagerTest, LeavingEndsTheRestAndAMoveIntoAnotherWindowLeavesTheFirst) {
    SkinWindow* a = OpenAllControls();
    SkinWindow* b = OpenAllControls();
    const unsigned t = CMouseTracker::kHoverTimeMs;
    // The pointer leaves for the desktop before it rested: no hover.
    host->MouseMove(a->GetHWND(), 150, 25);
    host->RunUntilIdle();
    // Half the hover time passes and then the pointer leaves, so even 10t later the window has
    // logged only the leave.
    host->AdvanceTime(t / 2);
    host->MouseLeave(a->GetHWND());
    host->RunUntilIdle();
    host->AdvanceTime(10 * t);
    ASSERT_EQ(a->pointer.size(), 1u);
    EXPECT_EQ(a->pointer[0].first, win::WM_MOUSELEAVE);
    // From one window into another: the first one hears that the pointer
    // left and gets no hover; the second one gets it when the pointer rests.
    host->MouseMove(a->GetHWND(), 150, 25);
    host->RunUntilIdle();
    host->AdvanceTime(t / 2);
    // Moving into b while a's rest is only half done: a logs a second entry, a leave, and no
    // hover; b rests the full time and gets one hover.
    host->MouseMove(b->GetHWND(), 60, 25);
    host->RunUntilIdle();
    host->AdvanceTime(10 * t);
    ASSERT_EQ(a->pointer.size(), 2u);
    EXPECT_EQ(a->pointer[1].first, win::WM_MOUSELEAVE);
    ASSERT_EQ(b->pointer.size(), 1u);
    EXPECT_EQ(b->pointer[0].first, win::WM_MOUSEHOVER);
}

// A new window next to a focused one: how it is created and shown, and
// whether it takes the keyboard focus.
struct FocusCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    int show; // 0 not shown by the program, 1 shown without, 2 with activation
    bool takesFocus;
};

TEST_F(PaintManagerTest, ANewWindowTakesTheFocusOnlyWhenShownWithActivation) {
    const DWORD noActivate = win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW;
    const std::vector<FocusCase> cases = {
        {"created hidden", win::WS_POPUP, 0, 0, false},
        {"shown without activation", win::WS_POPUP, 0, 1, false},
        {"shown with activation", win::WS_POPUP, 0, 2, true},
        {"created visible", win::WS_POPUP | win::WS_VISIBLE, 0, 0, true},
        {"created visible, no-activate", win::WS_POPUP | win::WS_VISIBLE, noActivate, 0, false},
        {"no-activate popup shown", win::WS_POPUP, noActivate, 1, false},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkinWindow* main = OpenAllControls();
        // The main window is shown with activation and must own the focus, so a case that does not
        // take it leaves the focus on main.
        main->ShowWindow(true, true);
        ASSERT_EQ(win::GetFocus(), main->GetHWND());
        auto* w = new SkinWindow(Fixture("all_controls.xml"));
        ASSERT_TRUE(w->Create(nullptr, L"new", c.style, c.exStyle));
        // A show of 0 keeps whatever visibility the style gave the window; 1 and 2 become
        // ShowWindow's activation argument false and true.
        if (c.show)
            w->ShowWindow(true, c.show == 2);
        host->RunUntilIdle();
        EXPECT_EQ(win::GetFocus(), c.takesFocus ? w->GetHWND() : main->GetHWND());
        win::DestroyWindow(w->GetHWND());
        // Both windows go, so every case starts from a fresh main window holding the focus.
        win::DestroyWindow(main->GetHWND());
        host->RunUntilIdle();
    }
}

} // namespace
} // namespace duitest
