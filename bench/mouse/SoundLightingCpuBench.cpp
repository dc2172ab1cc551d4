// The whole program's CPU while the sound-reactive lighting plays: Brisling's
// real main window on an X display (Xvfb under scripts/bench.sh), its mouse
// page's lighting tab with the sound mode on and the spectrum shown, a sim
// mouse and a sim sound server playing music-like sound. Interleaved rounds
// of the same window idle (the sound mode's check box off: the engine
// stopped, nothing plays to the device) and playing; per round the process's
// CPU time, the UI thread's share, the window's frames that repaint the
// spectrum per second against the engine's level rate (its peak readings
// per second), and the area each frame repaints against the window's area.
// Figures are medians over the rounds.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <cairo.h>
#include <gtk/gtk.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "macro/ui/MacroPage.h"
#include "mouse/sound/ui/SpectrumView.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedSimAudio.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Three rounds give Median an odd count, so each figure is the middle round's value rather than an
// average.
constexpr int kRounds = 3;
// Each measured phase lasts 8 s; kSettle runs before each so that the switch's own work is not
// counted.
constexpr auto kPhase = 8s;
constexpr auto kSettle = 2s;
constexpr double kAimPercent = 2.0;

// Kept global so that main can detach it from DuiLib and release it last, after the window and its
// messages are gone.
std::shared_ptr<DuiLib::gtk::CGtkHost> g_host;

// Takes a copy to sort. For an even count it returns the upper of the two middle values, e.g. {1,
// 2, 3, 4} gives 3; empty gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Joins seconds and nanoseconds, e.g. 2 s and 500000000 ns give 2.5.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Music-like sound: a 440 Hz tone whose level swells and falls every two
// seconds with a beat every half second. Made once, so that playing it
// costs the run next to nothing.
float Sample(std::uint64_t n) {
    // Two seconds of samples, repeated by n modulo their count. The swell runs 0.1 to 0.9 with a 2
    // s period; the first 0.1 s of each half second is at full beat, the rest at 0.6, e.g. t =
    // 0.05 gives 1.0 and t = 0.3 gives 0.6.
    static const std::vector<float> samples = [] {
        std::vector<float> v(2 * audio::sim::SimAudio::kSampleRate);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double t = static_cast<double>(i) / audio::sim::SimAudio::kSampleRate;
            const double swell = 0.5 + 0.4 * std::sin(2 * 3.141592653589793 * t / 2.0);
            const double beat = std::fmod(t, 0.5) < 0.1 ? 1.0 : 0.6;
            v[i] = static_cast<float>(swell * beat * std::sin(2 * 3.141592653589793 * 440.0 * t));
        }
        return v;
    }();
    return samples[n % samples.size()];
}

// Handles messages and GTK events until pred holds (bounded).
template <class Pred> bool Pump(Pred pred, std::chrono::seconds limit = 30s) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        win::MSG msg;
        while (win::PeekMessage(msg))
            if (msg.message != win::WM_QUIT && !DuiLib::CPaintManagerUI::TranslateMessage(&msg))
                win::DispatchMessage(msg);
        // One non-blocking GLib pass per round lets GTK deliver its events and draws between
        // drains of the message queue.
        g_main_context_iteration(nullptr, FALSE);
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs the program's own message loop (waiting in GLib) for a while.
void RunLoopFor(win::HWND hwnd, Clock::duration duration) {
    const auto end = Clock::now() + duration;
    // GetMessage blocks, so this thread posts WM_NULL at the end to wake the loop and let it see
    // the clock has passed.
    std::thread timer([&] {
        std::this_thread::sleep_until(end);
        win::PostMessage(hwnd, win::WM_NULL, 0, 0);
    });
    win::MSG msg;
    // The loop also ends early if GetMessage returns false on WM_QUIT.
    while (Clock::now() < end && win::GetMessage(msg))
        if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
            win::DispatchMessage(msg);
    // Joined before returning because the thread holds a reference to the local end.
    timer.join();
}

// What GTK draws of the main window: every "draw" emission's clip (the
// area repainted), seen by an emission hook, which runs before the
// window's own handler.
struct DrawLog {
    GtkWidget* widget = nullptr;
    win::RECT spectrum{};
    int frames = 0;
    int spectrumFrames = 0;
    double area = 0;

    void Reset() {
        frames = 0;
        spectrumFrames = 0;
        area = 0;
    }
    // Returning TRUE keeps the emission hook installed, since GLib removes a hook that returns
    // FALSE. values[0] is the emitting widget and values[1] its cairo context, and any other
    // widget is ignored.
    static gboolean Hook(GSignalInvocationHint*, guint count, const GValue* values, gpointer self) {
        auto* me = static_cast<DrawLog*>(self);
        // If widget was never set it stays null, so every emission is skipped and frames stays 0.
        if (count < 2 || g_value_get_object(&values[0]) != me->widget)
            return TRUE;
        auto* cr = static_cast<cairo_t*>(g_value_get_boxed(&values[1]));
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        bool spectrum = false;
        if (list->status == CAIRO_STATUS_SUCCESS) {
            for (int i = 0; i < list->num_rectangles; ++i) {
                const cairo_rectangle_t& r = list->rectangles[i];
                me->area += r.width * r.height;
                // The overlap test is strict, so a rectangle only touching the spectrum does not
                // count. With spectrum.right = 300, a rectangle at x = 300 fails r.x < 300.
                spectrum = spectrum || (r.x < me->spectrum.right && r.x + r.width > me->spectrum.left &&
                                        r.y < me->spectrum.bottom && r.y + r.height > me->spectrum.top);
            }
        }
        // Freed whatever its status, since cairo allocates the list in either case.
        cairo_rectangle_list_destroy(list);
        ++me->frames;
        if (spectrum)
            ++me->spectrumFrames;
        return TRUE;
    }
};

struct Phase {
    double percent = 0;   // the process, of one core
    double uiPercent = 0; // the UI thread, of one core
    double spectrumPerSecond = 0;
    double framesPerSecond = 0;
    double areaPerFrame = 0;
    double levelsPerSecond = 0;
};

// Runs on the UI thread, so CLOCK_THREAD_CPUTIME_ID measures the UI thread alone. The level rate
// is the growth of the sim audio's reading count over the same span.
Phase Measure(win::HWND hwnd, DrawLog& log, audio::sim::SimAudio& audio) {
    log.Reset();
    const std::uint64_t readings = audio.Readings();
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ui = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    RunLoopFor(hwnd, kPhase);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Phase p;
    // Percent of one core, e.g. 0.16 s of CPU over 8 s gives 2 %.
    p.percent = 100.0 * (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / seconds;
    p.uiPercent = 100.0 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui) / seconds;
    p.spectrumPerSecond = log.spectrumFrames / seconds;
    p.framesPerSecond = log.frames / seconds;
    // A phase with no frames reports 0 rather than dividing by zero.
    p.areaPerFrame = log.frames ? log.area / log.frames : 0;
    p.levelsPerSecond = static_cast<double>(audio.Readings() - readings) / seconds;
    return p;
}

DuiLib::CControlUI* Find(CK317MainWnd* w, const wchar_t* name) {
    return w->PM().FindControl(name);
}

// A click in the middle of a control, as GTK hands one to the window.
bool Click(CK317MainWnd* w, const wchar_t* name) {
    DuiLib::CControlUI* c = Find(w, name);
    if (!c || !c->IsVisible())
        return false;
    const win::RECT rc = c->GetPos();
    const auto at = win::MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    win::PostMessage(w->GetHWND(), win::WM_MOUSEMOVE, 0, at);
    win::PostMessage(w->GetHWND(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::PostMessage(w->GetHWND(), win::WM_LBUTTONUP, 0, at);
    return Pump([] { return win::PendingMessageCount() == 0; });
}

// A control counts as shown only if it and every ancestor are visible and it has a non-empty
// position, i.e. it has been laid out.
bool Shown(CK317MainWnd* w, const wchar_t* name) {
    DuiLib::CControlUI* c = Find(w, name);
    if (!c)
        return false;
    for (DuiLib::CControlUI* p = c; p; p = p->GetParent())
        if (!p->IsVisible())
            return false;
    return !win::IsRectEmpty(c->GetPos());
}

bool Selected(CK317MainWnd* w, const wchar_t* name) {
    // The cast presumes the named control is an option control; a missing name yields false.
    auto* option = static_cast<DuiLib::COptionUI*>(Find(w, name));
    return option && option->IsSelected();
}

// Returns false so that callers can write return Fail(...).
bool Fail(const char* what) {
    std::printf("bench_sound_lighting_cpu: %s\n", what);
    return false;
}

// Opens the mouse page's lighting tab with the sound mode's page shown.
bool ShowSoundPage(CK317MainWnd* w) {
    // The mouse's tile appears only after the sim device is found, so this waits for it before
    // anything else.
    if (!Pump([&] { return Shown(w, L"btn_display0"); }))
        return Fail("the device bar did not show the mouse");
    // Skipped when the mouse page is already open.
    if (!Shown(w, L"opt_mouse_light") && !Click(w, L"btn_display0"))
        return Fail("the mouse's tile could not be clicked");
    if (!Pump([&] { return Shown(w, L"opt_mouse_light"); }))
        return Fail("the mouse page did not open");
    // The click's result is not checked here; the next wait decides whether the tab showed.
    Click(w, L"opt_mouse_light");
    if (!Pump([&] { return Shown(w, L"SoundOpt"); }))
        return Fail("the lighting tab did not show");
    // Clicked only when the spectrum is not yet shown; the following wait checks the outcome
    // either way.
    if (!Shown(w, L"SpectrumView"))
        Click(w, L"SoundOpt");
    if (!Pump([&] { return Shown(w, L"SpectrumView") && Shown(w, L"check_sound"); }))
        return Fail("the sound mode's page did not show");
    return true;
}

// Switches the engine on or off by the page's check box.
bool SetPlaying(CK317MainWnd* w, bool on) {
    if (Selected(w, L"check_sound") != on)
        Click(w, L"check_sound");
    // Clicks only when the state differs, then waits for the box to match. Fail turns a timeout
    // into false with a printed line.
    return Pump([&] { return Selected(w, L"check_sound") == on; }) || Fail("the check box did not follow");
}

} // namespace

int main() {
    // Without a display the bench skips and exits 0 instead of failing.
    if (!win::x11::DisplayAvailable()) {
        std::printf("bench_sound_lighting_cpu: no X display; run it under xvfb-run\n");
        return 0;
    }
    SetEdition(Edition::Brisling);
    testsupport::ScopedTempDir dir(true);
    // Points the configuration at the temporary folder, so the run neither reads nor writes the
    // user's own settings.
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res");
    // The trailing slash is kept so that resource names appended to this path land inside res.
    DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
    // Written before the window is created so that the program reads it at start.
    win::WritePrivateProfileString(L"Device", L"ZQ-VX4En", L"1", kSetIni);
    testsupport::RegisterSim sim;
    RegisterDeviceSpec mouse = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
    mouse.generation = 4;
    sim->AddDevice(mouse);
    testsupport::ScopedSimAudio audio;
    // Every reading the engine takes of the sim audio comes from Sample.
    audio->SetSignal(&Sample);

    g_host = DuiLib::gtk::CGtkHost::Create();
    if (!g_host) {
        std::printf("bench_sound_lighting_cpu: GTK cannot open the display\n");
        return 1;
    }
    DuiLib::SetUIHost(g_host);
    // Done before the window is created, since its layout later holds the SpectrumView control.
    RegisterSpectrumView();
    // The program's own pages (the apply window is not needed here).
    auto* window = new CK317MainWnd(MakeMousePage(), std::make_unique<MacroPage>());
    const win::HWND hwnd = window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690);
    int status = 1;
    if (hwnd && ShowSoundPage(window)) {
        DrawLog log;
        // If no native window is found, log.widget stays null and no draw is counted.
        if (DuiLib::gtk::CGtkWindow* native = g_host->FindWindow(hwnd); native && native->widget())
            log.widget = GTK_WIDGET(native->widget());
        // ShowSoundPage has already ensured SpectrumView exists and is shown, so Find cannot
        // return null here.
        log.spectrum = Find(window, L"SpectrumView")->GetPos();
        const guint draw = g_signal_lookup("draw", GTK_TYPE_WIDGET);
        // The hook sees every widget's draw emissions; DrawLog::Hook keeps only those of the main
        // window.
        const gulong hook = g_signal_add_emission_hook(draw, 0, &DrawLog::Hook, &log, nullptr);
        win::RECT client{};
        win::GetClientRect(hwnd, &client);
        const double windowArea = static_cast<double>(client.right - client.left) * (client.bottom - client.top);

        std::vector<Phase> idle, playing;
        // One idle settle before the rounds, so that the first idle phase does not begin right
        // after the page opened.
        bool ok = SetPlaying(window, false);
        RunLoopFor(hwnd, kSettle);
        // Idle and playing alternate within each round, so drift in machine load affects both
        // alike. A failed switch ends the loop after its round, and no figures are printed.
        for (int round = 0; ok && round < kRounds; ++round) {
            ok = SetPlaying(window, false);
            RunLoopFor(hwnd, kSettle);
            idle.push_back(Measure(hwnd, log, audio.sim()));
            ok = ok && SetPlaying(window, true);
            RunLoopFor(hwnd, kSettle);
            playing.push_back(Measure(hwnd, log, audio.sim()));
        }
        // The engine is stopped before the hook is removed and the window is destroyed.
        SetPlaying(window, false);
        g_signal_remove_emission_hook(draw, hook);
        if (ok) {
            // Takes one field of every round's Phase through a pointer-to-member and returns its
            // median.
            const auto median = [](const std::vector<Phase>& v, double Phase::*field) {
                std::vector<double> values;
                for (const Phase& p : v)
                    values.push_back(p.*field);
                return Median(values);
            };
            const double cpu = median(playing, &Phase::percent);
            const double idleCpu = median(idle, &Phase::percent);
            const double ui = median(playing, &Phase::uiPercent);
            const double spectrum = median(playing, &Phase::spectrumPerSecond);
            const double levels = median(playing, &Phase::levelsPerSecond);
            const double area = median(playing, &Phase::areaPerFrame);
            const win::RECT& s = log.spectrum;
            const double spectrumArea = static_cast<double>(s.right - s.left) * (s.bottom - s.top);
            std::printf("Brisling sound lighting playing, whole program: %.2f %% of a core | aim <= %.1f %% | "
                        "reference same window idle (sound off) %.2f %% | %s\n",
                        cpu, kAimPercent, idleCpu, cpu <= kAimPercent ? "met" : "missed");
            std::printf("Brisling sound lighting playing, UI thread: %.2f %% of a core (%.0f %% of the "
                        "program) | reference idle UI thread %.2f %%\n",
                        ui, cpu > 0 ? 100.0 * ui / cpu : 0.0, median(idle, &Phase::uiPercent));
            // The 0.5 allows for counting error, e.g. a level rate of 20.0 /s accepts up to 20.5
            // spectrum redraws per second.
            std::printf("Brisling sound lighting, spectrum redraws: %.1f /s | aim <= level rate | reference "
                        "level rate %.1f /s | %s\n",
                        spectrum, levels, spectrum <= levels + 0.5 ? "met" : "missed");
            std::printf("Brisling sound lighting, area repainted per frame: %.0f px (%.1f %% of the window) | "
                        "aim <= the spectrum's rect | reference spectrum %.0f px, window %.0f px, "
                        "%.1f frames/s | %s\n",
                        area, windowArea > 0 ? 100.0 * area / windowArea : 0.0, spectrumArea, windowArea,
                        median(playing, &Phase::framesPerSecond), area <= spectrumArea + 0.5 ? "met" : "missed");
            // The load average shows how busy the machine was. It prints "?" when the file cannot
            // be opened and an empty string when it cannot be read; the line carries its own
            // newline.
            std::FILE* load = std::fopen("/proc/loadavg", "r");
            char line[128] = "?";
            if (load) {
                if (!std::fgets(line, sizeof line, load))
                    line[0] = 0;
                std::fclose(load);
            }
            std::printf("load average: %s", line);
            // Success only when every switch followed and all the figures were printed.
            status = 0;
        }
    }
    if (hwnd && win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
    // Lets the window's teardown messages run for up to 5 s, then discards whatever is still
    // queued.
    Pump([] { return win::PendingMessageCount() == 0; }, 5s);
    win::MSG msg;
    while (win::PeekMessage(msg)) {
    }
    g_hDevWr = hid::kInvalidHandle;
    // The host is detached from DuiLib before the last reference to it is dropped.
    DuiLib::SetUIHost(nullptr);
    g_host.reset();
    return status;
}
