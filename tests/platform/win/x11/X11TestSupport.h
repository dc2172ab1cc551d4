// Helpers of the tests that need an X display: skipping without one, a
// window of the message model that records its messages, and waiting for a
// message with a generous limit.
#pragma once

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Display.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#define SKIP_WITHOUT_DISPLAY()                                                                               \
    do {                                                                                                     \
        if (!x11test::DisplayReachable())                                                                    \
            GTEST_SKIP() << "no X display";                                                                  \
    } while (0)

namespace x11test {

// Whether the display of DISPLAY can be opened. The connection opened to
// find out stays open until the test program ends: an X server that resets
// when its last client leaves (Xvfb's default) would otherwise start over
// when this probe closes, and the next connection, GTK's or that of a
// program the test starts, could arrive during the reset and fail.
inline bool DisplayReachable() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d)
        return false;
    static const std::shared_ptr<win::x11::X11Display> held = win::x11::X11Display::Open();
    return held != nullptr;
}

struct Received {
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
};

// A hidden window of the message model that keeps what it receives.
class RecordingWindow {
public:
    RecordingWindow() {
        win::WindowCreateParams p;
        p.className = L"X11TestWindow";
        p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            received.push_back(Received{m, w, l});
            if (onMessage)
                onMessage(m, w, l);
            return win::DefWindowProc(h, m, w, l);
        };
        hwnd = win::CreateWindowEx(p);
    }
    ~RecordingWindow() {
        if (win::IsWindow(hwnd))
            win::DestroyWindow(hwnd);
    }
    win::HWND hwnd = nullptr;
    std::vector<Received> received;
    std::function<void(win::UINT, win::WPARAM, win::LPARAM)> onMessage;
};

// Dispatches the calling thread's messages until pred holds (true) or a
// generous limit passes (false).
using testsupport::PumpUntil;

} // namespace x11test
