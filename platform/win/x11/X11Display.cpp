#include "platform/win/x11/X11Display.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace win::x11 {

namespace {
constexpr int kOpenAttempts = 8; // about 0.8 s of retries in all
}

std::shared_ptr<X11Display> X11Display::Open(const char* name) {
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    const char* target = name ? name : std::getenv("DISPLAY");
    if (!target || !*target)
        return nullptr;
    // A busy server can turn a new client away for a moment (its queue of
    // waiting connections full: the connect fails with EAGAIN, or the
    // connection is reset): a few more tries, a little later each.
    Display* display = nullptr;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        errno = 0;
        display = XOpenDisplay(target);
        if (display || (errno != EAGAIN && errno != ECONNRESET && errno != EINTR))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << std::min(attempt, 4)));
    }
    if (!display)
        return nullptr;
    return std::shared_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() {
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11Display::root() const {
    return DefaultRootWindow(m_display);
}

bool DisplayAvailable() {
    return X11Display::Open() != nullptr;
}

} // namespace win::x11
