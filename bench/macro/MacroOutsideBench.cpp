// Big macro stores as a person feels them, measured from outside the
// program. The real Brisling binary is started as a process on the demo
// line's sim devices, its program folder holding a macroConfig.json of one
// group of 1, 1,000 or 4,000 realistic macros (40 steps each), and driven
// through XTest as a person would; where to click is asked of its
// inspection socket, between the actions only. While an action runs the
// bench, on an X connection of its own:
//  - sends _NET_WM_PING to the main window every millisecond and records
//    how long the answers kept it waiting: GDK answers a ping while the UI
//    thread's main loop dispatches X events, so a busy UI thread leaves it
//    unanswered (the longest wait is the longest the window did not
//    answer);
//  - watches the main window with XDamage: its last damage report (none
//    for kQuietMs after it) is the action's last repaint;
//  - watches macroConfig.json's folder with inotify: the file replaced is
//    the action saved (edits only).
// The actions, on macro 1 of the group: opening the group the first time
// after the start (a click on its folder arrow), closing and opening it
// again, changing the macro's loop option, adding a macro after it,
// renaming the added macro (Enter in the rename edit) and deleting it (the
// tree menu's delete item).
//
// A figure is the median of its rounds; each size is set against the same
// action with one macro in the same run. Rounds interleave the sizes and
// alternate between the machine as it is and every core busy (one spinning
// process per processor the bench may run on, at the bench's own
// priority); the load average is printed with each condition.
//
// Usage: bench_macro_outside [rounds] (3 by default); it needs an X display
// (scripts/bench.sh runs it under Xvfb). BENCH_BRISLING names another
// Brisling binary to measure (another build's, for a before and after).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MacroBenchSupport.h"
#include "ProgramProcess.h"
#include "ProgramScreen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 3;
const int kSizes[] = {1, 1000, 4000};
// No repaint for this long after the last one: the action is over.
constexpr double kQuietMs = 400;
constexpr auto kPingPeriod = 1ms;
constexpr auto kLimit = 90s;
constexpr double kAimOpenMs = 100, kAimUnansweredMs = 50;
constexpr const char* kMainClass = "K317MainWnd";

double MsSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> v) {
    return v.empty() ? 0.0 : macrobench::Median(std::move(v));
}

double Max(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// ---- what the program shows (its inspection socket) -------------------------------------------

using benchscreen::Named;
using benchscreen::Rect;
using benchscreen::Screen;
using benchscreen::Shown;

// A row of the main window showing the text (not an edit).
std::optional<Shown> Row(const Screen& screen, const std::string& text) {
    const auto [from, to] = screen.equal_range(kMainClass);
    for (auto it = from; it != to; ++it)
        if (it->second.text == text && it->second.cls != "EditUI" && !it->second.rect.Empty())
            return it->second;
    return std::nullopt;
}

// ---- the program's CPU time --------------------------------------------------------------------

long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3 .. 13, then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> field;
    fields >> utime >> stime;
    return utime + stime;
}

// Until the program has done what its start left to do (the texts of a
// loaded store are made on a thread of its own): a quarter second in
// which it took at most two clock ticks.
bool WaitIdle(pid_t pid) {
    const auto end = Clock::now() + kLimit;
    long last = CpuTicks(pid);
    int calm = 0;
    while (Clock::now() < end && calm < 2) {
        std::this_thread::sleep_for(250ms);
        const long now = CpuTicks(pid);
        if (now < 0)
            return false;
        calm = now - last <= 2 ? calm + 1 : 0;
        last = now;
    }
    return calm >= 2;
}

// ---- every core busy ---------------------------------------------------------------------------

class Spinners {
public:
    explicit Spinners(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~Spinners() {
        for (pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    std::vector<pid_t> m_pids;
};

// ---- the watch from outside --------------------------------------------------------------------

struct Outcome {
    bool ok = false;
    double repaintMs = 0;    // click to the last repaint
    double unansweredMs = 0; // the longest a ping waited
    double savedMs = -1;     // click to macroConfig.json replaced (-1: not seen)
};

class Watch {
public:
    Watch() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
        int error = 0, major = 0, minor = 0;
        m_haveDamage = XDamageQueryExtension(m_display, &m_damageEvent, &error) != 0;
        m_haveTest = XTestQueryExtension(m_display, &error, &error, &major, &minor) != 0;
        // GDK answers a ping by sending it to the root window.
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
    }
    ~Watch() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool Usable() const { return m_display && m_haveDamage && m_haveTest; }

    // The program's viewable top-level window of that size; false when none.
    bool Attach(pid_t pid, const Rect& client) {
        Detach();
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count))
            return false;
        for (unsigned i = 0; i < count && !m_window; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable || attributes.width != client.right - client.left ||
                attributes.height != client.bottom - client.top || PidOf(children[i]) != pid)
                continue;
            m_window = children[i];
        }
        if (children)
            XFree(children);
        if (!m_window)
            return false;
        m_damage = XDamageCreate(m_display, m_window, XDamageReportNonEmpty);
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

    // Whether the window offers _NET_WM_PING and answers one.
    bool AnswersPing() {
        Atom* atoms = nullptr;
        int count = 0;
        bool offered = false;
        if (XGetWMProtocols(m_display, m_window, &atoms, &count)) {
            offered = std::find(atoms, atoms + count, m_ping) != atoms + count;
            XFree(atoms);
        }
        if (!offered)
            return false;
        const Outcome o = Measure([] {}, false, 50);
        return o.ok && o.unansweredMs < 1000;
    }

    void MoveTo(int x, int y) { benchscreen::MoveTo(m_display, x, y); }
    void Press(unsigned button) { benchscreen::Press(m_display, button); }
    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XFlush(m_display);
    }
    void Type(const std::string& text) {
        for (char c : text)
            Key(c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c)));
    }

    // Until the window has been quiet (no repaint) for `quietMs`.
    void Settle(double quietMs = kQuietMs) {
        Measure([] {}, false, quietMs);
    }

    // Runs `act` and watches until the window has been quiet for `quietMs`
    // (and, with `saves`, macroConfig.json was replaced), pinging it all
    // along.
    Outcome Measure(const std::function<void()>& act, bool saves, double quietMs = kQuietMs) {
        Outcome o;
        if (!m_window)
            return o;
        Drain();
        std::vector<Clock::time_point> sent;
        std::vector<double> waited;
        std::size_t answered = 0; // pings before this were all answered
        const auto start = Clock::now();
        auto lastRepaint = start;
        std::optional<Clock::time_point> saved;
        auto nextPing = start;
        act();
        for (;;) {
            auto now = Clock::now();
            if (now >= nextPing) {
                SendPing(static_cast<long>(sent.size()));
                sent.push_back(now);
                nextPing = std::max(nextPing + kPingPeriod, now);
            }
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                now = Clock::now();
                if (event.type == m_damageEvent + XDamageNotify) {
                    lastRepaint = now;
                    XDamageSubtract(m_display, m_damage, 0, 0);
                } else if (event.type == ClientMessage && event.xclient.message_type == m_protocols &&
                           static_cast<Atom>(event.xclient.data.l[0]) == m_ping &&
                           event.xclient.window == m_root) {
                    const auto seq = static_cast<std::size_t>(event.xclient.data.l[1]);
                    // Answers come in order; an answer stands for those before it.
                    for (; answered <= seq && answered < sent.size(); ++answered)
                        waited.push_back(MsSince(sent[answered], now));
                }
            }
            if (m_inotify >= 0 && SawSave())
                saved = now;
            const double quiet = MsSince(std::max(lastRepaint, start), now);
            const bool answeredAll = sent.size() - answered <= 2;
            if (quiet >= quietMs && answeredAll && (!saves || saved)) {
                o.ok = true;
                break;
            }
            if (now - start > kLimit)
                break;
            pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_inotify, POLLIN, 0}};
            const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(nextPing - Clock::now());
            if (wait.count() > 0) {
                const timespec t{0, static_cast<long>(wait.count()) * 1000};
                ::ppoll(fds, m_inotify >= 0 ? 2 : 1, &t, nullptr);
            }
        }
        const auto end = Clock::now();
        for (; answered < sent.size(); ++answered)
            waited.push_back(MsSince(sent[answered], end));
        o.repaintMs = MsSince(start, lastRepaint);
        o.unansweredMs = Max(waited);
        if (saved)
            o.savedMs = MsSince(start, *saved);
        return o;
    }

    // Saves of macroConfig.json in `folder` are seen from now on.
    void WatchSaves(const fs::path& folder) {
        StopWatchingSaves();
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0)
            ::inotify_add_watch(m_inotify, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    void StopWatchingSaves() {
        if (m_inotify >= 0)
            ::close(m_inotify);
        m_inotify = -1;
    }

private:
    pid_t PidOf(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_display, w, m_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && format == 32 && items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    void SendPing(long seq) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_ping);
        event.xclient.data.l[1] = seq;
        event.xclient.data.l[2] = static_cast<long>(m_window);
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Drops what arrived before a measurement (late answers, old damage).
    void Drain() {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
        if (m_damage)
            XDamageSubtract(m_display, m_damage, 0, 0);
        if (m_inotify >= 0)
            SawSave();
    }

    bool SawSave() {
        bool seen = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len && std::strcmp(e->name, "macroConfig.json") == 0)
                    seen = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return seen;
    }

    Display* m_display = nullptr;
    Window m_root = 0, m_window = 0;
    Atom m_protocols = 0, m_ping = 0, m_pid = 0;
    int m_damageEvent = 0;
    bool m_haveDamage = false, m_haveTest = false;
    Damage m_damage = 0;
    int m_inotify = -1;
};

// ---- one start of the program with a store of n macros -----------------------------------------

enum Action { FirstOpen, SecondOpen, Edit, Add, Rename, Delete, kActions };
const char* const kActionNames[] = {"group opened the first time",
                                    "group opened again",
                                    "loop option changed",
                                    "macro added",
                                    "macro renamed",
                                    "macro deleted"};
const bool kActionSaves[] = {false, false, true, true, true, true};

using Figures = std::map<int, std::vector<Outcome>>; // by action

class Session {
public:
    Session(Watch& watch, const benchprocess::Folders& folders, int macros)
        : m_watch(watch), m_folders(folders), m_macros(macros),
          m_socket(folders.root() / "runtime" / "inspect.sock") {}
    ~Session() {
        m_watch.StopWatchingSaves();
        m_watch.Detach();
        if (m_pid > 0)
            benchprocess::End(m_pid);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program and runs the actions; false (and a line saying
    // where it stopped) when one did not show its outcome.
    bool Run(Figures& figures) {
        const char* program = std::getenv("BENCH_BRISLING");
        m_pid = benchprocess::Spawn(program && *program ? program : BRISLING_PATH,
                                    m_folders.Environment({{"DUI_INSPECT_SOCKET", m_socket.string()}}),
                                    m_folders.root());
        if (m_pid < 0)
            return false;
        Rect client;
        std::optional<Shown> tab;
        if (!Until([&](const Screen& s) { return (tab = Named(s, kMainClass, "btn_Mac")).has_value(); },
                   &client))
            return Fail("the main window did not show its macro tab");
        if (!m_watch.Attach(m_pid, client))
            return Fail("the main window was not found on the display");
        if (!m_watch.AnswersPing())
            return Fail("the main window does not answer _NET_WM_PING");
        m_watch.MoveTo(tab->rect.CentreX(), tab->rect.CentreY());
        m_watch.Press(1);
        std::optional<Shown> group;
        if (!Until([&](const Screen& s) { return (group = Row(s, "Group")).has_value(); }))
            return Fail("the macro page did not show the group");
        if (!WaitIdle(m_pid))
            return Fail("the program did not come to rest after its start");
        m_watch.WatchSaves(m_folders.program() / "res/MacroDock/MacroData");

        // The folder arrow, just before the group's name, opens the group.
        const int arrowX = group->rect.left - 8, arrowY = group->rect.CentreY();
        if (!Click(arrowX, arrowY, FirstOpen, figures) || !Shows("Macro 1"))
            return Fail("the group did not open");
        Click(arrowX, arrowY);
        if (!Until([&](const Screen& s) { return !Row(s, "Macro 1"); }))
            return Fail("the group did not close");
        if (!Click(arrowX, arrowY, SecondOpen, figures) || !Shows("Macro 1"))
            return Fail("the group did not open again");

        if (!ClickRow("Macro 1"))
            return Fail("macro 1 could not be selected");
        if (!ClickControl(kMainClass, "opt_Macro_CycleUntilClick", Edit, figures))
            return Fail("the loop option did not save");
        if (!ClickControl(kMainClass, "opt_Macro_AddNewMac", Add, figures) || !Shows("New Macro"))
            return Fail("the new macro did not show");

        if (!Menu("New Macro", "marco_rename"))
            return Fail("the rename item could not be chosen");
        if (!Until([&](const Screen& s) {
                const auto edit = Named(s, kMainClass, "EditGrpNodeAll");
                return edit && edit->enabled && edit->text == "New Macro";
            }))
            return Fail("the rename edit did not open");
        m_watch.Type("renamed");
        m_watch.Settle();
        if (!Measured(Rename, figures, [&] { m_watch.Key(XK_Return); }) || !Shows("renamed"))
            return Fail("the new name did not show");

        if (!Menu("renamed", "marco_delete", Delete, &figures) ||
            !Until([&](const Screen& s) { return !Row(s, "renamed"); }))
            return Fail("the macro was not deleted");
        return true;
    }

private:
    bool Fail(const char* what) {
        std::printf("bench_macro_outside: %d macros: %s (folder %s)\n", m_macros, what,
                    m_folders.root().c_str());
        return false;
    }

    bool Until(const std::function<bool(const Screen&)>& pred, Rect* mainRect = nullptr) {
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
    bool Shows(const std::string& text) {
        return Until([&](const Screen& s) { return Row(s, text).has_value(); });
    }

    // The pointer onto the spot (its hover repaint over), then the click.
    bool Measured(Action action, Figures& figures, const std::function<void()>& act) {
        const Outcome o = m_watch.Measure(act, kActionSaves[action]);
        if (o.ok)
            figures[action].push_back(o);
        return o.ok;
    }
    bool Click(int x, int y, Action action, Figures& figures) {
        m_watch.MoveTo(x, y);
        m_watch.Settle();
        return Measured(action, figures, [&] { m_watch.Press(1); });
    }
    void Click(int x, int y, unsigned button = 1) {
        m_watch.MoveTo(x, y);
        m_watch.Press(button);
        m_watch.Settle();
    }
    bool ClickControl(const char* window, const char* name, Action action, Figures& figures) {
        std::optional<Shown> control;
        if (!Until([&](const Screen& s) { return (control = Named(s, window, name)).has_value(); }))
            return false;
        return Click(control->rect.CentreX(), control->rect.CentreY(), action, figures);
    }
    bool ClickRow(const std::string& text) {
        std::optional<Shown> row;
        if (!Until([&](const Screen& s) { return (row = Row(s, text)).has_value(); }))
            return false;
        Click(row->rect.CentreX(), row->rect.CentreY());
        return true;
    }
    // The tree menu of a row and an item of it (measured when `figures`).
    bool Menu(const std::string& row, const char* item, Action action = kActions,
              Figures* figures = nullptr) {
        std::optional<Shown> at;
        if (!Until([&](const Screen& s) { return (at = Row(s, row)).has_value(); }))
            return false;
        Click(at->rect.CentreX(), at->rect.CentreY(), 3);
        std::optional<Shown> entry;
        if (!Until([&](const Screen& s) { return (entry = Named(s, "MenuWnd", item)).has_value(); }))
            return false;
        if (figures)
            return Click(entry->rect.CentreX(), entry->rect.CentreY(), action, *figures);
        Click(entry->rect.CentreX(), entry->rect.CentreY());
        return true;
    }

    Watch& m_watch;
    const benchprocess::Folders& m_folders;
    int m_macros;
    fs::path m_socket;
    pid_t m_pid = -1;
};

// ---- the figures -------------------------------------------------------------------------------

struct Condition {
    const char* name;
    bool busy;
    std::string loadBefore, loadAfter;
    std::map<int, Figures> figures; // by size
};

void Print(const Condition& c) {
    std::printf("Brisling macro store from outside, %s: load average %s before, %s after\n", c.name,
                c.loadBefore.c_str(), c.loadAfter.c_str());
    const auto values = [&](int size, int action, double Outcome::*field) {
        std::vector<double> v;
        const auto at = c.figures.find(size);
        if (at != c.figures.end())
            if (const auto it = at->second.find(action); it != at->second.end())
                for (const Outcome& o : it->second)
                    if (o.*field >= 0)
                        v.push_back(o.*field);
        return v;
    };
    for (int action = 0; action < kActions; ++action) {
        const double oneMs = Median(values(1, action, &Outcome::repaintMs));
        const double oneUnanswered = Median(values(1, action, &Outcome::unansweredMs));
        const double oneSaved = Median(values(1, action, &Outcome::savedMs));
        for (int size : {1000, 4000}) {
            const std::vector<double> repaint = values(size, action, &Outcome::repaintMs);
            if (repaint.empty()) {
                std::printf("Brisling, %d macros, %s (%s): no figure\n", size, kActionNames[action], c.name);
                continue;
            }
            const double ms = Median(repaint);
            const std::vector<double> unanswered = values(size, action, &Outcome::unansweredMs);
            const double worst = Max(unanswered);
            const bool open = action == FirstOpen || action == SecondOpen;
            if (open) {
                const bool judged = action == FirstOpen && size == 4000;
                std::printf("Brisling, %d macros, %s (%s): last repaint %.1f ms, window unanswered up to "
                            "%.1f ms (median %.1f ms) | aim %s | reference 1 macro: last repaint %.1f ms, "
                            "unanswered %.1f ms | %s\n",
                            size, kActionNames[action], c.name, ms, worst, Median(unanswered),
                            judged ? "<= 100 ms, unanswered <= 50 ms" : "unanswered <= 50 ms", oneMs,
                            oneUnanswered,
                            macrobench::Verdict((!judged || ms <= kAimOpenMs) && worst <= kAimUnansweredMs));
                continue;
            }
            const double aim = size == 1000 ? 3.0 : 5.0;
            const std::vector<double> saved = values(size, action, &Outcome::savedMs);
            std::printf(
                "Brisling, %d macros, %s (%s): last repaint %.2f x the 1-macro time (%.1f ms), "
                "window unanswered up to %.1f ms (median %.1f ms), saved after %.1f ms | aim <= %.0f x, "
                "unanswered <= 50 ms | reference 1 macro: last repaint %.1f ms, unanswered %.1f ms, "
                "saved after %.1f ms | %s\n",
                size, kActionNames[action], c.name, oneMs > 0 ? ms / oneMs : 0.0, ms, worst,
                Median(unanswered), Median(saved), aim, oneMs, oneUnanswered, oneSaved,
                macrobench::Verdict(oneMs > 0 && ms / oneMs <= aim && worst <= kAimUnansweredMs));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_macro_outside: no X display; run it under xvfb-run\n");
        return 0;
    }
    // A connection held for the whole run keeps the X server from resetting
    // between two starts (see bench_startup).
    Watch watch;
    if (!watch.Usable()) {
        std::printf("bench_macro_outside: the display lacks XTest or XDamage\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    // One spinner for each processor the bench (and the program it starts)
    // may run on: pinned to two, two spinners.
    const int cores = benchprocess::UsableProcessors();

    std::map<int, std::string> configs;
    std::map<int, std::unique_ptr<benchprocess::Folders>> folders;
    for (int n : kSizes) {
        configs[n] = macrobench::ConfigText(n);
        folders[n] = std::make_unique<benchprocess::Folders>("bench-macro-outside");
        // The program seeds the rest of its folder at its first start and
        // keeps this file.
        const fs::path file = folders[n]->program() / macrobench::kConfigFile;
        fs::create_directories(file.parent_path());
    }

    Condition conditions[] = {{"the machine as it is", false, {}, {}, {}},
                              {"one busy process per core", true, {}, {}, {}}};
    for (int round = 0; round < rounds; ++round)
        for (Condition& c : conditions) {
            std::optional<Spinners> spinners;
            if (c.busy)
                spinners.emplace(cores);
            if (round == 0)
                c.loadBefore = benchprocess::LoadAverage();
            for (int n : kSizes) {
                std::ofstream(folders[n]->program() / macrobench::kConfigFile,
                              std::ios::binary | std::ios::trunc)
                    << configs[n];
                Session session(watch, *folders[n], n);
                session.Run(c.figures[n]);
            }
            c.loadAfter = benchprocess::LoadAverage();
        }
    std::printf("Brisling macro store from outside: %d rounds, medians; XTest clicks, _NET_WM_PING every "
                "millisecond, XDamage repaints\n",
                rounds);
    for (const Condition& c : conditions)
        Print(c);
    return 0;
}
