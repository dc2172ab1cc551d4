// The main window's way back from the tray and its one orderly end.
#include "core/Log.h"
#include "device/DeviceNotifications.h"
#include "platform/win/Hotkey.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/RawMouse.h"
#include "platform/win/Timers.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWndMenus.h"
#include "uikit/ExitWait.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

void CK317MainWnd::RestoreWindow() {
    m_bHidden = 0;
    ResetSummaryUiDev();
    SendMessage(win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    win::InvalidateRect(m_hWnd, nullptr, true);
}

void CK317MainWnd::OnActivateRequest() {
    RestoreWindow();
    win::SetWindowPos(m_hWnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    win::SetForegroundWindow(m_hWnd);
}

void CK317MainWnd::RequestExit() {
    // The Apply and every box or popup end first (the Apply writes the
    // device to its end), then the program.
    if (ExitMustWait(m_hWnd, m_pMousePage->IsApplying())) {
        m_bExitPending = true;
        return;
    }
    m_bExitPending = false;
    win::DestroyWindow(m_hWnd);
}

LRESULT CK317MainWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    Shutdown();
    win::PostQuitMessage(0);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CK317MainWnd::Shutdown() {
    if (m_bShutDown.exchange(true))
        return;
    CloseNoDeviceBox();
    CloseShellPopups(m_pTrayMenu, m_PopPush, m_Tray);
    RemoveInstalledFonts();
    if (DeviceNotificationWindow() == m_hWnd)
        UnregisterDeviceNotifications();
    if (m_hWnd) {
        win::UnregisterRawMouseInput(m_hWnd);
        win::UnregisterHotKey(m_hWnd, kHotkeyId);
        win::KillTimer(m_hWnd, kExitWaitTimer);
    }
    // A playback ends and releases what it holds, on the device too, while
    // the write handle is still open.
    if (m_MacroPlayer)
        m_MacroPlayer->Stop();
    // Closing every device handle wakes the readers; then all threads join.
    g_hDevWr = hid::kInvalidHandle;
    m_FindDev.CloseAll();
    m_EventThreads->StopAll([] { win::ProcessPendingSends(); });
    m_Updates.Stop();
    LogInfo("Brisling ends");
    Log::instance().flush();
}
