#include "platform/win/x11/X11Display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace win::x11 {

std::shared_ptr<X11Display> X11Display::Open(const char* name) {
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    const char* target = name ? name : std::getenv("DISPLAY");
    if (!target || !*target)
        return nullptr;
    Display* display = XOpenDisplay(target);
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
