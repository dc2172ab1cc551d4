// The update requests of a main window (WM_CHECK_UPDATE): wParam 1 starts
// the updater at once; any other wParam asks the server first and starts
// the updater only when it names a newer version. The server is asked off
// the UI thread; the answer comes back to the window as WM_UPDATE_CHECKED,
// which the window hands to Answered. A check that only tells (Wrenfold's
// red point) starts no updater. UI thread only.
#pragma once

#include "platform/dui/UIlib.h"
#include "platform/net/BackgroundTask.h"

class UpdateRequests {
public:
    // WM_CHECK_UPDATE; true when the updater runs (only wParam 1 knows at once).
    bool OnCheckUpdate(DuiLib::HWND window, DuiLib::WPARAM wParam);
    // A check whose answer starts no updater of its own.
    void Check(DuiLib::HWND window);
    // WM_UPDATE_CHECKED: starts the updater when a request asked for it and
    // the server named a newer version.
    void Answered(DuiLib::HWND window, bool newer);
    bool Checking() const { return m_Task.Running(); }
    // Cancels a running check and joins its thread.
    void Stop() { m_Task.Stop(); }

private:
    net::BackgroundTask m_Task;
    // A request waits for the next answer to start the updater.
    bool m_bUpdaterWanted = false;
    // A check was started whose answer has not come yet.
    bool m_bAnswerDue = false;
};
