// The small modal window that shows an Apply's progress. Brisling's page
// creates it over the main window and posts WM_APPLY_START; the window then
// has the apply made (on the UI thread) and runs it on the apply worker,
// shows the percentages the worker reports and closes when the worker is
// done. A failed apply leaves the bar at 0 and shows the error message box
// over the window before it closes. Wrenfold's window starts its worker as
// soon as it is initialised.
#pragma once

#include <atomic>
#include <functional>

#include "device/ApplyThread.h"
#include "platform/dui/window/WindowImplBase.h"

class CapplyProgressWnd : public DuiLib::WindowImplBase, public ApplyProgressSink {
public:
    CapplyProgressWnd();
    ~CapplyProgressWnd() override;

    win::HWND m_hSelf = nullptr; // kept at InitWindow
    // Set by the creator before the window runs: makes the apply (a copy of
    // the page's model and the device entry, Brisling's mouse page for
    // instance with MakeMouseApplyJob) on the UI thread when it starts,
    // with this window as the sink.
    std::function<ApplyJob(ApplyProgressSink* sink)> m_MakeJob;
    // Texts of the error box, which the creator takes from the language
    // file: the title ("Error"), the message and the confirm caption
    // ("MessageOK").
    DuiLib::CDuiString m_strError{L"Error"};
    DuiLib::CDuiString m_strApplyErr{L"The settings could not be written to the device."};
    DuiLib::CDuiString m_strMessageOK{L"OK"};
    // Runs on the UI thread when the apply failed, before the window closes;
    // when empty, the error message box (ShowApplyError) shows. Neither
    // runs for data that does not fit: the main window warns about that
    // itself.
    std::function<void(ApplyResult)> m_OnFailed;

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"popApplyProgress"; }
    void OnFinalMessage(win::HWND hWnd) override;
    void InitWindow() override;
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"popApplyProgress.xml"); }
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam,
                                     bool& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // From the worker thread: both only post to the window.
    void OnApplyProgress(int percent) override;
    void OnApplyFinished(ApplyResult result) override;

private:
    void SetProgress(int percent);
    // Has the job made and hands it to the worker.
    void StartApply();
    // The modal error box over this window, with the texts above.
    void ShowApplyError();

    std::atomic<int> m_Result{static_cast<int>(ApplyResult::Written)};
    std::atomic<bool> m_Finished{false}; // the first outcome counts
    bool m_Closing = false;              // UI thread: the close has started
    ApplyWorker m_Worker;
};
