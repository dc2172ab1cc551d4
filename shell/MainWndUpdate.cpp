// Brisling's settings and version windows and the updater's launch.
#include "shell/K317MainWnd.h"
#include "shell/MainWindowPopups.h"

using namespace DuiLib;

void CK317MainWnd::OpenSettings() {
    OpenSettingsWindow(m_hWnd, m_pm,
                       {&m_SelDevice, &m_OldDevice, &m_PresentDevs, &m_AbsentDevs, &m_FindDev.m_QorDeive},
                       m_bUpdateAvailable);
}

void CK317MainWnd::OpenVersionWindow() {
    ::OpenVersionWindow(m_hWnd);
}

bool CK317MainWnd::StartAutoUpdate() {
    return ::StartAutoUpdate(m_hWnd);
}
