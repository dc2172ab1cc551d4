// Two figures of each program's main window on an X display (Xvfb under
// scripts/bench.sh), on sim devices of the demo line; the program is the
// first argument ("brisling", the default, or "wrenfold"):
//  (a) start to first painted frame: creating the main window until GTK has
//      drawn it with its device buttons, as a ratio to the same for the UI
//      library's demo window, measured in the same run (aim: at most 1.5);
//  (b) CPU time of the idle program over 10 s with its readers waiting
//      (Brisling: the selected mouse; Wrenfold: every present device; aim:
//      below 0.5 % of a core; readers block, nothing polls).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "BenchProgram.h"
#include "apps/dui-demo/window/DemoWindow.h"
#include "core/Edition.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "shell/WrenfoldMainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr auto kIdle = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::seconds(2);

std::shared_ptr<DuiLib::gtk::CGtkHost> g_host;

// Handles messages and GTK events until pred holds.
template <class Pred> bool Pump(Pred pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        win::MSG msg;
        while (win::PeekMessage(msg))
            if (msg.message != win::WM_QUIT && !DuiLib::CPaintManagerUI::TranslateMessage(&msg))
                win::DispatchMessage(msg);
        g_main_context_iteration(nullptr, FALSE);
        if (Clock::now() > end)
            return false;
    }
    return true;
}

// Counts GTK's draws of one of our windows, and the draws that showed what
// `shown` asks for.
struct DrawCounter {
    int draws = 0;
    int drawsShown = 0;
    std::function<bool()> shown = [] { return true; };
    // Counts the frames GDK paints for the window (its frame clock's
    // "after-paint"); the window must be shown.
    void Attach(win::HWND hwnd) {
        DuiLib::gtk::CGtkWindow* window = g_host->FindWindow(hwnd);
        GdkWindow* gdk =
            window && window->widget() ? gtk_widget_get_window(GTK_WIDGET(window->widget())) : nullptr;
        GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
        if (!clock)
            return;
        // The clock goes with the window's GdkWindow, which the window frees
        // before this counter ends: a reference keeps it for the disconnect.
        m_clock = GDK_FRAME_CLOCK(g_object_ref(clock));
        m_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                         auto* me = static_cast<DrawCounter*>(self);
                                         ++me->draws;
                                         if (me->shown())
                                             ++me->drawsShown;
                                     }),
                                     this);
    }
    ~DrawCounter() {
        if (!m_clock)
            return;
        // GDK drops the handlers of a clock whose window it destroyed.
        if (m_handler && g_signal_handler_is_connected(m_clock, m_handler))
            g_signal_handler_disconnect(m_clock, m_handler);
        g_object_unref(m_clock);
    }
    DrawCounter() = default;
    DrawCounter(const DrawCounter&) = delete;
    DrawCounter& operator=(const DrawCounter&) = delete;
    GdkFrameClock* m_clock = nullptr;
    gulong m_handler = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double DemoStartMs() {
    const auto start = Clock::now();
    dui_demo::CDemoWindow window;
    window.Create(nullptr, L"UI library demo", DuiLib::UI_WNDSTYLE_DIALOG, 0, 100, 100, 320, 240);
    DrawCounter counter;
    counter.Attach(window.GetHWND());
    Pump([&] { return counter.draws > 0; });
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    win::DestroyWindow(window.GetHWND());
    Pump([] { return win::PendingMessageCount() == 0; });
    return ms;
}

void EndMainWindow(win::HWND hwnd) {
    if (win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
    Pump([] { return win::PendingMessageCount() == 0; });
    win::MSG msg;
    while (win::PeekMessage(msg)) {
    }
    g_FirstScanDone = 0;
}

// The edition's main window, created and painted with its device buttons.
win::HWND StartMainWindow(DrawCounter* counter) {
    DuiLib::WindowImplBase* window = nullptr;
    DuiLib::CPaintManagerUI* pm = nullptr;
    const wchar_t* row = L"layout_device";
    if (IsWrenfold()) {
        auto* wrenfold = new CMainWnd;
        pm = &wrenfold->PM();
        window = wrenfold;
        row = L"device_item_hlayout";
    } else {
        auto* brisling = new CK317MainWnd;
        pm = &brisling->PM();
        window = brisling;
    }
    window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690);
    // The frame that counts shows the device buttons.
    counter->shown = [pm, row] {
        auto* buttons = static_cast<DuiLib::CContainerUI*>(pm->FindControl(row));
        return buttons && buttons->GetCount() > 0;
    };
    counter->Attach(window->GetHWND());
    Pump([&] { return counter->drawsShown > 0; });
    return window->GetHWND();
}

double MainWindowStartMs() {
    const auto start = Clock::now();
    DrawCounter counter;
    const win::HWND hwnd = StartMainWindow(&counter);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EndMainWindow(hwnd);
    return ms;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (!win::x11::DisplayAvailable()) {
        std::printf("bench_main_window_display: no X display; run it under xvfb-run\n");
        return 0;
    }
    const bool wrenfold = argc > 1 && std::strcmp(argv[1], "wrenfold") == 0;
    const char* program = wrenfold ? "Wrenfold" : "Brisling";
    SetEdition(wrenfold ? Edition::Wrenfold : Edition::Brisling);
    testsupport::ScopedTempDir dir(true); // the program folder while it lives
    benchprogram::SeedProgram(dir.path(), wrenfold);
    testsupport::RegisterSim sim;
    g_host = benchprogram::StartOnDisplay("bench_main_window_display", dir.path(), sim,
                                          wrenfold ? benchprogram::Devices::MiceKeyboardAndPad
                                                   : benchprogram::Devices::Mice);
    if (!g_host)
        return 1;

    // (a) start to first painted frame, warm caches first.
    DemoStartMs();
    MainWindowStartMs();
    std::vector<double> demo, main;
    for (int i = 0; i < kRounds; ++i) {
        demo.push_back(DemoStartMs());
        main.push_back(MainWindowStartMs());
    }
    const double demoMs = Median(demo), mainMs = Median(main);
    std::printf("start to first painted frame: %s %.1f ms, demo window %.1f ms, ratio %.2f (aim <= 1.5)\n",
                program, mainMs, demoMs, mainMs / demoMs);

    // (b) idle CPU with the mouse selected.
    DrawCounter counter;
    const win::HWND hwnd = StartMainWindow(&counter);
    // The start-up's last paints and decodes settle first.
    const auto settled = Clock::now() + kSettle;
    Pump([&] { return Clock::now() > settled; });
    const double cpuBefore = ProcessCpuSeconds();
    const auto end = Clock::now() + kIdle;
    std::thread timer([&] {
        std::this_thread::sleep_until(end);
        win::PostMessage(hwnd, win::WM_NULL, 0, 0);
    });
    win::MSG msg;
    while (Clock::now() < end && win::GetMessage(msg))
        if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
            win::DispatchMessage(msg);
    timer.join();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    std::printf(
        "idle CPU of %s over %lld s with its readers waiting: %.3f s, %.3f %% of a core (aim < 0.5 %%)\n",
        program, static_cast<long long>(kIdle.count()), cpu,
        cpu / static_cast<double>(kIdle.count()) * 100.0);
    EndMainWindow(hwnd);
    DuiLib::SetUIHost(nullptr);
    g_host.reset();
    return 0;
}
