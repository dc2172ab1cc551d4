#include "platform/win/x11/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace win::x11 {
namespace {

std::vector<long> CardinalProperty(Display* display, Window window, const char* name) {
    std::vector<long> values;
    Atom prop = XInternAtom(display, name, True);
    if (prop == None)
        return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, prop, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

} // namespace

X11Desktop::X11Desktop(std::shared_ptr<X11Display> display) : m_display(std::move(display)) {}

POINT X11Desktop::GetCursorPos() {
    auto lock = m_display->lock();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_display->get(), m_display->root(), &root, &child, &rootX, &rootY, &winX, &winY,
                       &mask))
        return POINT{0, 0};
    return POINT{rootX, rootY};
}

RECT X11Desktop::GetWorkArea() {
    auto lock = m_display->lock();
    Display* display = m_display->get();
    const int screen = DefaultScreen(display);
    const RECT whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const auto area = CardinalProperty(display, m_display->root(), "_NET_WORKAREA");
    if (area.size() < 4)
        return whole;
    const auto current = CardinalProperty(display, m_display->root(), "_NET_CURRENT_DESKTOP");
    std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    if ((desktop + 1) * 4 > area.size())
        desktop = 0;
    const long* a = &area[desktop * 4];
    RECT rc{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
            static_cast<LONG>(a[1] + a[3])};
    // A work area outside the screen is not believed.
    RECT clipped{};
    if (!IntersectRect(&clipped, rc, whole))
        return whole;
    return clipped;
}

} // namespace win::x11
