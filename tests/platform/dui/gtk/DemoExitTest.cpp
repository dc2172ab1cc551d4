// The demo program on the GTK host ends cleanly when its window is closed:
// exit status 0 and no sanitizer report (the host and the platform services
// end before the process's static objects). Skipped without a display.
#include <gtest/gtest.h>

#include "platform/win/x11/X11TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent's environment, copied below into the demo's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Depth-first search from w for the first window whose title equals name exactly. Each title is
// freed before descending, and it returns 0 when nothing matches or the tree cannot be queried.
Window FindByName(Display* d, Window w, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        const bool match = name == title;
        XFree(title);
        if (match)
            return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindByName(d, children[i], name);
    if (children)
        XFree(children);
    return found;
}

// Starts the demo with its output in a log file, closes its window the way a window manager does,
// then checks the exit status and the output.
TEST(DemoExit, ClosingTheWindowEndsTheProgramCleanly) {
    SKIP_WITHOUT_DISPLAY();
    auto probe = win::x11::X11Display::Open();
    ASSERT_TRUE(probe);
    Display* d = probe->get();

    const std::string log = TEST_BINARY_DIR "/dui_demo_exit.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicates the log file onto stderr, so sanitizer reports written there land in the same log
    // as stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string suppressions = "LSAN_OPTIONS=suppressions=" DUI_GTK_LSAN_SUPPRESSIONS;
    std::vector<char*> env;
    // Copies the environment without LSAN_OPTIONS and DUI_HOST, so the display chooses the host
    // and only the suppressions given here apply. 13 and 9 are the lengths of the prefixes
    // including the '='.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LSAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "DUI_HOST=", 9) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(suppressions.c_str()));
    env.push_back(nullptr);
    // A writable array, because posix_spawn takes argv as non-const char pointers.
    char program[] = DUI_DEMO_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Its window appears; the window manager's close message ends it.
    Window demo = 0;
    // Polls the window tree every 50 ms for up to 30 seconds.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!(demo = FindByName(d, DefaultRootWindow(d), "UI library demo")) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(50ms);
    int status = 0;
    if (!demo) {
        // Kills and reaps the demo before failing, so no process is left behind.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the demo window did not appear";
    }
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, the same close request a window
    // manager sends.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = demo;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, demo, False, NoEventMask, &close);
    XFlush(d);
    // Waits without a time limit for the demo to exit after the close request.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.str();
    EXPECT_EQ(output.str().find("Sanitizer"), std::string::npos) << output.str();
    // The output names the host, showing the demo ran on the GTK host and not another one.
    EXPECT_NE(output.str().find("host gtk"), std::string::npos) << output.str();
}

} // namespace
