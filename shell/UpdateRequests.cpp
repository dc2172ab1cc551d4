#include "shell/UpdateRequests.h"

#include "shell/MainWindowPopups.h"

using namespace DuiLib;

bool UpdateRequests::OnCheckUpdate(HWND window, WPARAM wParam) {
    if (wParam == 1)
        return StartAutoUpdate(window);
    m_bUpdaterWanted = true;
    // A check already under way answers this request too.
    Check(window);
    return false;
}

void UpdateRequests::Check(HWND window) {
    StartUpdateCheck(m_Task, window);
}

void UpdateRequests::Answered(HWND window, bool newer) {
    if (!m_bUpdaterWanted)
        return;
    m_bUpdaterWanted = false;
    // Nobody pressed a button for this one: an updater that is not there
    // is only logged.
    if (newer)
        StartAutoUpdate(window, false);
}
