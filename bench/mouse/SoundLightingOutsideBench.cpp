// Sound-reactive lighting as the desktop pays for it, measured from outside
// the real program. The Brisling binary is started as a process on a sim
// mouse with a sound server of its own (a pulseaudio with a null sink as
// the default output, as the tests use) and driven through XTest as a
// person would: the mouse page's lighting tab, the sound page, "follow the
// sound" ticked. Where to click is asked of its inspection socket.
//
// Each round measures four phases of kPhase while a 440 Hz tone plays to
// the server: the sound mode off (the reference); on, from a second after
// it was ticked (the history of readings fills with the tone, so the
// spectrum changes with every reading, as it does with music); on with the
// tone playing on (the history holds the tone alone: the spectrum stands
// still); and on after the tone stopped (the history holds silence). A
// phase reads each thread's CPU time of the program from /proc (schedstat,
// nanoseconds) and its wake-ups (context switches), threads of the same
// name added up (the UI thread is the one whose id is the process's), and
// counts the frames the window repaints, and their area, by XDamage.
// Figures are medians over the rounds, in percent of one core, with the
// load average; the aim is for the tone playing on.
//
// Usage: bench_sound_lighting_outside [rounds] (3 by default); it needs an
// X display (scripts/bench.sh runs it under Xvfb) and the pulseaudio
// program. BENCH_BRISLING names another Brisling binary to measure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcess.h"
#include "ProgramScreen.h"
#include "support/PrivateSoundServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 3;
constexpr auto kPhase = 10s;
// After a switch, before a phase counts.
constexpr auto kSettle = 1s;
// The history of readings holds 10.6 s of sound: after this long it holds
// what plays now alone.
constexpr auto kHistoryFilled = 11s;
constexpr auto kLimit = 60s;
constexpr double kAimPercent = 1.0;
constexpr const char* kMainClass = "K317MainWnd";
constexpr const char* kUiThread = "UI thread";

// The one mouse of the run: the demo line's VX4, which has the sound mode.
constexpr const char* kDevices = R"({"devices": [
    {"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4,
     "serial": "BENCH-VX4"}]}
)";

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- each thread's CPU time --------------------------------------------------------------------

struct ThreadTime {
    std::string name;
    unsigned long long ns = 0;
    unsigned long long switches = 0; // context switches: wake-ups
};

// By thread id: its name and the CPU time it has run.
std::map<pid_t, ThreadTime> ThreadTimes(pid_t pid) {
    std::map<pid_t, ThreadTime> times;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return times;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0)
            continue;
        ThreadTime t;
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::getline(comm, t.name);
        std::ifstream(tasks + "/" + entry->d_name + "/schedstat") >> t.ns;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                t.switches += std::stoull(line.substr(line.find(':') + 1));
        if (tid == pid)
            t.name = kUiThread;
        times[tid] = t;
    }
    ::closedir(dir);
    return times;
}

// ---- the window's repaints ---------------------------------------------------------------------

class Repaints {
public:
    explicit Repaints(Display* display) : m_display(display) {
        int error = 0;
        m_have = XDamageQueryExtension(m_display, &m_event, &error) != 0;
    }
    ~Repaints() { Detach(); }
    Repaints(const Repaints&) = delete;
    Repaints& operator=(const Repaints&) = delete;

    bool Usable() const { return m_have; }

    // The program's viewable top-level window of the client's size.
    bool Attach(pid_t pid, const benchscreen::Rect& client) {
        Detach();
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        for (unsigned i = 0; i < count && !m_window; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable ||
                a.width != client.right - client.left || a.height != client.bottom - client.top)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data && format == 32 && items == 1 &&
                static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                m_window = children[i];
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
        if (!m_window)
            return false;
        m_damage = XDamageCreate(m_display, m_window, XDamageReportRawRectangles);
        XSync(m_display, False);
        return true;
    }

    void Detach() {
        if (m_damage)
            XDamageDestroy(m_display, m_damage);
        m_damage = 0;
        m_window = 0;
        XSync(m_display, False);
    }

    // Takes the damage reported since the last call: the number of
    // repaints (reports at least 5 ms apart count as one frame) and the
    // area they covered.
    void Take(int& frames, double& area) {
        frames = 0;
        area = 0;
        XSync(m_display, False);
        Time last = 0;
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_event + XDamageNotify)
                continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            area += static_cast<double>(d.area.width) * d.area.height;
            if (frames == 0 || d.timestamp > last + 5)
                ++frames;
            last = d.timestamp;
        }
    }

private:
    Display* m_display;
    bool m_have = false;
    int m_event = 0;
    Window m_window = 0;
    Damage m_damage = 0;
};

// ---- the program -------------------------------------------------------------------------------

struct Phase {
    std::map<std::string, double> percent; // by thread name, of one core
    std::map<std::string, double> wakeups; // by thread name, per second
    double whole = 0;
    double framesPerSecond = 0;
    double areaPerFrame = 0;
};

class Session {
public:
    Session(Display* display, Repaints& damage, const benchprocess::Folders& folders,
            const std::string& server)
        : m_display(display), m_damage(damage), m_folders(folders), m_server(server),
          m_socket(folders.root() / "runtime" / "inspect.sock") {}
    ~Session() {
        m_damage.Detach();
        if (m_pid > 0)
            benchprocess::End(m_pid);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program and opens the sound page; false (and a line) when
    // a step did not show its outcome.
    bool Open() {
        const char* program = std::getenv("BENCH_BRISLING");
        m_pid = benchprocess::Spawn(
            program && *program ? program : BRISLING_PATH,
            m_folders.Environment({{"DUI_INSPECT_SOCKET", m_socket.string()}, {"PULSE_SERVER", m_server}}),
            m_folders.root());
        if (m_pid < 0)
            return false;
        benchscreen::Rect client;
        if (!Until([](const benchscreen::Screen& s) { return Shows(s, "opt_mouse_light"); }, &client))
            return Fail("the mouse page did not show");
        if (!m_damage.Attach(m_pid, client))
            return Fail("the main window was not found on the display");
        if (!ClickOn("opt_mouse_light") ||
            !Until([](const benchscreen::Screen& s) { return Shows(s, "SoundOpt"); }))
            return Fail("the lighting tab did not show");
        if (!Shows(Look(), "SpectrumView") && !ClickOn("SoundOpt"))
            return Fail("the sound switch could not be clicked");
        if (!Until([](const benchscreen::Screen& s) {
                return Shows(s, "SpectrumView") && Shows(s, "check_sound");
            }))
            return Fail("the sound page did not show (no sound server?)");
        return true;
    }

    // Ticks or unticks "follow the sound".
    bool Follow(bool on) {
        const auto state = [](const benchscreen::Screen& s) {
            const auto box = benchscreen::Named(s, kMainClass, "check_sound");
            return box ? std::optional<bool>(box->selected) : std::nullopt;
        };
        if (state(Look()) != on && !ClickOn("check_sound"))
            return Fail("the sound box could not be clicked");
        if (!Until([&](const benchscreen::Screen& s) { return state(s) == on; }))
            return Fail("the sound box did not follow");
        return true;
    }

    Phase Measure(Clock::duration settle) {
        std::this_thread::sleep_for(settle);
        int frames = 0;
        double area = 0;
        m_damage.Take(frames, area);
        const auto before = ThreadTimes(m_pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(kPhase);
        const auto after = ThreadTimes(m_pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_damage.Take(frames, area);
        Phase p;
        for (const auto& [tid, t] : after) {
            const auto was = before.find(tid);
            const unsigned long long ran = t.ns - (was != before.end() ? was->second.ns : 0);
            const double percent = 100.0 * static_cast<double>(ran) / 1e9 / seconds;
            p.percent[t.name] += percent;
            p.wakeups[t.name] +=
                static_cast<double>(t.switches - (was != before.end() ? was->second.switches : 0)) / seconds;
            p.whole += percent;
        }
        p.framesPerSecond = frames / seconds;
        p.areaPerFrame = frames ? area / frames : 0;
        return p;
    }

private:
    static bool Shows(const benchscreen::Screen& s, const char* name) {
        return benchscreen::Named(s, kMainClass, name).has_value();
    }
    benchscreen::Screen Look() { return benchscreen::Look(m_socket); }

    bool Until(const std::function<bool(const benchscreen::Screen&)>& pred,
               benchscreen::Rect* mainRect = nullptr) {
        const auto end = Clock::now() + kLimit;
        while (Clock::now() < end) {
            if (pred(benchscreen::Look(m_socket, kMainClass, mainRect)))
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    bool ClickOn(const char* name) {
        std::optional<benchscreen::Shown> control;
        if (!Until([&](const benchscreen::Screen& s) {
                return (control = benchscreen::Named(s, kMainClass, name)).has_value();
            }))
            return false;
        benchscreen::Click(m_display, control->rect.CentreX(), control->rect.CentreY());
        return true;
    }

    bool Fail(const char* what) {
        std::printf("bench_sound_lighting_outside: %s (folder %s)\n", what, m_folders.root().c_str());
        return false;
    }

    Display* m_display;
    Repaints& m_damage;
    const benchprocess::Folders& m_folders;
    std::string m_server;
    fs::path m_socket;
    pid_t m_pid = -1;
};

// ---- the figures -------------------------------------------------------------------------------

enum PhaseKind { SoundOff, ToneStarting, TonePlaying, ToneStopped, kPhases };
const char* const kPhaseNames[] = {"sound mode off", "tone filling the history", "tone playing on",
                                   "tone stopped"};

double MedianOf(const std::vector<Phase>& phases, const std::function<double(const Phase&)>& field) {
    std::vector<double> v;
    for (const Phase& p : phases)
        v.push_back(field(p));
    return Median(v);
}

void Print(const std::vector<Phase> (&phases)[kPhases], const std::string& loadBefore,
           const std::string& loadAfter) {
    const int rounds = static_cast<int>(phases[TonePlaying].size());
    std::printf(
        "Brisling sound lighting from outside: %d rounds of %lld s per phase, medians; load average %s "
        "before, %s after\n",
        rounds, static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kPhase).count()),
        loadBefore.c_str(), loadAfter.c_str());
    const double off = MedianOf(phases[SoundOff], [](const Phase& p) { return p.whole; });
    for (PhaseKind kind : {ToneStarting, TonePlaying, ToneStopped}) {
        const double whole = MedianOf(phases[kind], [](const Phase& p) { return p.whole; });
        if (kind == TonePlaying)
            std::printf("Brisling sound lighting, %s, whole program: %.2f %% of a core | aim <= %.1f %% | "
                        "reference sound mode off %.2f %% | %s\n",
                        kPhaseNames[kind], whole, kAimPercent, off, whole <= kAimPercent ? "met" : "missed");
        else
            std::printf("Brisling sound lighting, %s, whole program: %.2f %% of a core\n", kPhaseNames[kind],
                        whole);
    }
    // Every thread that ran in some phase, by name.
    std::map<std::string, bool> names;
    for (const auto& list : phases)
        for (const Phase& p : list)
            for (const auto& [name, percent] : p.percent)
                names[name] = names[name] || percent >= 0.005;
    const auto field = [](const std::map<std::string, double> Phase::*member, const std::string& name) {
        return [member, name](const Phase& p) {
            const auto it = (p.*member).find(name);
            return it == (p.*member).end() ? 0.0 : it->second;
        };
    };
    for (const auto& [name, ran] : names) {
        if (!ran)
            continue;
        std::printf("  thread %-14s", name.c_str());
        for (int kind = 0; kind < kPhases; ++kind)
            std::printf(" | %s %.2f %%, %.0f wake-ups/s", kPhaseNames[kind],
                        MedianOf(phases[kind], field(&Phase::percent, name)),
                        MedianOf(phases[kind], field(&Phase::wakeups, name)));
        std::printf("\n");
    }
    for (int kind = 0; kind < kPhases; ++kind)
        std::printf("Brisling sound lighting, %s: %.1f repaints/s, %.0f px each\n", kPhaseNames[kind],
                    MedianOf(phases[kind], [](const Phase& p) { return p.framesPerSecond; }),
                    MedianOf(phases[kind], [](const Phase& p) { return p.areaPerFrame; }));
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_sound_lighting_outside: no X display; run it under xvfb-run\n");
        return 0;
    }
    // Held for the whole run: the X server does not reset between starts.
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!display) {
        std::printf("bench_sound_lighting_outside: cannot open the display\n");
        return 0;
    }
    Repaints damage(display.get());
    if (!damage.Usable()) {
        std::printf("bench_sound_lighting_outside: the display lacks XDamage\n");
        return 0;
    }
    testsupport::PrivateSoundServer server;
    if (!server.Running()) {
        std::printf("bench_sound_lighting_outside: the pulseaudio program is not installed\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    benchprocess::Folders folders("bench-sound-outside", kDevices);
    Session session(display.get(), damage, folders, server.Address());
    if (!session.Open())
        return 1;
    std::vector<Phase> phases[kPhases];
    const std::string loadBefore = benchprocess::LoadAverage();
    for (int round = 0; round < rounds; ++round) {
        {
            // The tone plays through the reference phase as well: the program
            // does not listen to it then.
            testsupport::Tone tone(server.Address(), 0.5f);
            const auto end = Clock::now() + kLimit;
            while (!tone.Playing() && Clock::now() < end)
                std::this_thread::sleep_for(10ms);
            if (!tone.Playing() || !session.Follow(false))
                return 1;
            phases[SoundOff].push_back(session.Measure(kSettle));
            if (!session.Follow(true))
                return 1;
            phases[ToneStarting].push_back(session.Measure(kSettle));
            // From 12 s after the switch: the history holds the tone alone.
            static_assert(kSettle + kPhase + kSettle >= kHistoryFilled);
            phases[TonePlaying].push_back(session.Measure(kSettle));
        }
        phases[ToneStopped].push_back(session.Measure(kHistoryFilled));
    }
    Print(phases, loadBefore, benchprocess::LoadAverage());
    return 0;
}
