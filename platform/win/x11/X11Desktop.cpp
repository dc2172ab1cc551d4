/*
 * Answers desktop queries from the X server: cursor position, the work area of the current
 * desktop, and bringing another process's window to the front. Each method holds the connection's
 * lock for all of its requests. The helpers in the anonymous namespace read properties that an
 * EWMH window manager sets on the root window and on client windows. When a property is absent
 * they return empty results, and the callers then fall back to the whole screen or report no
 * match.
 */
#include "platform/win/x11/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/win/Text.h"

namespace win::x11 {
namespace {

// A property of 32-bit items of the given type (a list of numbers or windows).
std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom itemType) {
    // Empty on any failure: the atom is looked up with only_if_exists, so a name the server has
    // never interned yields None, and no window can carry that property.
    std::vector<unsigned long> values;
    Atom prop = XInternAtom(display, name, True);
    if (prop == None)
        return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for at most 4096 32-bit items; anything after that is not read. Xlib returns format-32
    // data as an array of longs even on 64-bit hosts, which is why the items are read as unsigned
    // long.
    if (XGetWindowProperty(display, window, prop, 0, 4096, False, itemType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // A property of another type or format is ignored, yet the buffer Xlib returned is still
        // freed below.
        if (type == itemType && format == 32) {
            const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

std::vector<long> CardinalProperty(Display* display, Window window, const char* name) {
    const auto values = ListProperty(display, window, name, XA_CARDINAL);
    // Each unsigned long is converted to long, so the values stay comparable with the signed pid
    // and desktop numbers.
    return std::vector<long>(values.begin(), values.end());
}

// Only a UTF8_STRING _NET_WM_NAME of up to 1024 bytes is read. A window without one gives an empty
// title, so it matches only an empty wanted title.
std::string WindowTitle(Display* display, Window window) {
    Atom prop = XInternAtom(display, "_NET_WM_NAME", True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    std::string title;
    if (prop == None || utf8 == None)
        return title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, prop, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

} // namespace

// Takes the first client whose first _NET_WM_PID value equals pid and whose title equals title
// exactly. It returns true once the requests are sent, whether or not the window manager acts on
// them, and false when no client matches.
bool X11Desktop::ActivateProcessWindow(int pid, const std::wstring& title) {
    auto lock = m_display->lock();
    Display* display = m_display->get();
    const std::string wanted = WideToUtf8(title);
    for (Window window : ListProperty(display, m_display->root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids = CardinalProperty(display, window, "_NET_WM_PID");
        if (pids.empty() || pids[0] != static_cast<long>(pid) || WindowTitle(display, window) != wanted)
            continue;
        // The window manager restores a minimised window it is asked to
        // activate (source 2: on the user's behalf).
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        // Sent to the root window with the substructure masks so that the window manager, which
        // selects on the root, receives the request. XMapRaised then also maps and raises the
        // window directly.
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, m_display->root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XMapRaised(display, window);
        // Nothing else reads from this connection here, so the queued requests are flushed
        // explicitly.
        XFlush(display);
        return true;
    }
    return false;
}

X11Desktop::X11Desktop(std::shared_ptr<X11Display> display) : m_display(std::move(display)) {}

POINT X11Desktop::GetCursorPos() {
    auto lock = m_display->lock();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    // XQueryPointer returns false when the pointer is on another screen of the display; (0, 0) is
    // then reported.
    if (!XQueryPointer(m_display->get(), m_display->root(), &root, &child, &rootX, &rootY, &winX, &winY,
                       &mask))
        return POINT{0, 0};
    return POINT{rootX, rootY};
}

// _NET_WORKAREA holds x, y, width, height for each desktop. With 2 desktops it has 8 values; a
// current desktop of 2 gives (2+1)*4 = 12 > 8, so desktop 0 is used instead.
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
    // Width and height become right and bottom edges: {10, 20, 100, 50} gives {10, 20, 110, 70}.
    RECT rc{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
            static_cast<LONG>(a[1] + a[3])};
    // A work area outside the screen is not believed.
    RECT clipped{};
    if (!IntersectRect(&clipped, rc, whole))
        return whole;
    return clipped;
}

} // namespace win::x11
