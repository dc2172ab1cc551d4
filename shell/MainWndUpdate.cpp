// Brisling's settings and version windows, the update check and the
// updater's launch.
#include "shell/K317MainWnd.h"
#include "shell/MainWindowPopups.h"

using namespace DuiLib;
using namespace brisling;

void CK317MainWnd::OpenSettings() {
    OpenSettingsWindow(m_hWnd, m_pm,
                       {&m_SelDevice, &m_OldDevice, &m_PresentDevs, &m_AbsentDevs, &m_FindDev.m_QorDeive},
                       m_bUpdateAvailable);
}

void CK317MainWnd::OpenVersionWindow() {
    ::OpenVersionWindow(m_hWnd);
}

void CK317MainWnd::OnCheckUpdate(WPARAM wParam) {
    if (wParam == 1) {
        StartAutoUpdate();
        return;
    }
    StartUpdateCheck(m_UpdateTask, m_hWnd);
}

void CK317MainWnd::OnUpdateChecked(bool updateAvailable) {
    m_bUpdateAvailable = updateAvailable;
    if (updateAvailable)
        StartAutoUpdate();
}

void CK317MainWnd::StartAutoUpdate() {
    ::StartAutoUpdate(m_hWnd);
}
