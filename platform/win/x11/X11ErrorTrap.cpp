/*
 * Records the first error code raised on the trapped connection while a trap lives, and passes
 * errors of other connections to the Xlib handler it replaced. The globals belong to the single
 * trap that g_trapMutex allows at a time.
 */
#include "platform/win/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>

namespace win::x11 {
namespace {

std::mutex g_trapMutex;
std::atomic<Display*> g_trapped{nullptr};
std::atomic<int> g_error{0};
XErrorHandler g_previousHandler = nullptr;

int TrapHandler(Display* display, XErrorEvent* event) {
    if (display == g_trapped.load()) {
        if (g_error.load() == 0)
            g_error = event->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

} // namespace

// The sync before arming sends errors of earlier requests to the previous handler, so they are not
// counted in g_error.
X11ErrorTrap::X11ErrorTrap(Display* display) : m_lock(g_trapMutex), m_display(display) {
    XSync(display, False);
    g_error = 0;
    g_trapped = display;
    g_previousHandler = XSetErrorHandler(TrapHandler);
}

X11ErrorTrap::~X11ErrorTrap() {
    // The sync catches errors still in flight for trapped requests before the old handler comes
    // back.
    XSync(m_display, False);
    XSetErrorHandler(g_previousHandler);
    g_trapped = nullptr;
    g_previousHandler = nullptr;
}

bool X11ErrorTrap::Sync() {
    XSync(m_display, False);
    return g_error.load() != 0;
}

int X11ErrorTrap::errorCode() const {
    return g_error.load();
}

} // namespace win::x11
