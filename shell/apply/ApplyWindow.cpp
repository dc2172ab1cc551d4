/*
 * Runs one apply under a CapplyProgressWnd: the wrapper fills in the window's job factory and
 * error texts, shows the window modally and returns the outcome the window writes back.
 */
#include "shell/apply/ApplyWindow.h"

#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "shell/apply/ApplyProgressWnd.h"

ApplyResult RunApplyWindow(win::HWND owner, std::function<ApplyJob(ApplyProgressSink*)> makeJob,
                           const ApplyWindowTexts& texts) {
    // Returned unchanged when the window cannot be created. Otherwise the window writes the result
    // here through m_pOutcome, which stays valid because ShowModal only returns once the window
    // has closed.
    ApplyResult outcome = ApplyResult::NoDevice;
    auto* wnd = new CapplyProgressWnd;
    wnd->m_MakeJob = std::move(makeJob);
    wnd->m_strError = texts.error;
    wnd->m_strApplyErr = texts.applyErr;
    wnd->m_strMessageOK = texts.messageOK;
    wnd->m_pOutcome = &outcome;
    // Without an owner the window is 300 by 60 at the screen origin; with one it takes the owner's
    // rectangle.
    win::RECT rc{0, 0, 300, 60};
    if (owner)
        win::GetWindowRect(owner, &rc);
    // A window that cannot be made deletes itself.
    const win::HWND h =
        wnd->Create(owner, L"popApplyProgress", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW,
                    rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (!h)
        return outcome;
    if (!IsWrenfold())
        win::PostMessage(h, WM_APPLY_START, 0, 0);
    wnd->ShowModal();
    return outcome;
}

ApplyResult RunApplyWindow(ApplyWindowRequest request) {
    // Empty request texts keep the ApplyWindowTexts defaults.
    ApplyWindowTexts texts;
    if (!request.errorTitle.empty())
        texts.error = DuiLib::CDuiString(request.errorTitle);
    if (!request.errorText.empty())
        texts.applyErr = DuiLib::CDuiString(request.errorText);
    if (!request.errorConfirm.empty())
        texts.messageOK = DuiLib::CDuiString(request.errorConfirm);
    if (!IsWrenfold())
        win::OutputDebugString(L"Applying");
    return RunApplyWindow(request.owner, std::move(request.makeJob), texts);
}
