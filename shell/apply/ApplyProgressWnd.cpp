/*
 * Shows the progress of an apply run on a background worker and closes when it ends. The worker
 * reports through OnApplyProgress and OnApplyFinished, which only post messages to the window;
 * HandleCustomMessage then updates the bar, and on the worker's WM_CLOSE reports a failure before
 * closing. The Wrenfold edition starts the run in InitWindow, while others wait for
 * WM_APPLY_START.
 */
#include "shell/apply/ApplyProgressWnd.h"

#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/MessageQueue.h"
#include "shell/uikit/MsgWnd.h"

namespace {
// Close passes this as WM_CLOSE's wParam, so the window's own close is let through, unlike the
// worker's close with wParam 0.
constexpr win::UINT kCloseResult = 8;
}

CapplyProgressWnd::CapplyProgressWnd() = default;

// The worker is joined before the members it uses go away.
CapplyProgressWnd::~CapplyProgressWnd() {
    m_Worker.Join();
}

void CapplyProgressWnd::OnFinalMessage(win::HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // The window deletes itself, and the destructor joins the worker.
    delete this;
}

void CapplyProgressWnd::InitWindow() {
    // Kept so the worker's callbacks can post to the window.
    m_hSelf = GetHWND();
    SetProgress(0);
    if (IsWrenfold())
        StartApply();
}

void CapplyProgressWnd::StartApply() {
    ApplyJob job;
    // Without m_MakeJob a default job runs; the sink is set in either case so the worker reports
    // here.
    if (m_MakeJob)
        job = m_MakeJob(this);
    job.sink = this;
    m_Worker.Start(std::move(job));
}

void CapplyProgressWnd::Notify(DuiLib::TNotifyUI&) {}

void CapplyProgressWnd::SetProgress(int percent) {
    if (auto* bar = static_cast<DuiLib::CProgressUI*>(m_pm.FindControl(L"apply_progress")))
        bar->SetValue(percent);
}

win::LRESULT CapplyProgressWnd::HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM,
                                                    bool& bHandled) {
    if (uMsg == WM_APPLY_PROGRESS) {
        SetProgress(static_cast<int>(wParam));
    } else if (uMsg == WM_APPLY_START && !IsWrenfold()) {
        StartApply();
    } else if (uMsg == win::WM_CLOSE && wParam != kCloseResult) {
        // The worker's close: tell a failure first, then close with result 8.
        bHandled = true;
        // A repeated worker close does nothing.
        if (m_Closing)
            return 0;
        m_Closing = true;
        const auto result = static_cast<ApplyResult>(m_Result.load());
        if (!Succeeded(result)) {
            SetProgress(0);
            // TooLarge closes without any notice.
            if (result != ApplyResult::TooLarge) {
                if (m_OnFailed)
                    m_OnFailed(result);
                else
                    ShowApplyError();
            }
        }
        Close(kCloseResult);
    }
    return 0;
}

void CapplyProgressWnd::ShowApplyError() {
    // Style 0: the notice box; its cancel caption stays the skin's.
    ShowMsgBox(GetHWND(), m_strError, m_strApplyErr, 0, m_strMessageOK, DuiLib::CDuiString());
}

void CapplyProgressWnd::OnApplyProgress(int percent) {
    win::PostMessage(m_hSelf, WM_APPLY_PROGRESS, static_cast<win::WPARAM>(percent), 0);
}

void CapplyProgressWnd::OnApplyFinished(ApplyResult result) {
    // Only the first finish counts; later reports are dropped.
    if (m_Finished.exchange(true))
        return;
    m_Result = static_cast<int>(result);
    if (!Succeeded(result))
        win::PostMessage(m_hSelf, WM_APPLY_PROGRESS, 0, 0);
    win::PostMessage(m_hSelf, win::WM_CLOSE, 0, 0);
}
