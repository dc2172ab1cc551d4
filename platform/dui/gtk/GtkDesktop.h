// Desktop services under GTK: those of the X server (cursor, work area),
// the double-click time of GTK's settings, open and save dialogs (filters,
// default extension, overwrite prompt) and the plain message box. The
// dialogs are modal to their owner and run a nested loop in which every
// window's messages keep flowing.
#pragma once

#include "platform/win/x11/X11Desktop.h"

#include <gtk/gtk.h>

namespace DuiLib::gtk {

class CGtkHost;

class CGtkDesktop : public win::x11::X11Desktop {
public:
    CGtkDesktop(CGtkHost& host, std::shared_ptr<win::x11::X11Display> display);
    // The X server's pointer and work area are in device pixels; ours (and
    // GTK's window positions) are the display's logical pixels.
    win::POINT GetCursorPos() override;
    win::RECT GetWorkArea() override;
    int GetScalePercent() override;
    win::UINT GetDoubleClickTime() override;
    std::optional<std::wstring> FileDialog(const win::FileDialogRequest& request) override;
    int MessageBox(win::HWND owner, const std::wstring& text, const std::wstring& caption,
                   win::UINT type) override;
    void SetWindowCursor(win::HWND hwnd, int cursor) override;
    void ShowToolTip(win::HWND owner, win::POINT screenPt, const std::wstring& text) override;
    void HideToolTip(win::HWND owner) override;

private:
    int ScaleFactor() const;
    GtkWindow* OwnerWindow(win::HWND owner) const;
    // Shows the dialog and waits (nested loop) for its answer.
    int Run(GtkDialog* dialog);

    CGtkHost& m_host;
};

// The name with the default extension added when it has none (the save
// dialog's rule); extension without the dot.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

} // namespace DuiLib::gtk
