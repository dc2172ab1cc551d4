#include "shell/UpdateRequests.h"

#include "shell/MainWindowPopups.h"

using namespace DuiLib;

bool UpdateRequests::OnCheckUpdate(HWND window, WPARAM wParam) {
    if (wParam == 1)
        return StartAutoUpdate(window);
    m_bUpdaterWanted = true;
    Check(window);
    return false;
}

void UpdateRequests::Check(HWND window) {
    if (m_bAnswerDue)
        return; // the check under way answers this request too
    // The last check has answered: its thread is at its end.
    m_Task.Stop();
    m_bAnswerDue = StartUpdateCheck(m_Task, window);
}

void UpdateRequests::Answered(HWND window, bool newer) {
    m_bAnswerDue = false;
    if (!m_bUpdaterWanted)
        return;
    m_bUpdaterWanted = false;
    // Nobody pressed a button for this one: an updater that is not there
    // is only logged.
    if (newer)
        StartAutoUpdate(window, false);
}
