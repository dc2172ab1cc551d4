// The GTK 3 host: one top-level GTK window per window of ours, painted with
// the library's Cairo rendering, with mouse, wheel and keyboard input turned
// into window messages (keys through key capture first, text through an
// input-method context), the clipboard, the tray icon, file dialogs and the
// message box, and the X11 services of platform/win. The message loop of
// the thread that creates the host waits in the GLib main context.
#pragma once

#include "platform/dui/gtk/GtkInputTranslate.h"
#include "platform/dui/gtk/GtkToolTip.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/x11/X11Services.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace DuiLib::gtk {

class CGtkWindow;
class CGtkTrayIcon;
class CGtkDesktop;
class CGtkInspector;

class CGtkHost : public IUIHost {
public:
    // Null when GTK cannot open the display. Call on the UI thread.
    static std::shared_ptr<CGtkHost> Create();
    ~CGtkHost() override;

    const char* GetName() const override { return "gtk"; }
    std::unique_ptr<win::WindowSink> CreateNativeWindow(HWND hwnd, CPaintManagerUI* manager) override;
    std::wstring GetClipboardText() override;
    void SetClipboardText(const std::wstring& text) override;
    void SetTrayIcon(const TrayIconState& state) override;
    void RemoveTrayIcon(HWND owner, UINT id) override;
    // A system-tray manager owns the display's tray selection, or a status
    // icon of ours is embedded in one.
    bool TrayAvailable() override;
    bool DrawsOnScreen() const override { return true; }

    // What the desktop reports for a click on a tray icon (tests use it as
    // the user's click); false when there is no such icon.
    bool ReportTrayEvent(HWND owner, UINT id, UINT mouseMessage);

    win::x11::X11Services& services() { return *m_services; }
    win::UINT DoubleClickTime() const;
    // One for all windows, as the system has it: a press in another window
    // ends a pending double click.
    DoubleClickDetector& doubleClick() { return m_doubleClick; }
    // The GTK window of one of our windows (null when it has none).
    CGtkWindow* FindWindow(HWND hwnd) const;
    // Every window of ours that has a GTK window.
    std::vector<HWND> WindowHandles() const;
    // The X11 window id of one of our windows (0 when not realised).
    unsigned long NativeWindowId(HWND hwnd) const;
    // The tooltip every window shows (one at a time, as the system has it).
    CGtkToolTip& ToolTip() { return m_toolTip; }
    // A window was invalidated (its client coordinates; null: all of it):
    // the windows that paint it beneath them paint that part again.
    void OwnerInvalidated(HWND owner, const RECT* rect);

private:
    friend class CGtkWindow;
    CGtkHost();
    void AddWindow(HWND hwnd, CGtkWindow* window);
    void RemoveWindow(HWND hwnd);
    // How many windows paint their owner beneath them (CGtkWindow keeps it).
    void CountDrawnOver(int change) { m_drawnOverCount += change; }

    std::unique_ptr<win::x11::X11Services> m_services;
    std::shared_ptr<CGtkDesktop> m_desktop;
    mutable std::mutex m_mutex;
    std::map<HWND, CGtkWindow*> m_windows;
    std::map<std::pair<HWND, UINT>, std::unique_ptr<CGtkTrayIcon>> m_tray;
    unsigned long m_keymapHandler = 0;
    DoubleClickDetector m_doubleClick;
    int m_drawnOverCount = 0; // UI thread
    CGtkToolTip m_toolTip;
    std::unique_ptr<CGtkInspector> m_inspector; // with DUI_INSPECT_SOCKET only
};

// Lets UIHost() choose the GTK host when a display is present (and DUI_HOST
// does not ask for "headless"). Programs call it once at start.
void RegisterGtkHost();

} // namespace DuiLib::gtk
