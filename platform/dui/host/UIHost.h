// The host behind the library: it makes the native counterpart of each of
// our windows (show, hide, move, invalidate), keeps the clipboard and the tray
// icon, and renders windows to PNG. The GTK host serves a display; the
// headless host serves tests and machines without one. Desktop services
// (cursor, work area, file dialogs, message box) are installed by the host
// through win::SetDesktopServices; the message-loop pump through
// win::SetThreadNativeWaitHooks.
#pragma once

#include "platform/dui/core/UIDefs.h"
#include "platform/win/Window.h"

#include <functional>
#include <memory>
#include <string>

namespace DuiLib {

// What a tray icon shows; the host reports clicks by posting the callback
// message to the owner window (wParam the icon id, lParam the mouse message).
struct TrayIconState {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    int iconResource = 0;
    std::wstring iconFile;
    std::wstring tip;
};

class IUIHost {
public:
    virtual ~IUIHost() = default;
    virtual const char* GetName() const = 0;
    // The native counterpart of one window; the library attaches it as the
    // window's sink and destroys it with the window.
    virtual std::unique_ptr<win::WindowSink> CreateNativeWindow(HWND hwnd, CPaintManagerUI* manager) = 0;
    virtual std::wstring GetClipboardText() = 0;
    virtual void SetClipboardText(const std::wstring& text) = 0;
    // Adds or updates a tray icon (by owner and id); RemoveTrayIcon deletes it.
    virtual void SetTrayIcon(const TrayIconState& state) = 0;
    virtual void RemoveTrayIcon(HWND owner, UINT id) = 0;
    // Whether the desktop has a notification area that shows tray icons;
    // without one an icon is seen nowhere.
    virtual bool TrayAvailable() = 0;
    // Whether the host draws the windows on a screen by itself (a display
    // host); a host that does not draws them only when asked to render.
    virtual bool DrawsOnScreen() const { return false; }
    // Renders the window's control tree into a PNG file.
    virtual bool RenderWindowToPng(HWND hwnd, const std::string& path);
};

// The host in use. Chosen at first use: a display host when one has been
// registered, DISPLAY is set and DUI_HOST is not "headless"; the fallback
// host (the headless one, which registers itself) otherwise.
IUIHost& UIHost();
void SetUIHost(std::shared_ptr<IUIHost> host);
using HostFactory = std::function<std::shared_ptr<IUIHost>()>;
void RegisterDisplayHostFactory(HostFactory factory);
using FallbackHostFactory = std::shared_ptr<IUIHost> (*)();
void RegisterFallbackHostFactory(FallbackHostFactory factory);

// The paint manager of a window (null when the window has none).
CPaintManagerUI* FindPaintManager(HWND hwnd);

} // namespace DuiLib
