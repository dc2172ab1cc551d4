#include "apply/ApplyProgressWnd.h"

#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/MessageQueue.h"

namespace {
constexpr win::UINT kCloseResult = 8;
}

CapplyProgressWnd::CapplyProgressWnd() = default;

// The worker has reported by now and only unwinds; a window destroyed
// while its worker still runs waits for it here too, before any member
// goes away.
CapplyProgressWnd::~CapplyProgressWnd() {
    m_Worker.Join();
}

void CapplyProgressWnd::OnFinalMessage(win::HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void CapplyProgressWnd::InitWindow() {
    m_hSelf = GetHWND();
    m_Poster.window = m_hSelf;
    if (!m_StartWork)
        m_SyncPause.emplace();
    SetProgress(0);
    if (IsWrenfold())
        StartApply();
}

void CapplyProgressWnd::StartApply() {
    if (m_Running || m_Finished)
        return;
    if (m_StartWork) {
        m_Running = true;
        m_StartWork(&m_Poster);
        return;
    }
    ApplyJob job = m_MakeJob ? m_MakeJob(&m_Poster) : ApplyJob(EditionProfile::Of(CurrentEdition()));
    job.sink = &m_Poster;
    m_Running = true;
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
    } else if (uMsg == WM_APPLY_DONE) {
        bHandled = true;
        FinishApply(static_cast<ApplyResult>(wParam));
    } else if (uMsg == win::WM_CLOSE && wParam != kCloseResult && m_Running) {
        // The window manager's close while the worker writes: the window
        // stays until the worker is done.
        bHandled = true;
    }
    return 0;
}

void CapplyProgressWnd::FinishApply(ApplyResult result) {
    if (m_Finished)
        return;
    m_Finished = true;
    m_Result = result;
    if (m_pOutcome)
        *m_pOutcome = result;
    // The worker posted this as its last act: all it has left is to unwind,
    // which the window's end waits for (the destructor joins it) once the
    // window has left the screen.
    m_Running = false;
    if (!Succeeded(m_Result)) {
        SetProgress(0);
        if (m_Result != ApplyResult::TooLarge && m_OnFailed)
            m_OnFailed(m_Result);
    }
    Close(kCloseResult);
}

void CapplyProgressWnd::Poster::OnApplyProgress(int percent) {
    win::PostMessage(window, WM_APPLY_PROGRESS, static_cast<win::WPARAM>(percent), 0);
}

void CapplyProgressWnd::Poster::OnApplyFinished(ApplyResult result) {
    if (!Succeeded(result))
        win::PostMessage(window, WM_APPLY_PROGRESS, 0, 0);
    win::PostMessage(window, WM_APPLY_DONE, static_cast<win::WPARAM>(result), 0);
}
