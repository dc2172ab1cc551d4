// Paint manager services: queued notifications, delayed clean-up, records
// handed out to receivers, control timers, focus order.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

class PaintManagerTest : public DuiTest {};

TEST_F(PaintManagerTest, AsyncNotificationsArriveAfterTheCurrentMessage) {
    SkinWindow* w = OpenAllControls();
    w->PM().SendNotify(Find(w, L"btn_ok"), L"later", 1, 2, true);
    w->PM().SendNotify(nullptr, L"now", 0, 0, false);
    ASSERT_EQ(w->notes.size(), 1u);
    EXPECT_EQ(w->notes[0].type, L"now");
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
        if (msg.sType == L"click" && msg.pSender == btn)
            row->Remove(btn);
    };
    host->Click(w->GetHWND(), 150, 25);
    host->RunUntilIdle();
    EXPECT_EQ(Find(w, L"btn_ok"), nullptr);
    EXPECT_EQ(row->GetCount(), 5);
    w->PM().UpdateLayout();
    EXPECT_EQ(Find(w, L"opt_a")->GetPos().left, 120); // the row closed up
}

TEST_F(PaintManagerTest, DeletePtrFreesOnlyHandedOutRecords) {
    SkinWindow* w = OpenAllControls();
    bool freed = false;
    int* record = new int(5);
    w->PM().AddHandedOutPtr(record, [&](void* p) {
        delete static_cast<int*>(p);
        freed = true;
    });
    int local = 0;
    w->PM().DeletePtr(&local); // unknown: ignored
    EXPECT_FALSE(freed);
    w->PM().DeletePtr(record);
    EXPECT_TRUE(freed);
}

TEST_F(PaintManagerTest, ControlTimersComeBackAsTimerNotifications) {
    SkinWindow* w = OpenAllControls();
    w->ignored.clear();
    CControlUI* label = Find(w, L"lab_title");
    ASSERT_TRUE(w->PM().SetTimer(label, 7, 2000));
    host->AdvanceTime(2000);
    auto timers = w->Of({L"timer"});
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].sender, L"lab_title");
    EXPECT_EQ(timers[0].wParam, 7u);
    EXPECT_TRUE(w->PM().KillTimer(label, 7));
    host->AdvanceTime(5000);
    EXPECT_EQ(w->Of({L"timer"}).size(), 1u);
}

TEST_F(PaintManagerTest, TabKeyMovesTheFocusAlongTabStops) {
    SkinWindow* w = OpenAllControls();
    Find(w, L"btn_ok")->SetFocus();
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
    EXPECT_EQ(rc.right - rc.left, 400);
    EXPECT_EQ(w->PM().GetCaptionRect().bottom, 30);
}

TEST_F(PaintManagerTest, HoverEntersAndLeaves) {
    SkinWindow* w = OpenAllControls();
    w->ignored.clear();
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

} // namespace
} // namespace duitest
