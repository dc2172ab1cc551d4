// Brisling's steps of the way back from the tray and of the orderly end.
#include "core/Log.h"
#include "platform/win/Hotkey.h"
#include "platform/win/RawMouse.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "shell/K317MainWnd.h"
#include "uikit/ExitWait.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

void CK317MainWnd::BeforeRestore() {
    ResetSummaryUiDev();
}

void CK317MainWnd::AfterTrayRestore() {
    win::SetWindowPos(m_hWnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    if (CMsgWnd* box = NoDeviceBox())
        win::SetWindowPos(box->GetHWND(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
}

LRESULT CK317MainWnd::OnActivateRequest(UINT, WPARAM, LPARAM, bool& bHandled) {
    RestoreWindow();
    win::SetWindowPos(m_hWnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    win::SetForegroundWindow(m_hWnd);
    bHandled = true;
    return 0;
}

bool CK317MainWnd::IsApplying() {
    return m_pMousePage->IsApplying();
}

void CK317MainWnd::CloseOwnWindows() {
    CloseNoDeviceBox();
}

void CK317MainWnd::StopOwnServices() {
    if (m_hWnd) {
        win::UnregisterRawMouseInput(m_hWnd);
        win::UnregisterHotKey(m_hWnd, kHotkeyId);
        win::KillTimer(m_hWnd, kExitWaitTimer);
    }
    // A playback ends and releases what it holds, on the device too, while
    // the write handle is still open.
    if (m_MacroPlayer)
        m_MacroPlayer->Stop();
}

void CK317MainWnd::AfterShutdown() {
    LogInfo("Brisling ends");
    Log::instance().flush();
}
