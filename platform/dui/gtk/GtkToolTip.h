// The tooltip of the GTK host: one small undecorated popup with a label,
// shown near a screen point for one of our windows and hidden again. It
// never takes the focus.
#pragma once

#include "platform/dui/gtk/GtkPtr.h"
#include "platform/win/WindowTypes.h"

#include <string>

namespace DuiLib::gtk {

class CGtkToolTip {
public:
    CGtkToolTip() = default;
    CGtkToolTip(const CGtkToolTip&) = delete;
    CGtkToolTip& operator=(const CGtkToolTip&) = delete;

    void Show(win::HWND owner, win::POINT screenPt, const std::wstring& text);
    // Hides the tooltip when it is the owner's (any owner's for null).
    void Hide(win::HWND owner);

    win::HWND Owner() const { return m_owner; }
    bool IsShown() const;
    std::wstring Text() const;
    // The X11 window id while shown (0 otherwise).
    unsigned long NativeWindowId() const;

private:
    WidgetPtr m_window;
    GtkWidget* m_label = nullptr; // owned by m_window
    win::HWND m_owner = nullptr;
};

} // namespace DuiLib::gtk
