// Apply as the user feels it, on an X display (Xvfb under scripts/bench.sh).
// In this process: the real main window and page of each program with the
// real progress window, on a sim device that keeps its saved state in a
// file. Apply is clicked through XTest; a watcher with its own X connection
// takes two moments outside the program's threads: the device's state file
// replaced (its save) and the progress window unmapped. Each is a ratio to
// the protocol's pauses of that same apply, summed from the bus's report
// log (per run: the pause after the staged bytes and after the commit; the
// pause after the save for the window's figure). Rounds alternate between
// no added load and every core busy (one spinning process per core, at the
// bench's own priority); medians. A last line per condition splits the time
// beyond the pauses: the click's handling up to the first report, the
// pauses' lateness, the device's save to its state file, the last report to
// the window gone.
//
//   bench_apply_click brisling   Brisling's mouse page (the demo VX4)
//   bench_apply_click wrenfold   Wrenfold's keyboard page (the demo LT1)
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Edition.h"
#include "device/ApplyWindowRequest.h"
#include "device/CommandCodes.h"
#include "keyboard/ui/KeyboardPage.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "shell/ProgramControls.h"
#include "shell/WrenfoldMainWnd.h"
#include "apply/ApplyWindow.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

// Last: Xlib's macros (None, Bool, ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7; // per condition
constexpr auto kSettle = std::chrono::milliseconds(300);
constexpr double kAimSaved = 1.05, kAimGone = 1.08, kAimLoadedSaved = 1.10, kAimLoadedGone = 1.15;

std::shared_ptr<DuiLib::gtk::CGtkHost> g_host;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Handles messages and GTK events until pred holds.
template <class Pred> bool Pump(Pred pred, std::chrono::seconds limit = std::chrono::seconds(60)) {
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

void PumpFor(Clock::duration d) {
    const auto end = Clock::now() + d;
    Pump([&] { return Clock::now() > end; });
}

// The protocol's pauses of one apply as the device got it: per committed
// run the pause after its staged bytes and after its commit, then the pause
// after the save.
struct PauseFloor {
    double toSave = 0; // ms of pauses before the save report
    double all = 0;    // every pause of the apply
    bool saved = false;
};

PauseFloor FloorOf(const std::vector<hid::sim::ReportRecord>& log, bool wrenfold) {
    const double staged = wrenfold ? 2 : 4, commit = wrenfold ? 8 : 12, save = 5;
    PauseFloor f;
    for (const auto& r : log) {
        if (r.type != hid::sim::ReportRecord::Type::SetFeature || r.bytes.size() < 3 ||
            r.bytes[1] != protocol::kRegister)
            continue;
        if (r.bytes[2] == protocol::kRegCommit) {
            f.all += staged + commit;
            if (!f.saved)
                f.toSave += staged + commit;
        } else if (r.bytes[2] == protocol::kRegSave) {
            f.all += save;
            f.saved = true;
        }
    }
    return f;
}

// One spinning process per core at the bench's own priority, for as long as
// it lives. Each is this program started anew to spin (SpinForever), not a
// fork of it: a forked copy would share this process's pages, so that every
// page the measured program writes under load would first be copied, with
// a TLB flush on every core, a cost no other program's load brings.
class FullLoad {
public:
    FullLoad() {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::string fd = std::to_string(ready[1]);
        char name[] = "bench_apply_click", spin[] = "--spin";
        char* args[] = {name, spin, fd.data(), nullptr};
        for (long i = 0; i < cores; ++i) {
            pid_t pid = 0;
            if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) == 0)
                pids_.push_back(pid);
        }
        close(ready[1]);
        // Each spinner tells when it spins.
        for (std::size_t spinning = 0; spinning < pids_.size();) {
            char byte = 0;
            const ssize_t n = read(ready[0], &byte, 1);
            if (n == 1)
                ++spinning;
            else if (n == 0 || errno != EINTR)
                break;
        }
        close(ready[0]);
    }
    ~FullLoad() {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;

    // A spinner's life: it says it spins on the descriptor, then spins.
    [[noreturn]] static void SpinForever(int readyFd) {
        const char byte = 1;
        const ssize_t told = write(readyFd, &byte, 1);
        static_cast<void>(told);
        close(readyFd);
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }

private:
    std::vector<pid_t> pids_;
};

// Watches, from its own thread and X connection, for the device's state
// file to be replaced and for a large window (the progress window covers
// the main window) to be mapped and then unmapped.
class Watcher {
public:
    Watcher(const fs::path& stateFolder, std::string stateFile) : file_(std::move(stateFile)) {
        display_ = XOpenDisplay(nullptr);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(inotify_, stateFolder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
        thread_ = std::thread([this] { Run(); });
    }
    ~Watcher() {
        stop_ = true;
        thread_.join();
        close(inotify_);
        XCloseDisplay(display_);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool Done() const { return saved_.load() && gone_.load(); }
    Clock::time_point savedAt, goneAt;

private:
    void Run() {
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (!stop_ && !Done() && Clock::now() < limit) {
            pollfd fds[2] = {{inotify_, POLLIN, 0}, {ConnectionNumber(display_), POLLIN, 0}};
            poll(fds, 2, 20);
            const auto now = Clock::now();
            alignas(inotify_event) char buffer[4096];
            for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
                for (char* p = buffer; p < buffer + n;) {
                    auto* e = reinterpret_cast<inotify_event*>(p);
                    if (e->len && file_ == e->name && !saved_) {
                        savedAt = now;
                        saved_ = true;
                    }
                    p += sizeof(inotify_event) + e->len;
                }
            }
            while (XPending(display_)) {
                XEvent ev;
                XNextEvent(display_, &ev);
                if (ev.type == MapNotify && !progress_) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(display_, ev.xmap.window, &a) && a.width >= 300 &&
                        a.height >= 200)
                        progress_ = ev.xmap.window;
                } else if ((ev.type == UnmapNotify && ev.xunmap.window == progress_) ||
                           (ev.type == DestroyNotify && ev.xdestroywindow.window == progress_)) {
                    if (progress_ && !gone_) {
                        goneAt = Clock::now();
                        gone_ = true;
                    }
                }
            }
        }
    }

    std::string file_;
    Display* display_ = nullptr;
    int inotify_ = -1;
    ::Window progress_ = 0;
    std::atomic<bool> saved_{false}, gone_{false}, stop_{false};
    std::thread thread_;
};

struct Round {
    double savedMs = 0, goneMs = 0;
    double toFirstMs = 0, lateMs = 0, stateMs = 0, goneAfterLastMs = 0;
    PauseFloor floor;
    bool ok = false;
};

struct Program {
    bool wrenfold = false;
    DuiLib::WindowImplBase* window = nullptr;
    DuiLib::CPaintManagerUI* pm = nullptr;
    const wchar_t* applyButton = L"btn_Mouse_Apply";
};

// A left click in the middle of a control of the main window; the moment
// the release leaves for the X server, or nothing when the control is not
// shown.
std::optional<Clock::time_point> Click(Display* d, const Program& p, const wchar_t* name) {
    p.pm->UpdateLayout();
    DuiLib::CControlUI* c = p.pm->FindControl(name);
    if (!c || !c->IsVisible() || win::IsRectEmpty(c->GetPos()))
        return std::nullopt;
    const win::RECT rc = c->GetPos();
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, g_host->NativeWindowId(p.window->GetHWND()), DefaultRootWindow(d),
                          (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &x, &y, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    const auto at = Clock::now();
    XFlush(d);
    return at;
}

Round ApplyOnce(Display* d, const Program& p, testsupport::RegisterSim& sim, hid::sim::DeviceId id,
                const fs::path& stateFolder, const std::string& stateFile) {
    Round r;
    sim->ClearLog(id);
    Watcher watcher(stateFolder, stateFile);
    const auto clicked = Click(d, p, p.applyButton);
    if (!clicked)
        return r;
    // The click's handling runs the progress window's modal loop inside this
    // pump; the watcher sees the moments meanwhile.
    const bool done = Pump([&] { return watcher.Done(); });
    Pump([] { return !win::FindWindow(nullptr, L"popApplyProgress") && win::PendingMessageCount() == 0; });
    if (!done)
        return r;
    r.savedMs = Ms(watcher.savedAt - *clicked);
    r.goneMs = Ms(watcher.goneAt - *clicked);
    const auto log = sim->ReportLog(id);
    r.floor = FloorOf(log, p.wrenfold);
    if (!log.empty()) {
        Clock::time_point saveAt = log.back().time;
        double pauses = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const auto& b = log[i].bytes;
            if (b.size() > 2 && b[1] == protocol::kRegister && b[2] == protocol::kRegSave) {
                saveAt = log[i].time;
                break;
            }
        }
        for (std::size_t i = 0; i + 1 < log.size() && log[i].time < saveAt; ++i) {
            const auto& b = log[i].bytes;
            const auto& n = log[i + 1].bytes;
            if (n.size() > 2 && n[1] == protocol::kRegister && n[2] == protocol::kRegCommit)
                pauses += p.wrenfold ? 2 : 4;
            else if (b.size() > 2 && b[1] == protocol::kRegister && b[2] == protocol::kRegCommit)
                pauses += p.wrenfold ? 8 : 12;
        }
        r.toFirstMs = Ms(log.front().time - *clicked);
        r.lateMs = Ms(saveAt - log.front().time) - pauses;
        r.stateMs = Ms(watcher.savedAt - saveAt);
        r.goneAfterLastMs = Ms(watcher.goneAt - log.back().time);
    }
    r.ok = true;
    return r;
}

void Print(const char* figure, double value, const char* aimText, double aim, const char* reference) {
    std::printf("%s: %.3f x the protocol's pauses | aim <= %s x | reference %s | %s\n", figure, value,
                aimText, reference, value <= aim ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--spin") == 0)
        FullLoad::SpinForever(std::atoi(argv[2]));
    if (!win::x11::DisplayAvailable()) {
        std::printf("bench_apply_click: no X display; run it under xvfb-run\n");
        return 0;
    }
    const bool wrenfold = argc > 1 && std::strcmp(argv[1], "wrenfold") == 0;
    const char* who = wrenfold ? "Wrenfold keyboard" : "Brisling mouse";
    SetEdition(wrenfold ? Edition::Wrenfold : Edition::Brisling);
    testsupport::ScopedTempDir dir(true);
    const fs::path stateFolder = dir.path() / "state";
    fs::create_directories(stateFolder);
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    RegisterProgramControls(); // as the program registers them
    if (wrenfold) {
        win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res-wrenfold");
    }
    win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res");
    fs::current_path(dir.path());
    DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    std::string serial;
    if (wrenfold) {
        RegisterDeviceSpec keyboard = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        keyboard.reportWord = 256;
        keyboard.generation = 4;
        keyboard.serial = serial = "BENCH-LT1";
        id = sim->AddDevice(keyboard);
    } else {
        // The VX4 mouse is remembered: it is selected at start.
        win::WritePrivateProfileString(L"Device", L"ZQ-VX4En", L"1", kSetIni);
        win::WritePrivateProfileString(L"Device", L"ZQ-VX4", L"0", kSetIni);
        RegisterDeviceSpec mouse = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        mouse.generation = 4;
        mouse.serial = serial = "BENCH-VX4";
        id = sim->AddDevice(mouse);
    }
    sim->Registers(id).KeepStateIn(stateFolder, [](const std::string& why) {
        std::fprintf(stderr, "bench_apply_click: %s\n", why.c_str());
    });
    const std::string stateFile = serial + ".state";

    g_host = DuiLib::gtk::CGtkHost::Create();
    if (!g_host) {
        std::printf("bench_apply_click: GTK cannot open the display\n");
        return 1;
    }
    DuiLib::SetUIHost(g_host);
    Display* d = XOpenDisplay(nullptr);

    const ApplyWindowRunner runner = [](ApplyWindowRequest request) {
        return RunApplyWindow(std::move(request));
    };
    Program p;
    p.wrenfold = wrenfold;
    if (wrenfold) {
        WrenfoldPages pages;
        pages.mouse = MakeMousePage(runner);
        pages.keyboard = MakeKeyboardPage();
        pages.macro = std::make_unique<MacroPage>();
        auto* w = new CMainWnd(std::move(pages));
        p.window = w;
        p.pm = &w->PM();
        p.applyButton = L"btn_KB_apply";
    } else {
        auto* w = new CK317MainWnd(MakeMousePage(runner), std::make_unique<MacroPage>());
        p.window = w;
        p.pm = &w->PM();
    }
    p.window->Create(nullptr, wrenfold ? L"Wrenfold" : L"Brisling", 0x96C80000, 0, 0, 0, 990, 690);
    win::ShowWindow(p.window->GetHWND(), win::SW_SHOW);
    const auto shown = [&](const wchar_t* name) {
        p.pm->UpdateLayout();
        DuiLib::CControlUI* c = p.pm->FindControl(name);
        return c && c->IsVisible() && !win::IsRectEmpty(c->GetPos());
    };
    bool ready = false;
    if (wrenfold) {
        // The keyboard's tile shows its page.
        ready = Pump([&] { return shown(L"btn_display0"); });
        PumpFor(kSettle);
        ready =
            ready && Click(d, p, L"btn_display0").has_value() && Pump([&] { return shown(p.applyButton); });
    } else {
        ready = Pump([&] { return shown(p.applyButton); });
    }
    if (!ready) {
        std::printf("bench_apply_click: %s: the page with its Apply button did not show\n", who);
        return 1;
    }
    PumpFor(std::chrono::seconds(1));

    // A first apply warms caches (skins, fonts, the state file's folder).
    ApplyOnce(d, p, sim, id, stateFolder, stateFile);
    PumpFor(kSettle);
    std::vector<double> saved, gone, savedLoaded, goneLoaded, floorSaved, floorAll;
    std::vector<std::array<double, 4>> parts, partsLoaded;
    std::vector<double> savedMs, goneMs; // idle, in ms
    int failed = 0;
    for (int i = 0; i < kRounds * 2; ++i) {
        const bool loaded = i % 2 == 1;
        Round r;
        {
            std::optional<FullLoad> load;
            if (loaded)
                load.emplace();
            r = ApplyOnce(d, p, sim, id, stateFolder, stateFile);
        }
        PumpFor(kSettle);
        if (!r.ok) {
            ++failed;
            continue;
        }
        (loaded ? savedLoaded : saved).push_back(r.savedMs / r.floor.toSave);
        (loaded ? goneLoaded : gone).push_back(r.goneMs / r.floor.all);
        if (!loaded) {
            savedMs.push_back(r.savedMs);
            goneMs.push_back(r.goneMs);
        }
        (loaded ? partsLoaded : parts).push_back({r.toFirstMs, r.lateMs, r.stateMs, r.goneAfterLastMs});
        floorSaved.push_back(r.floor.toSave);
        floorAll.push_back(r.floor.all);
    }
    if (saved.empty() || savedLoaded.empty()) {
        std::printf("bench_apply_click: %s: no apply completed (%d failed)\n", who, failed);
        return 1;
    }
    char reference[256], figure[160];
    std::snprintf(reference, sizeof reference,
                  "protocol's pauses %.0f ms to the save, %.0f ms in all; took %.1f ms to the save, %.1f ms "
                  "to the window gone",
                  Median(floorSaved), Median(floorAll), Median(savedMs), Median(goneMs));
    std::snprintf(figure, sizeof figure, "%s Apply, click to saved state", who);
    Print(figure, Median(saved), "1.05", kAimSaved, reference);
    std::snprintf(figure, sizeof figure, "%s Apply, click to progress window gone", who);
    Print(figure, Median(gone), "1.08", kAimGone, reference);
    std::snprintf(reference, sizeof reference, "every core busy (%ld spinning processes)",
                  sysconf(_SC_NPROCESSORS_ONLN));
    std::snprintf(figure, sizeof figure, "%s Apply under full load, click to saved state", who);
    Print(figure, Median(savedLoaded), "1.10", kAimLoadedSaved, reference);
    std::snprintf(figure, sizeof figure, "%s Apply under full load, click to progress window gone", who);
    Print(figure, Median(goneLoaded), "1.15", kAimLoadedGone, reference);
    const auto part = [](const std::vector<std::array<double, 4>>& v, std::size_t k) {
        std::vector<double> one;
        for (const auto& a : v)
            one.push_back(a[k]);
        return Median(one);
    };
    for (const auto* v : {&parts, &partsLoaded})
        std::printf(
            "%s Apply, where the time goes besides the pauses (%s, medians): click to first report %.1f ms, "
            "lateness of the pauses %.1f ms, save report to state file %.1f ms, last report to window gone "
            "%.1f ms\n",
            who, v == &parts ? "idle" : "full load", part(*v, 0), part(*v, 1), part(*v, 2), part(*v, 3));
    if (failed)
        std::printf("bench_apply_click: %s: %d of %d applies did not complete\n", who, failed, kRounds * 2);

    XCloseDisplay(d);
    if (win::IsWindow(p.window->GetHWND()))
        win::DestroyWindow(p.window->GetHWND());
    Pump([] { return win::PendingMessageCount() == 0; }, std::chrono::seconds(5));
    DuiLib::SetUIHost(nullptr);
    g_host.reset();
    return 0;
}
