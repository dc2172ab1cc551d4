// The window and message model: FIFO posting across windows, sends from
// workers answered inside nested modal loops, FindWindow, timers on the UI
// thread, ShowModal's result, payload ownership.
#include "DuiTestSupport.h"

#include "platform/win/Timers.h"

#include <atomic>
#include <thread>

namespace duitest {
namespace {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    std::thread::id thread;
};

// A plain window that logs the messages of the program's own range.
class LogWindow : public CWindowWnd {
public:
    // One record per message that LogWindow logs: the target window, the message, its wParam and
    // the thread that ran the handler, so tests can check both the order of delivery and which
    // thread answered.
    LogWindow(std::vector<Logged>& log, const wchar_t* cls) : m_log(log), m_class(cls) {}
    // Optional hook for every logged message; its return value becomes the message's result, and
    // without it every logged message returns 0.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> handler;
    // Off by default, so the WM_SHOWWINDOW of ordinary show and hide calls stays out of the logs
    // whose sizes other tests count.
    bool logShow = false;

protected:
    LPCTSTR GetWindowClassName() const override { return m_class; }
    // Logs only WM_USER and above, WM_TIMER, and WM_SHOWWINDOW when logShow is set. Everything
    // else goes unlogged to the base class, which keeps creation and other system traffic out of
    // the size checks.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg >= win::WM_USER || uMsg == win::WM_TIMER || (logShow && uMsg == win::WM_SHOWWINDOW)) {
            m_log.push_back(Logged{m_hWnd, uMsg, wParam, std::this_thread::get_id()});
            if (handler)
                return handler(uMsg, wParam, lParam);
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    std::vector<Logged>& m_log;
    const wchar_t* m_class;
};

// Each test gets three fresh windows sharing one log. modal is owned by a, so the FIFO test can
// check that a is enabled again after the modal loop ends.
class WindowMessagesTest : public DuiTest {
protected:
    std::vector<Logged> log;
    LogWindow a{log, L"LogA"};
    LogWindow b{log, L"LogB"};
    LogWindow modal{log, L"LogModal"};

    void SetUp() override {
        // The base SetUp runs first, so the host exists before any window is created.
        DuiTest::SetUp();
        ASSERT_TRUE(a.Create(nullptr, L"alpha", win::WS_POPUP, 0, 0, 0, 10, 10));
        ASSERT_TRUE(b.Create(nullptr, L"beta", win::WS_POPUP, 0, 0, 0, 10, 10));
        ASSERT_TRUE(modal.Create(a.GetHWND(), L"modal", win::WS_POPUP, 0, 0, 0, 10, 10));
    }
};

// The close is requested before ShowModal starts. The loop still dispatches the three posts queued
// ahead of it, in post order across a and b, then returns the code 5 and destroys the modal
// window.
TEST_F(WindowMessagesTest, PostedMessagesKeepFifoAcrossWindowsInsideModalLoop) {
    win::PostMessage(a, 1100, 1, 0);
    win::PostMessage(b, 1101, 2, 0);
    win::PostMessage(a, 1102, 3, 0);
    modal.Close(5);
    EXPECT_EQ(modal.ShowModal(), 5u);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].hwnd, a.GetHWND());
    EXPECT_EQ(log[0].msg, 1100u);
    EXPECT_EQ(log[1].hwnd, b.GetHWND());
    EXPECT_EQ(log[2].msg, 1102u);
    EXPECT_FALSE(win::IsWindow(modal.GetHWND()));
    EXPECT_TRUE(win::IsWindowEnabled(a));
}

TEST_F(WindowMessagesTest, WorkerSendIsAnsweredOnUiThreadDuringModalLoop) {
    const auto uiThread = std::this_thread::get_id();
    // Runs on whichever thread dispatches message 1200: it ends the modal loop with 9 and answers
    // 7 * 6 = 42 to the blocked sender.
    a.handler = [&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
        if (msg == 1200) {
            modal.Close(9);
            return static_cast<LRESULT>(w * 6);
        }
        return 0;
    };
    std::atomic<LRESULT> answer{0};
    std::thread worker;
    // Starts once the modal loop waits for messages.
    host->QueueIdleAction(
        [&] { worker = std::thread([&] { answer = win::SendMessage(a.GetHWND(), 1200, 7, 0); }); });
    // The worker's SendMessage blocks until the UI thread, sitting in this modal loop, handles it;
    // the single log entry proves the handler ran there and not on the worker.
    EXPECT_EQ(modal.ShowModal(), 9u);
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].thread, uiThread);
}

// Message 1400 is handled inside the outer loop and opens the inner one. Inside both, 1401 lists
// the modal windows outermost first and asks them to close; both loops then end with 0, the list
// is empty and a second request returns false.
TEST_F(WindowMessagesTest, NestedModalLoopsAreListedAndAllEndWhenAskedToClose) {
    LogWindow inner{log, L"LogInner"};
    ASSERT_TRUE(inner.Create(modal.GetHWND(), L"inner", win::WS_POPUP, 0, 0, 0, 10, 10));
    const std::vector<HWND> both{modal.GetHWND(), inner.GetHWND()};
    std::vector<HWND> seen;
    bool asked = false;
    UINT innerResult = 99;
    a.handler = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == 1400) { // inside the outer loop: the inner one starts
            win::PostMessage(a, 1401, 0, 0);
            innerResult = inner.ShowModal();
        } else if (msg == 1401) { // inside both
            seen = CWindowWnd::ModalWindows();
            asked = CWindowWnd::AskModalWindowsToClose();
        }
        return 0;
    };
    win::PostMessage(a, 1400, 0, 0);
    EXPECT_EQ(modal.ShowModal(), 0u);
    EXPECT_EQ(innerResult, 0u);
    EXPECT_TRUE(asked);
    EXPECT_EQ(seen, both);
    EXPECT_TRUE(CWindowWnd::ModalWindows().empty());
    EXPECT_FALSE(CWindowWnd::AskModalWindowsToClose());
}

// A send from another thread to a destroyed window returns 0 rather than blocking, and a post to
// it fails.
TEST_F(WindowMessagesTest, SendToDestroyedWindowReturnsZero) {
    HWND gone = b.GetHWND();
    win::DestroyWindow(gone);
    std::atomic<LRESULT> answer{-1};
    std::thread([&] { answer = win::SendMessage(gone, 1300, 0, 0); }).join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(win::PostMessage(gone, 1300, 0, 0));
}

TEST_F(WindowMessagesTest, FindWindowByTitleAndClass) {
    EXPECT_EQ(win::FindWindow(nullptr, L"beta"), b.GetHWND());
    EXPECT_EQ(win::FindWindow(L"LogA", nullptr), a.GetHWND());
    EXPECT_EQ(win::FindWindow(L"LogA", L"alpha"), a.GetHWND());
    EXPECT_EQ(win::FindWindow(L"LogA", L"beta"), nullptr);
    EXPECT_EQ(win::FindWindow(nullptr, L"nobody"), nullptr);
}

// The timer is due at exactly 100 ms: 99 ms gives nothing, the 100th fires once, another 100 fires
// it again, and after KillTimer 500 ms add no more ticks.
TEST_F(WindowMessagesTest, TimerFiresOnUiThreadWhenDue) {
    ASSERT_EQ(win::SetTimer(a, 5, 100), 5u);
    host->AdvanceTime(99);
    EXPECT_TRUE(log.empty());
    host->AdvanceTime(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].msg, win::WM_TIMER);
    EXPECT_EQ(log[0].wParam, 5u);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
    host->AdvanceTime(100);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(win::KillTimer(a, 5));
    host->AdvanceTime(500);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(WindowMessagesTest, PostedTextPayloadLivesUntilHandledThenIsFreed) {
    std::weak_ptr<void> watch;
    std::wstring seen;
    a.handler = [&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
        if (msg == 1400)
            seen = reinterpret_cast<const wchar_t*>(w);
        return 0;
    };
    auto payload = std::make_shared<std::wstring>(L"lan_de");
    watch = payload;
    // The aliasing shared_ptr shares the string's ownership but points at its characters, which
    // the handler reads back from wParam. Once the thread ends, the queued message holds the only
    // reference, so watch expires only when the message has been handled.
    std::thread([&, p = std::move(payload)]() mutable {
        const auto* text = p->c_str();
        win::PostMessageOwned(a.GetHWND(), 1400, std::shared_ptr<void>(p, const_cast<wchar_t*>(text)), 0);
    }).join();
    EXPECT_FALSE(watch.expired());
    host->RunUntilIdle();
    EXPECT_EQ(seen, L"lan_de");
    EXPECT_TRUE(watch.expired());
}

// Destroying the window drops its queued message at once and releases the payload before any
// pumping; the message is never delivered.
TEST_F(WindowMessagesTest, MessagesOfDestroyedWindowAreDroppedWithPayload) {
    auto payload = std::make_shared<int>(3);
    std::weak_ptr<int> watch = payload;
    win::PostMessageOwned(b, 1500, std::move(payload), 0);
    win::DestroyWindow(b);
    EXPECT_TRUE(watch.expired());
    host->RunUntilIdle();
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowMessagesTest, WindowStateReachesTheNativeWindow) {
    // SetWindowPos takes a width and a height: 30 + 200 = 230 and 40 + 100 = 140 give the expected
    // rectangle.
    win::SetWindowPos(a, win::HWND_TOPMOST, 30, 40, 200, 100, 0);
    win::ShowWindow(a, win::SW_SHOWNOACTIVATE);
    auto st = host->GetWindowState(a);
    EXPECT_TRUE(st.visible);
    EXPECT_TRUE(st.topmost);
    EXPECT_EQ(st.rect, (RECT{30, 40, 230, 140}));
    win::ShowWindow(a, win::SW_HIDE);
    EXPECT_FALSE(host->GetWindowState(a).visible);
    EXPECT_FALSE(win::IsWindowVisible(a));
}

// The worker's rename and show are carried out on the window's thread. The logged WM_SHOWWINDOW
// runs on the UI thread inside the modal loop, and its handler ends that loop with 1.
TEST_F(WindowMessagesTest, WindowCallsFromWorkersRunOnTheWindowThread) {
    b.logShow = true;
    b.handler = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == win::WM_SHOWWINDOW)
            modal.Close(1);
        return 0;
    };
    std::thread worker;
    host->QueueIdleAction([&] {
        worker = std::thread([&] {
            win::SetWindowText(b.GetHWND(), L"renamed");
            win::ShowWindow(b.GetHWND(), win::SW_SHOWNA);
        });
    });
    EXPECT_EQ(modal.ShowModal(), 1u);
    worker.join();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].msg, win::WM_SHOWWINDOW);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
    EXPECT_EQ(win::GetWindowText(b), L"renamed");
    EXPECT_TRUE(win::IsWindowVisible(b));
}

TEST_F(WindowMessagesTest, QuitEndsTheLoopAfterEarlierMessages) {
    win::PostMessage(a, 1600, 0, 0);
    win::PostQuitMessage(3);
    MSG msg;
    int dispatched = 0;
    // The earlier post is dispatched first; GetMessage then returns false on the quit and leaves
    // its exit code 3 in msg.wParam.
    while (win::GetMessage(msg)) {
        win::DispatchMessage(msg);
        ++dispatched;
    }
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(msg.wParam, 3u);
}

} // namespace
} // namespace duitest

namespace duitest {
namespace {

// The post comes before the new thread has ever called GetMessage; it must still succeed and be
// delivered once that thread starts reading, after which the handler posts a quit that ends the
// thread's loop.
TEST_F(DuiTest, WorkerCanPostToAWindowBeforeItsThreadEverWaited) {
    // A fresh UI thread creates a window and only then reads its queue.
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<bool> posted{false};
    std::atomic<WPARAM> got{0};
    std::thread ui([&] {
        win::WindowCreateParams p;
        p.className = L"FreshThread";
        p.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == 1700) {
                got = w;
                win::PostQuitMessage(0);
            }
            return win::DefWindowProc(h, m, w, l);
        };
        hwnd = win::CreateWindowEx(p);
        // Holds the new thread until the post is done, so its queue is first read only after the
        // message is already in it.
        while (!posted)
            std::this_thread::yield();
        MSG msg;
        while (win::GetMessage(msg))
            win::DispatchMessage(msg);
        win::DestroyWindow(hwnd);
    });
    // Waits for the window to exist before posting to it.
    while (!hwnd)
        std::this_thread::yield();
    EXPECT_TRUE(win::PostMessage(hwnd, 1700, 11, 0));
    posted = true;
    ui.join();
    EXPECT_EQ(got.load(), 11u);
}

} // namespace
} // namespace duitest
