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

bool CK317MainWnd::OnCheckUpdate(WPARAM wParam) {
    return m_Updates.OnCheckUpdate(m_hWnd, wParam);
}

void CK317MainWnd::OnUpdateChecked(bool updateAvailable) {
    m_bUpdateAvailable = updateAvailable;
    m_Updates.Answered(m_hWnd, updateAvailable);
}

bool CK317MainWnd::StartAutoUpdate() {
    return ::StartAutoUpdate(m_hWnd);
}
