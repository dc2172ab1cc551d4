// CTrayIcon: the program's icon in the notification area, kept by the UI
// host (the headless host records it). Mouse events on it arrive at the
// owner window as the callback message: wParam the icon id, lParam the mouse
// message (WM_RBUTTONUP, WM_LBUTTONDBLCLK, ...).
#pragma once

#include "platform/dui/core/UIDefs.h"

namespace DuiLib {

constexpr UINT UIMSG_TRAYICON = win::WM_USER + 1;

class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void CreateTrayIcon(HWND hWnd, UINT uIconIDResource, LPCTSTR lpszToolTipText = nullptr,
                        UINT uCallbackMessage = UIMSG_TRAYICON);
    void DeleteTrayIcon();
    bool SetTooltipText(LPCTSTR text);
    CDuiString GetTooltipText() const { return m_sToolTip; }
    bool SetIcon(UINT uIconIDResource);
    bool SetIcon(LPCTSTR iconFile);
    bool Enabled() const { return m_bEnabled; }
    bool IsVisible() const { return m_bVisible; }
    void SetShowIcon();
    void SetHideIcon();
    HWND GetHWND() const { return m_hWnd; }
    // Whether the desktop has a notification area that shows tray icons: a
    // window hidden "to the tray" without one cannot be reached again.
    static bool Available();
    UINT GetMessage() const { return m_uMessage; }

private:
    void Publish();

    bool m_bEnabled = false;
    bool m_bVisible = false;
    HWND m_hWnd = nullptr;
    UINT m_uMessage = UIMSG_TRAYICON;
    UINT m_uId = 0;
    UINT m_uIcon = 0;
    CDuiString m_sIconFile;
    CDuiString m_sToolTip;
};

} // namespace DuiLib
