// The progress window over a virtual mouse: it runs the apply worker, shows
// the percentages, and on failure shows 0 and the error before it closes.
#include <gtest/gtest.h>

#include "device/ApplyMessages.h"
#include "device/ApplyProgressWnd.h"
#include "device/Edition.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/hid/sim/ScopedSim.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/ScopedTempDir.h"

namespace {

// Written as popApplyProgress.xml into the temporary folder that becomes the resource path. Its
// one control is a 0..100 bar that starts at 50, so ending at 100 or 0 shows the window moved it.
constexpr char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,60">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Progress name="apply_progress" height="20" min="0" max="100" value="50"/>
  </VerticalLayout>
</Window>
)";

// Records what the bar is told.
class WatchedProgressWnd : public CapplyProgressWnd {
public:
    // Set by RunApply only after setUp has run, so it is null inside setUp. HandleCustomMessage
    // dereferences it for every WM_APPLY_PROGRESS.
    std::vector<int>* seen = nullptr;
    // Keeps each progress wParam, then passes every message, progress included, to the base class
    // so the real window still moves its bar and closes.
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam, bool& bHandled) override {
        if (uMsg == WM_APPLY_PROGRESS)
            seen->push_back(static_cast<int>(wParam));
        return CapplyProgressWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
};

// Each test gets a headless UI host, a skin folder, one simulated mouse with its write interface
// open, and a one-entry device list built from it.
class ApplyProgressWndTest : public ::testing::Test {
protected:
    ApplyProgressWndTest() {
        host = DuiLib::CHeadlessHost::Install(false);
        temp.Write("popApplyProgress.xml", kSkin);
        DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(temp.path().string()).c_str());
        // The simulated mouse's product id 0x1441 is the Pid given to the device entry below.
        id = sim->AddDevice(hid::sim::DeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
        DevEntry entry;
        entry.Vid = 0x30FA;
        entry.Pid = 0x1441;
        entry.Exist = 1;
        entry.IsStore = 4;
        // The same handle goes into the entry and into g_hDevWr. The destructor sets g_hDevWr back
        // to kInvalidHandle so no later test writes through a handle whose sim is gone.
        entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        g_hDevWr = entry.hDevWr;
        devices = {entry};
        model.m_Kind[0][0] = 1;
    }
    ~ApplyProgressWndTest() override {
        g_hDevWr = hid::kInvalidHandle;
        DuiLib::SetUIHost(nullptr);
    }

    // Creates the window the way the page does and runs it modally.
    unsigned RunApply(const std::function<void(CapplyProgressWnd&)>& setUp = {}) {
        auto* wnd = new WatchedProgressWnd;
        if (setUp)
            setUp(*wnd);
        wnd->seen = &seen;
        wnd->SelDevice = &selected;
        wnd->m_QorDeive = &devices;
        wnd->m_MouseApply4th = &model;
        // Collects every failure the window reports. Comparing failures with a one-element vector
        // is how a failure reported twice is shown to give one error.
        wnd->m_OnFailed = [this](ApplyResult r) { failures.push_back(r); };
        const win::HWND h = wnd->Create(nullptr, L"popApplyProgress", win::WS_POPUP | win::WS_VISIBLE,
                                        win::WS_EX_TOOLWINDOW, 0, 0, 300, 60);
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(win::FindWindow(nullptr, L"popApplyProgress"), h);
        // Only the non-Wrenfold window is told to start its worker. The message is posted before
        // ShowModal so the modal loop picks it up; the Wrenfold test shows that window starts by
        // itself.
        if (!IsWrenfold())
            win::PostMessage(h, WM_APPLY_START, 0, 0);
        // ShowModal runs the message loop until the window closes, so the window must already be
        // destroyed when it returns.
        const unsigned result = wnd->ShowModal();
        EXPECT_FALSE(win::IsWindow(h));
        return result;
    }

    std::shared_ptr<DuiLib::CHeadlessHost> host;
    testsupport::ScopedTempDir temp;
    hid::sim::ScopedSim sim;
    hid::sim::DeviceId id = 0;
    std::vector<DevEntry> devices;
    int selected = 0;
    MouseApply4th model;
    std::vector<int> seen;
    std::vector<ApplyResult> failures;
};

TEST_F(ApplyProgressWndTest, SuccessfulApplyEndsAt100AndCloses) {
    // 8 is the value ShowModal returns in every test here, failed applies included.
    EXPECT_EQ(RunApply(), 8u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ApplyProgressWndTest, FailedApplyShowsZeroAndTheErrorBeforeClosing) {
    // The device refuses its 30th report, so the apply stops part way. The bar ends at 0 and
    // exactly one DeviceRefused is reported.
    sim->RefuseReport(id, 30);
    EXPECT_EQ(RunApply(), 8u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(failures, std::vector<ApplyResult>{ApplyResult::DeviceRefused});
}

TEST_F(ApplyProgressWndTest, WrenfoldWindowStartsItsWorkerAtOnce) {
    // The edition is global. It is set back to Brisling straight after RunApply so the tests that
    // follow run in that edition.
    SetEdition(Edition::Wrenfold);
    int padCalls = 0;
    const unsigned result = RunApply([&](CapplyProgressWnd& wnd) {
        // With kind 3 the window calls the pad writer exactly once. Its two progress calls arrive
        // as 50 and 100, with nothing else.
        wnd.m_DevKind = 3;
        wnd.m_PadWriter = [&](ApplyProgressSink* sink) {
            ++padCalls;
            sink->OnApplyProgress(50);
            sink->OnApplyProgress(100);
            return ApplyResult::Written;
        };
    });
    SetEdition(Edition::Brisling);
    EXPECT_EQ(result, 8u);
    EXPECT_EQ(padCalls, 1);
    EXPECT_EQ(seen, (std::vector<int>{50, 100}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(ApplyProgressWndTest, AFailureReportedTwiceShowsOneError) {
    SetEdition(Edition::Wrenfold);
    const unsigned result = RunApply([&](CapplyProgressWnd& wnd) {
        wnd.m_DevKind = 2;
        // The writer reports DeviceRefused through the sink and also returns it. failures still
        // holds one entry, so both reports lead to a single error.
        wnd.m_KeyboardWriter = [](ApplyProgressSink* sink) {
            sink->OnApplyFinished(ApplyResult::DeviceRefused);
            return ApplyResult::DeviceRefused;
        };
    });
    SetEdition(Edition::Brisling);
    EXPECT_EQ(result, 8u);
    EXPECT_EQ(failures, std::vector<ApplyResult>{ApplyResult::DeviceRefused});
    EXPECT_EQ(seen.back(), 0);
}

} // namespace
