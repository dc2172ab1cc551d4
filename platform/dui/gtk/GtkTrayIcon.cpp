/*
 * Wraps a GTK status icon for one tray icon and turns its clicks into posted messages. The
 * constructor only stores the state and queues a low-priority idle callback. When that callback
 * runs, Show creates the icon, connects its handlers and applies the stored state. Update always
 * stores the state but changes GTK only once the icon exists, so earlier updates reach the icon
 * through Show. SystemTrayPresent checks the X11 tray selection on its own.
 */
#include "platform/dui/gtk/GtkTrayIcon.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"

#include <string>

// X11 last: its macros would spoil the names above.
#include <gdk/gdkx.h>

namespace DuiLib::gtk {

// GtkStatusIcon is the notification-area icon GTK 3 offers; it is marked
// deprecated in favour of application indicators, which GTK itself lacks.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

CGtkTrayIcon::CGtkTrayIcon(const TrayIconState& state) : m_state(state) {
    // The source holds this as a raw pointer, so the destructor has to remove it if it has not yet
    // run.
    m_idle = g_idle_add_full(G_PRIORITY_LOW, ShowWhenIdle, this, nullptr);
}

CGtkTrayIcon::~CGtkTrayIcon() {
    // Removes a pending idle source so it never calls back into a destroyed object.
    if (m_idle != 0)
        g_source_remove(m_idle);
    if (!m_icon)
        return;
    // The handlers hold this, so they are cut before the icon is hidden and released.
    g_signal_handlers_disconnect_by_data(m_icon.get(), this);
    gtk_status_icon_set_visible(GTK_STATUS_ICON(m_icon.get()), FALSE);
}

gboolean CGtkTrayIcon::ShowWhenIdle(gpointer self) {
    auto* me = static_cast<CGtkTrayIcon*>(self);
    // Zeroed first: once the source has run, the destructor must not remove it again.
    me->m_idle = 0;
    me->Show();
    return G_SOURCE_REMOVE;
}

void CGtkTrayIcon::Show() {
    m_icon.reset(G_OBJECT(gtk_status_icon_new()));
    g_signal_connect(m_icon.get(), "button-press-event", G_CALLBACK(Press), this);
    g_signal_connect(m_icon.get(), "popup-menu", G_CALLBACK(PopupMenu), this);
    Update(m_state);
}

void CGtkTrayIcon::Update(const TrayIconState& state) {
    m_state = state;
    if (!m_icon)
        return; // the idle source shows the latest state
    GtkStatusIcon* icon = GTK_STATUS_ICON(m_icon.get());
    const std::string file = win::WideToUtf8(state.iconFile);
    // An empty path, or one that is not a regular file, falls back to a theme icon name.
    if (!file.empty() && g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR))
        gtk_status_icon_set_from_file(icon, file.c_str());
    else
        gtk_status_icon_set_from_icon_name(icon, "input-mouse");
    gtk_status_icon_set_tooltip_text(icon, win::WideToUtf8(state.tip).c_str());
    gtk_status_icon_set_visible(icon, TRUE);
}

bool CGtkTrayIcon::Embedded() const {
    return m_icon && gtk_status_icon_is_embedded(GTK_STATUS_ICON(m_icon.get())) != FALSE;
}

bool CGtkTrayIcon::Report(UINT mouseMessage) const {
    // Returns whether the post succeeded; wParam carries the icon id and lParam the mouse message.
    return win::PostMessage(m_state.owner, m_state.callbackMessage, m_state.id,
                            static_cast<LPARAM>(mouseMessage));
}

gboolean CGtkTrayIcon::Press(GObject*, GdkEventButton* event, gpointer self) {
    auto* me = static_cast<CGtkTrayIcon*>(self);
    // Only a double press of button 1 is reported; single presses and other buttons are ignored
    // here.
    if (event->type == GDK_2BUTTON_PRESS && event->button == 1)
        me->Report(win::WM_LBUTTONDBLCLK);
    return FALSE;
}

void CGtkTrayIcon::PopupMenu(GObject*, guint, guint, gpointer self) {
    static_cast<CGtkTrayIcon*>(self)->Report(win::WM_RBUTTONUP);
}

G_GNUC_END_IGNORE_DEPRECATIONS

bool SystemTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    // Without an X11 display there is no tray selection to look up, so the answer is false.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    // The selection is named per screen; screen 0 gives _NET_SYSTEM_TRAY_S0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    // An owner of 0 (None) means no tray manager holds the selection.
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != 0;
}

} // namespace DuiLib::gtk
