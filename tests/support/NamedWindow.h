// A top-level window of another process, found by its title on the test
// run's display. The other process may destroy a window while the search
// looks at it (a dialog closing, a program ending): the search then passes
// it over instead of taking Xlib's default way out of an X error, which
// ends the whole test process.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace testsupport {

// Xlib's errors ignored on every connection of this process while it lives
// (the handler is per process); the requests made before it are settled
// first, the ones made in its time before it goes.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(&Ignore);
    }
    ~XErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* display_;
    XErrorHandler previous_ = nullptr;
};

// The first mapped window titled `title` under `w`, `depth` levels down at
// most; 0 when there is none.
inline ::Window FindViewableWindow(Display* display, ::Window w, const std::string& title, int depth = 4) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        const bool same = title == name;
        XFree(name);
        XWindowAttributes attrs{};
        if (same && XGetWindowAttributes(display, w, &attrs) && attrs.map_state == IsViewable)
            return w;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (depth <= 0 || !XQueryTree(display, w, &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindViewableWindow(display, children[i], title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// The same from the screen's root, safe against windows that go meanwhile.
inline ::Window FindViewableWindow(Display* display, const std::string& title) {
    XErrorTrap trap(display);
    return FindViewableWindow(display, DefaultRootWindow(display), title);
}

} // namespace testsupport
