// A tray icon: the status icon of the desktop's notification area with its
// tip. A right click reports WM_RBUTTONUP and a left double click
// WM_LBUTTONDBLCLK to the owner through the icon's callback message
// (wParam the icon id, lParam the mouse message). Loading the icon and
// docking it cost more than a start-up frame: the status icon is made once
// the main loop is idle, after the windows shown with it have drawn.
#pragma once

#include "platform/dui/gtk/GtkPtr.h"
#include "platform/dui/host/UIHost.h"

namespace DuiLib::gtk {

class CGtkTrayIcon {
public:
    explicit CGtkTrayIcon(const TrayIconState& state);
    ~CGtkTrayIcon();
    CGtkTrayIcon(const CGtkTrayIcon&) = delete;
    CGtkTrayIcon& operator=(const CGtkTrayIcon&) = delete;

    void Update(const TrayIconState& state);
    const TrayIconState& state() const { return m_state; }
    // What a click of the desktop reports (also used by tests).
    bool Report(UINT mouseMessage) const;
    // Whether a notification area shows the icon.
    bool Embedded() const;
    // Whether the status icon has been made (the main loop was idle).
    bool Made() const { return m_icon != nullptr; }

private:
    static gboolean Press(GObject*, GdkEventButton* event, gpointer self);
    static void PopupMenu(GObject*, guint button, guint time, gpointer self);
    static gboolean ShowWhenIdle(gpointer self);
    void Show();

    TrayIconState m_state;
    ObjectPtr<GObject> m_icon; // null until the idle source has run
    guint m_idle = 0;
};

// Whether a system-tray manager (the notification area status icons embed
// in) owns the tray selection of the default display's screen.
bool SystemTrayPresent();

} // namespace DuiLib::gtk
