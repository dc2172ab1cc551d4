// Both main windows: the request to end and the one orderly end.
#include "core/KeptAsideFiles.h"
#include "device/DeviceNotifications.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "shell/MainWindowBase.h"
#include "shell/MainWndMenus.h"
#include "uikit/ExitWait.h"

using namespace DuiLib;

void MainWindowBase::RequestExit() {
    m_bExitRequested = true;
    // Every box, popup and Apply below this call ends first (an Apply
    // writes the device to its end); the exit-wait timer tries again.
    if (m_hWnd && ExitMustWait(m_hWnd, IsApplying()))
        return;
    if (m_hWnd && win::IsWindow(m_hWnd))
        win::DestroyWindow(m_hWnd);
}

LRESULT MainWindowBase::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    Shutdown();
    win::PostQuitMessage(0);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void MainWindowBase::Shutdown() {
    if (m_bShutDown.exchange(true))
        return;
    keptaside::SetListener({});
    CloseOwnWindows();
    CloseShellPopups(m_pTrayMenu, m_PopPush, m_Tray);
    m_Fonts.RemoveAll(false);
    if (m_hWnd && DeviceNotificationWindow() == m_hWnd)
        UnregisterDeviceNotifications();
    StopOwnServices();
    // Closing every device handle wakes the readers; then all threads join.
    g_hDevWr = hid::kInvalidHandle;
    m_FindDev.CloseAll();
    m_EventThreads->StopAll([] { win::ProcessPendingSends(); });
    m_Updates.Stop();
    AfterShutdown();
}
