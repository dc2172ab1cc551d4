// The progress window over a virtual mouse: it runs the apply worker, shows
// the percentages, and on failure shows 0; once it has closed, the box says
// what became of the write. The window and the box load the shipped skins.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "apply/ApplyProgressWnd.h"
#include "apply/ApplyWindow.h"
#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "mouse/MouseFixture.h"
#include "mouse/MouseWriter.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

namespace {

using testsupport::ScopedEdition;
namespace fs = std::filesystem;

// What the error box showed.
struct SeenBox {
    std::wstring title, text, confirm;
    int count = 0;
    int bar = -1; // the progress bar while the box is up
};

// A writer of a given kind that sends nothing and counts its writes.
class KindWriter : public DeviceWriter {
public:
    KindWriter(int& calls, DeviceKind kind) : calls_(calls), kind_(kind) {}
    DeviceKind Kind() const override { return kind_; }
    ApplyResult ReadIdentity(FindDev&, hid::Handle) override { return ApplyResult::Written; }
    BuiltImage BuildImage() override { return {}; }
    ApplyResult Write(FindDev&, hid::Handle, const ImageTransfer&, const RegisterProgress&) override {
        ++calls_;
        return ApplyResult::Written;
    }

private:
    int& calls_;
    DeviceKind kind_;
};

std::wstring TextOf(win::HWND hwnd, const wchar_t* name) {
    DuiLib::CPaintManagerUI* pm = DuiLib::FindPaintManager(hwnd);
    DuiLib::CControlUI* c = pm ? pm->FindControl(name) : nullptr;
    return c ? c->GetText().str() : L"<missing>";
}

// Records what the bar is told and, when the worker is done, answers the
// error box that may follow: the first idle point after the worker's
// outcome is inside the box's modal loop.
class WatchedProgressWnd : public CapplyProgressWnd {
public:
    std::vector<int>* seen = nullptr;
    SeenBox* box = nullptr;
    DuiLib::CHeadlessHost* host = nullptr;
    std::function<void()> onCloseRequest; // a close request (not the window's own) arrived
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam,
                                     bool& bHandled) override {
        if (uMsg == WM_APPLY_PROGRESS)
            seen->push_back(static_cast<int>(wParam));
        if (uMsg == win::WM_CLOSE && wParam == 0 && onCloseRequest)
            onCloseRequest();
        if (uMsg == WM_APPLY_DONE && box && host) {
            host->QueueIdleAction([this] {
                const win::HWND h = win::FindWindow(L"MsgWnd", L"msgwnd");
                if (!h)
                    return;
                ++box->count;
                box->title = TextOf(h, L"MessageTitle");
                box->text = TextOf(h, L"MessageText");
                box->confirm = TextOf(h, L"confirm_btn");
                box->bar = ProgressValue();
                win::PostMessage(h, win::WM_CLOSE, 0, 0);
            });
        }
        return CapplyProgressWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    int ProgressValue() {
        auto* bar = static_cast<DuiLib::CProgressUI*>(m_pm.FindControl(L"apply_progress"));
        return bar ? bar->GetValue() : -1;
    }
};

class ApplyProgressWndTest : public ::testing::Test {
protected:
    ApplyProgressWndTest() {
        host = DuiLib::CHeadlessHost::Install(false);
        DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(std::string(SOURCE_ROOT) + "/res/").c_str());
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
        DevEntry entry;
        entry.DevType = DeviceKind::Mouse;
        entry.Vid = 0x30FA;
        entry.Pid = 0x1441;
        entry.Exist = 1;
        entry.IsStore = 4;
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
    unsigned RunApply(const std::function<void(WatchedProgressWnd&)>& setUp = {}) {
        auto* wnd = new WatchedProgressWnd;
        if (setUp)
            setUp(*wnd);
        wnd->seen = &seen;
        if (!wnd->m_MakeJob) // the mouse page's apply of the selected device
            wnd->m_MakeJob = [this](ApplyProgressSink* sink) {
                return MakeMouseApplyJob(model, devices[selected], sink);
            };
        if (recordFailures)
            wnd->m_OnFailed = [this](ApplyResult r) { failures.push_back(r); };
        wnd->box = &box;
        wnd->host = host.get();
        const win::HWND h = wnd->Create(nullptr, L"popApplyProgress", win::WS_POPUP | win::WS_VISIBLE,
                                        win::WS_EX_TOOLWINDOW, 0, 0, 300, 60);
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(win::FindWindow(nullptr, L"popApplyProgress"), h);
        if (!IsWrenfold())
            win::PostMessage(h, WM_APPLY_START, 0, 0);
        const unsigned result = wnd->ShowModal();
        EXPECT_FALSE(win::IsWindow(h));
        return result;
    }

    bool SaveSent() {
        for (const auto& r : sim->SetReports(id))
            if (r.bytes.size() > 2 && r.bytes[1] == 0x18 && r.bytes[2] == 0x10)
                return true;
        return false;
    }

    std::shared_ptr<DuiLib::CHeadlessHost> host;
    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    std::vector<DevEntry> devices;
    int selected = 0;
    MouseApply4th model{testsupport::CurrentProfile()};
    std::vector<int> seen;
    std::vector<ApplyResult> failures;
    bool recordFailures = true; // false: the window's own error box shows
    SeenBox box;
};

TEST_F(ApplyProgressWndTest, SuccessfulApplyEndsAt100AndCloses) {
    EXPECT_EQ(RunApply(), 8u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(box.count, 0);
    EXPECT_TRUE(SaveSent());
}

TEST_F(ApplyProgressWndTest, MainWindowMessagesPostedBeforeTheStartAreHandledFirstInsideTheLoop) {
    // The page posts to the main window (macro save, reload) before it posts
    // the start message: the modal loop dispatches them first, in order.
    constexpr win::UINT kPageMessage = win::WM_USER + 7;
    std::vector<std::pair<win::WPARAM, std::size_t>> handled; // (wParam, progress reports seen then)
    bool progressWindowUp = true;
    win::WindowCreateParams main;
    main.className = L"TestMainWnd";
    main.title = L"main";
    main.proc = [&](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        if (msg == kPageMessage) {
            handled.emplace_back(wp, seen.size());
            progressWindowUp = progressWindowUp && win::FindWindow(nullptr, L"popApplyProgress") != nullptr;
            return 0;
        }
        return win::DefWindowProc(h, msg, wp, lp);
    };
    const win::HWND mainWnd = win::CreateWindowEx(main);
    ASSERT_NE(mainWnd, nullptr);

    EXPECT_EQ(RunApply([&](WatchedProgressWnd&) {
                  win::PostMessage(mainWnd, kPageMessage, 1, 0);
                  win::PostMessage(mainWnd, kPageMessage, 2, 0);
              }),
              8u);
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].first, 1u);
    EXPECT_EQ(handled[1].first, 2u);
    EXPECT_EQ(handled[1].second, 0u) << "handled before the worker reported progress";
    EXPECT_TRUE(progressWindowUp) << "handled inside the progress window's modal loop";
    EXPECT_EQ(seen.back(), 100);
    win::DestroyWindow(mainWnd);
}

// The box comes once the progress window is gone and names the device and
// the cause in the language in use; a text the language lacks falls back to
// the page's own.
TEST_F(ApplyProgressWndTest, UnplugMidApplyShowsZeroThenTheBoxNamingTheDeviceAndSendsNoSave) {
    struct Case {
        const char* language; // under res/Language, or "" for none
        std::wstring text;
    };
    const Case cases[] = {
        {"lan_en.ini",
         L"Zel VX4 refused the settings or was disconnected while they were written. Nothing was "
         L"saved on it; your changes stay on the page."},
        {"lan_cn.ini",
         L"Zel VX4 拒绝了设置，或在写入时被断开。设备上没有保存任何内容；页面上的更改仍然保留。"},
        {"", L"Not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        sim->ClearRefusals(id);
        sim->Plug(id);
        devices[0].hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        sim->ClearLog(id);
        CurrentLanguage() = *c.language
                                ? LanguageTexts::Load(fs::path(SOURCE_ROOT) / "res" / "Language" / c.language)
                                : LanguageTexts{};
        sim->UnplugAtReport(id, 40);
        SeenBox shown;
        bool progressGone = false;
        std::function<void()> watch = [&] {
            if (const win::HWND h = win::FindWindow(L"MsgWnd", L"msgwnd")) {
                ++shown.count;
                shown.title = TextOf(h, L"MessageTitle");
                shown.text = TextOf(h, L"MessageText");
                shown.confirm = TextOf(h, L"confirm_btn");
                progressGone = win::FindWindow(nullptr, L"popApplyProgress") == nullptr;
                win::PostMessage(h, win::WM_CLOSE, 0, 0);
                return;
            }
            host->QueueIdleAction(watch);
        };
        host->QueueIdleAction(watch);
        ApplyWindowTexts texts;
        texts.error = L"Error!";
        texts.applyErr = L"Not written";
        texts.messageOK = L"Fine";
        texts.deviceName = L"Zel VX4";
        const ApplyResult outcome = RunApplyWindow(
            nullptr, [this](ApplyProgressSink* sink) { return MakeMouseApplyJob(model, devices[0], sink); },
            texts);
        EXPECT_EQ(outcome, ApplyResult::DeviceRefused);
        EXPECT_EQ(shown.count, 1);
        EXPECT_TRUE(progressGone);
        EXPECT_EQ(shown.title, L"Error!");
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.confirm, L"Fine");
        EXPECT_EQ(win::FindWindow(L"MsgWnd", L"msgwnd"), nullptr);
        EXPECT_FALSE(SaveSent());
    }
    CurrentLanguage() = LanguageTexts{};
}

// A handle that is not the write collection of the page's device (another
// device, or a second mouse of the very same model), or a writer of another
// kind: nothing is sent and the apply says so.
TEST_F(ApplyProgressWndTest, AJobWhoseHandleIsNotThePagesDeviceSendsNothing) {
    const hid::sim::DeviceId other = sim->AddDevice(RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
    const hid::Handle otherHandle = hid::OpenInterface(sim->InterfacePath(other, 0xFF01), hid::Access::Write);
    const hid::sim::DeviceId twin = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    const hid::Handle twinHandle = hid::OpenInterface(sim->InterfacePath(twin, 0xFF01), hid::Access::Write);
    ASSERT_TRUE(hid::IsValid(twinHandle));
    struct Case {
        const char* what;
        hid::Handle handle;
        DeviceKind writerKind;
        ApplyResult expected;
    };
    const Case cases[] = {
        {"the page's device", devices[0].hDevWr, DeviceKind::Mouse, ApplyResult::Written},
        {"another device's handle", otherHandle, DeviceKind::Mouse, ApplyResult::WrongDevice},
        {"the handle of a second mouse of the same model", twinHandle, DeviceKind::Mouse,
         ApplyResult::WrongDevice},
        {"a writer of another kind", devices[0].hDevWr, DeviceKind::Pad, ApplyResult::WrongDevice},
        {"no handle", hid::kInvalidHandle, DeviceKind::Mouse, ApplyResult::WrongDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->ClearLog(id);
        sim->ClearLog(other);
        sim->ClearLog(twin);
        int calls = 0;
        ApplyJob job{testsupport::CurrentProfile()};
        job.writer = std::make_unique<KindWriter>(calls, c.writerKind);
        job.handle = c.handle;
        job.target = WriteTargetOf(devices[0]);
        EXPECT_EQ(::RunApply(job), c.expected);
        EXPECT_EQ(calls, c.expected == ApplyResult::Written ? 1 : 0);
        EXPECT_TRUE(sim->SetReports(other).empty());
        EXPECT_TRUE(sim->SetReports(twin).empty());
    }
    hid::CloseHandle(twinHandle);
    hid::CloseHandle(otherHandle);
}

TEST_F(ApplyProgressWndTest, DataThatDoesNotFitShowsOnlyTheMainWindowsWarning) {
    recordFailures = false;
    std::vector<win::UINT> mainReceived;
    win::WindowCreateParams params;
    params.className = L"MainWnd";
    params.proc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m >= win::WM_USER)
            mainReceived.push_back(m);
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND main = win::CreateWindowEx(params);
    ASSERT_NE(main, nullptr);
    mousefixture::BindOversizedMacro(model);
    model.m_hMainWnd = main;

    EXPECT_EQ(RunApply(), 8u);
    EXPECT_EQ(box.count, 0);
    EXPECT_EQ(mainReceived, std::vector<win::UINT>{WM_MAX_DATA_WARN});
    EXPECT_TRUE(sim->SetReports(id).empty());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0);
    win::DestroyWindow(main);
}

TEST_F(ApplyProgressWndTest, FailedApplyShowsZeroAndTheErrorBeforeClosing) {
    sim->RefuseReport(id, 30);
    EXPECT_EQ(RunApply(), 8u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(failures, std::vector<ApplyResult>{ApplyResult::DeviceRefused});
}

// A writer whose write reports the given percentages and then the result;
// with a sink it also tells the outcome itself first, as a writer may.
class ScriptedWriter : public DeviceWriter {
public:
    ScriptedWriter(int& calls, std::vector<int> percents, ApplyResult result,
                   ApplyProgressSink* tellSink = nullptr)
        : calls_(calls), percents_(std::move(percents)), result_(result), tellSink_(tellSink) {}
    DeviceKind Kind() const override { return DeviceKind::Pad; }
    ApplyResult ReadIdentity(FindDev&, hid::Handle) override { return ApplyResult::Written; }
    BuiltImage BuildImage() override { return {}; }
    ApplyResult Write(FindDev&, hid::Handle, const ImageTransfer&,
                      const RegisterProgress& progress) override {
        ++calls_;
        for (int percent : percents_)
            progress(percent);
        if (tellSink_)
            tellSink_->OnApplyFinished(result_);
        return result_;
    }

private:
    int& calls_;
    std::vector<int> percents_;
    ApplyResult result_;
    ApplyProgressSink* tellSink_;
};

TEST_F(ApplyProgressWndTest, WrenfoldWindowStartsItsWorkerAtOnce) {
    const ScopedEdition wrenfold(Edition::Wrenfold);
    int padCalls = 0;
    const hid::Handle handle = devices[0].hDevWr;
    const unsigned result = RunApply([&](WatchedProgressWnd& wnd) {
        wnd.m_MakeJob = [&](ApplyProgressSink*) {
            ApplyJob job{testsupport::CurrentProfile()};
            job.writer =
                std::make_unique<ScriptedWriter>(padCalls, std::vector<int>{50}, ApplyResult::Written);
            job.handle = handle;
            return job;
        };
    });
    EXPECT_EQ(result, 8u);
    EXPECT_EQ(padCalls, 1);
    EXPECT_EQ(seen, (std::vector<int>{50, 100}));
    EXPECT_TRUE(failures.empty());
}

// The window closes once the worker has reported its outcome; by the time
// the modal loop returns, the worker has ended too (the window's end joins
// it), so nothing of the job outlives the window. The writer takes a while
// to go away, as a large model does.
TEST_F(ApplyProgressWndTest, TheWorkerHasEndedWhenTheWindowIsGone) {
    class SlowToReleaseWriter : public KindWriter {
    public:
        SlowToReleaseWriter(int& calls, std::atomic<bool>& released)
            : KindWriter(calls, DeviceKind::Mouse), released_(released) {}
        ~SlowToReleaseWriter() override {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            released_ = true;
        }

    private:
        std::atomic<bool>& released_;
    };
    int calls = 0;
    std::atomic<bool> released{false};
    const hid::Handle handle = devices[0].hDevWr;
    EXPECT_EQ(RunApply([&](WatchedProgressWnd& wnd) {
                  wnd.m_MakeJob = [&](ApplyProgressSink*) {
                      ApplyJob job{testsupport::CurrentProfile()};
                      job.writer = std::make_unique<SlowToReleaseWriter>(calls, released);
                      job.handle = handle;
                      return job;
                  };
              }),
              8u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(released);
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(ApplyProgressWndTest, AFailureReportedTwiceShowsOneError) {
    const ScopedEdition wrenfold(Edition::Wrenfold);
    int calls = 0;
    const hid::Handle handle = devices[0].hDevWr;
    const unsigned result = RunApply([&](WatchedProgressWnd& wnd) {
        wnd.m_MakeJob = [&](ApplyProgressSink* sink) {
            ApplyJob job{testsupport::CurrentProfile()};
            job.writer =
                std::make_unique<ScriptedWriter>(calls, std::vector<int>{}, ApplyResult::DeviceRefused, sink);
            job.handle = handle;
            return job;
        };
    });
    EXPECT_EQ(result, 8u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failures, std::vector<ApplyResult>{ApplyResult::DeviceRefused});
    EXPECT_EQ(seen.back(), 0);
}

// A writer that reports 50 and then waits until the test lets it go on.
class GatedWriter : public DeviceWriter {
public:
    explicit GatedWriter(std::shared_future<void> go) : go_(std::move(go)) {}
    DeviceKind Kind() const override { return DeviceKind::Pad; }
    ApplyResult ReadIdentity(FindDev&, hid::Handle) override { return ApplyResult::Written; }
    BuiltImage BuildImage() override { return {}; }
    ApplyResult Write(FindDev&, hid::Handle, const ImageTransfer&,
                      const RegisterProgress& progress) override {
        progress(50);
        go_.wait();
        return ApplyResult::Written;
    }

private:
    std::shared_future<void> go_;
};

TEST_F(ApplyProgressWndTest, CloseRequestWhileTheWorkerRunsIsIgnoredAndTheOutcomeIsTheWorkers) {
    const ScopedEdition wrenfold(Edition::Wrenfold);
    std::promise<void> go;
    const std::shared_future<void> gate = go.get_future().share();
    const hid::Handle handle = devices[0].hDevWr;
    bool closeRequested = false;
    bool windowStayed = false;
    const unsigned result = RunApply([&](WatchedProgressWnd& wnd) {
        wnd.m_MakeJob = [&](ApplyProgressSink*) {
            ApplyJob job{testsupport::CurrentProfile()};
            job.writer = std::make_unique<GatedWriter>(gate);
            job.handle = handle;
            return job;
        };
        // The window manager asks the window to close once the worker has
        // reported; the worker goes on only after that request was handled.
        wnd.onCloseRequest = [&] { closeRequested = true; };
        host->QueueIdleAction([&] {
            const win::HWND self = win::FindWindow(nullptr, L"popApplyProgress");
            win::PostMessage(self, win::WM_CLOSE, 0, 0);
            host->QueueIdleAction([&, self] {
                windowStayed = win::IsWindow(self);
                go.set_value();
            });
        });
    });
    EXPECT_EQ(result, 8u);
    EXPECT_TRUE(closeRequested);
    EXPECT_TRUE(windowStayed) << "closed while the worker still wrote";
    EXPECT_EQ(seen, (std::vector<int>{50, 100}));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(box.count, 0);
}

TEST_F(ApplyProgressWndTest, WorkerWritesACopyAndLeavesThePagesModelAlone) {
    // The device's own ids (30FA/1441) set the custom-identity flag in the
    // worker's copy; the page's model keeps its own.
    model.m_CustomIdEn = 0;
    model.m_CustomVid = 0x1234;
    model.m_CustomPid = 0x5678;
    EXPECT_EQ(RunApply(), 8u);
    EXPECT_EQ(model.m_CustomIdEn, 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(sim->Memory(id, 2, 5), (std::vector<std::uint8_t>{0xA5, 0x78, 0x56, 0x34, 0x12}));
}

} // namespace
