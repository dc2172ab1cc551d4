// The small modal window that shows an Apply's progress. Brisling's page
// creates it over the main window and posts WM_APPLY_START; the window then
// has the apply made (on the UI thread) and runs it on the apply worker,
// shows the percentages the worker reports and closes when the worker is
// done. A failed apply leaves the bar at 0; its creator tells the user once
// the window has closed (RunApplyWindow). Wrenfold's window starts its
// worker as soon as it is initialised.
//
// The worker reaches the window only by posting to its handle (progress,
// then WM_APPLY_DONE with the outcome). A close request from the window
// manager while the worker runs is ignored: the window closes when the
// worker has reported its outcome, and its end joins the worker (which then
// only unwinds), so the UI thread never waits on a worker that is still
// writing. While the window exists the shared-lighting
// synchronisation is paused, so no live frame lands inside the transfer
// (unless the window shows the shared lighting's own write: m_StartWork).
#pragma once

#include <functional>
#include <optional>

#include "device/ApplyThread.h"
#include "platform/dui/window/WindowImplBase.h"
#include "uikit/SharedLightingTimer.h"

class CapplyProgressWnd : public DuiLib::WindowImplBase {
public:
    CapplyProgressWnd();
    ~CapplyProgressWnd() override;

    win::HWND m_hSelf = nullptr; // kept at InitWindow
    // Set by the creator before the window runs: makes the apply (a copy of
    // the page's model and the device entry, Brisling's mouse page for
    // instance with MakeMouseApplyJob) on the UI thread when it starts. The
    // sink given is the one the job reports to.
    std::function<ApplyJob(ApplyProgressSink* sink)> m_MakeJob;
    // Instead of m_MakeJob: starts work on a thread its owner keeps (the
    // shared lighting's worker), which reports to the sink given and is
    // done once it has reported its outcome; it must return at once. The
    // window then pauses no shared-lighting synchronisation: the work is one.
    std::function<void(ApplyProgressSink* sink)> m_StartWork;
    // Runs on the UI thread when the apply failed, before the window closes;
    // not for data that does not fit: the main window warns about that
    // itself.
    std::function<void(ApplyResult)> m_OnFailed;
    // When set, receives the outcome as the apply ends (the window deletes
    // itself when it closes).
    ApplyResult* m_pOutcome = nullptr;

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"popApplyProgress"; }
    void OnFinalMessage(win::HWND hWnd) override;
    void InitWindow() override;
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"popApplyProgress.xml"); }
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam,
                                     bool& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    // What the worker reports to: it only posts to the window's handle, so
    // it touches nothing of the window object.
    class Poster : public ApplyProgressSink {
    public:
        win::HWND window = nullptr;
        void OnApplyProgress(int percent) override;
        void OnApplyFinished(ApplyResult result) override;
    };

    void SetProgress(int percent);
    // Has the job made and hands it to the worker.
    void StartApply();
    // The worker has reported: tell a failure, close with result 8 (the
    // window's end joins the worker).
    void FinishApply(ApplyResult result);

    Poster m_Poster;
    bool m_Running = false;                            // UI thread: a worker was started and has not reported
    bool m_Finished = false;                           // UI thread: the first outcome counts
    ApplyResult m_Result = ApplyResult::DeviceRefused; // a failure until the worker says otherwise
    ApplyWorker m_Worker;
    // No shared-lighting synchronisation while the window exists (from its
    // start on), unless it shows one.
    std::optional<SharedLightingPause> m_SyncPause;
};
