/*
 * Keeps one notification-area icon's settings and sends them to the UI host as a whole
 * TrayIconState whenever one of them changes. Publish sends nothing until CreateTrayIcon has
 * enabled the icon, or while it is hidden. DeleteTrayIcon and SetHideIcon remove the icon from the
 * host by owner window and id.
 */
#include "platform/dui/tray/TrayIcon.h"

#include "platform/dui/host/UIHost.h"

#include <atomic>

namespace DuiLib {
namespace {
// Ids start at 1 and each constructed icon takes the next one, so two icons get different ids. The
// counter is atomic so that construction on several threads cannot hand out the same id twice.
std::atomic<UINT> g_nextId{1};
}

CTrayIcon::CTrayIcon() : m_uId(g_nextId++) {}

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

void CTrayIcon::Publish() {
    // A setter called while the icon is disabled or hidden only stores its value. That value
    // reaches the host at the next Publish after CreateTrayIcon or SetShowIcon.
    if (!m_bEnabled || !m_bVisible)
        return;
    TrayIconState state;
    state.owner = m_hWnd;
    state.id = m_uId;
    state.callbackMessage = m_uMessage;
    state.iconResource = static_cast<int>(m_uIcon);
    state.iconFile = m_sIconFile.str();
    state.tip = m_sToolTip.str();
    UIHost().SetTrayIcon(state);
}

bool CTrayIcon::Available() {
    return UIHost().TrayAvailable();
}

void CTrayIcon::CreateTrayIcon(HWND hWnd, UINT uIconIDResource, LPCTSTR lpszToolTipText,
                               UINT uCallbackMessage) {
    if (!hWnd)
        return;
    // Creating the icon again first removes the registration under the old owner, so the host
    // never keeps a stale entry for this id.
    if (m_bEnabled)
        DeleteTrayIcon();
    m_hWnd = hWnd;
    m_uIcon = uIconIDResource;
    m_uMessage = uCallbackMessage;
    m_sToolTip = lpszToolTipText ? lpszToolTipText : L"";
    m_bEnabled = true;
    m_bVisible = true;
    Publish();
}

void CTrayIcon::DeleteTrayIcon() {
    if (!m_bEnabled)
        return;
    UIHost().RemoveTrayIcon(m_hWnd, m_uId);
    m_bEnabled = false;
    m_bVisible = false;
}

bool CTrayIcon::SetTooltipText(LPCTSTR text) {
    m_sToolTip = text ? text : L"";
    Publish();
    // The return value reports whether the icon is enabled, not whether the host showed anything;
    // a hidden icon still returns true.
    return m_bEnabled;
}

bool CTrayIcon::SetIcon(UINT uIconIDResource) {
    m_uIcon = uIconIDResource;
    Publish();
    return m_bEnabled;
}

bool CTrayIcon::SetIcon(LPCTSTR iconFile) {
    m_sIconFile = iconFile ? iconFile : L"";
    Publish();
    return m_bEnabled;
}

void CTrayIcon::SetShowIcon() {
    if (!m_bEnabled)
        return;
    m_bVisible = true;
    Publish();
}

void CTrayIcon::SetHideIcon() {
    // Hiding leaves m_bEnabled set, so SetShowIcon can publish the stored settings again.
    if (!m_bEnabled || !m_bVisible)
        return;
    UIHost().RemoveTrayIcon(m_hWnd, m_uId);
    m_bVisible = false;
}

} // namespace DuiLib
