/*
 * Keeps one tooltip popup that is built on first use and reused after that. Show sets the label's
 * text and shrinks the window to fit it. It then measures the window and passes the size to
 * OnScreen, which keeps the box on the monitor's work area, and moves and shows it there. The
 * owner given to Show is stored so that Hide from another window leaves the tip alone.
 */
#include "platform/dui/gtk/GtkToolTip.h"

#include "platform/win/Desktop.h"
#include "platform/win/Text.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace DuiLib::gtk {
namespace {

// Where a box of that size goes for the point asked: there when it fits on
// the monitor under the pointer, else moved onto it, left of the right
// edge and above the pointer at the bottom edge (never over the pointer).
win::POINT OnScreen(win::POINT wanted, int width, int height) {
    // tip is the wanted point moved up by kToolTipBelowPointer. The monitor is picked at tip, and
    // a box flipped at the bottom edge ends one pixel above tip.y.
    const win::POINT tip{wanted.x, wanted.y - win::kToolTipBelowPointer};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, tip.x, tip.y) : nullptr;
    // With no display or monitor the point is returned as asked, without clamping.
    if (!monitor)
        return wanted;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    win::POINT at = wanted;
    // The box may end no further right than the work area's right edge, and its left edge stays
    // inside the area. For example, an area from 0 to 1920, width 300 and x 1800 give min(1800,
    // 1620) = 1620.
    at.x = std::max(std::min(at.x, area.x + area.width - width), area.x);
    if (at.y + height > area.y + area.height)
        at.y = tip.y - 1 - height;
    // A box taller than the room above tip is pinned to the work area's top.
    at.y = std::max(at.y, area.y);
    return at;
}

} // namespace

void CGtkToolTip::Show(win::HWND owner, win::POINT screenPt, const std::wstring& text) {
    // The window and label are made once; later calls only change the text and the position.
    if (!m_window) {
        m_window.reset(gtk_window_new(GTK_WINDOW_POPUP));
        GtkWindow* window = GTK_WINDOW(m_window.get());
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_accept_focus(window, FALSE);
        gtk_window_set_resizable(window, FALSE);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_window.get()), "tooltip");
        m_label = gtk_label_new("");
        gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(m_label), 60);
        gtk_container_set_border_width(GTK_CONTAINER(m_window.get()), 4);
        gtk_container_add(GTK_CONTAINER(m_window.get()), m_label);
        gtk_widget_show(m_label);
    }
    m_owner = owner;
    gtk_label_set_text(GTK_LABEL(m_label), win::WideToUtf8(text).c_str());
    // Without this the window would keep a larger size from earlier, longer text.
    gtk_window_resize(GTK_WINDOW(m_window.get()), 1, 1); // to the new text
    GtkRequisition size{};
    gtk_widget_get_preferred_size(m_window.get(), nullptr, &size);
    const win::POINT at = OnScreen(screenPt, size.width, size.height);
    gtk_window_move(GTK_WINDOW(m_window.get()), at.x, at.y);
    gtk_widget_show(m_window.get());
}

void CGtkToolTip::Hide(win::HWND owner) {
    // A null owner hides the tip whoever showed it; another window's owner leaves it shown.
    if (!m_window || (owner && owner != m_owner))
        return;
    gtk_widget_hide(m_window.get());
    m_owner = nullptr;
}

bool CGtkToolTip::IsShown() const {
    return m_window && gtk_widget_get_visible(m_window.get());
}

std::wstring CGtkToolTip::Text() const {
    return m_label ? win::Utf8ToWide(gtk_label_get_text(GTK_LABEL(m_label))) : std::wstring();
}

unsigned long CGtkToolTip::NativeWindowId() const {
    if (!IsShown())
        return 0;
    GdkWindow* gw = gtk_widget_get_window(m_window.get());
    // Non-X11 backends report 0 even while the tip is shown.
    return gw && GDK_IS_X11_WINDOW(gw) ? GDK_WINDOW_XID(gw) : 0;
}

} // namespace DuiLib::gtk
