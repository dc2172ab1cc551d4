#include "apply/ApplyWindow.h"

#include "apply/ApplyProgressWnd.h"
#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

namespace {

// The language file's key of each failure's text ([Mouse], both programs).
const wchar_t* FailureKey(ApplyResult result) {
    switch (result) {
    case ApplyResult::Written:
        return nullptr;
    case ApplyResult::DeviceRefused:
        return L"ApplyFailRefused";
    case ApplyResult::SaveRefused:
        return L"ApplyFailSave";
    case ApplyResult::TooLarge:
        return L"ApplyFailTooLarge";
    case ApplyResult::BadSettings:
        return L"ApplyFailBad";
    case ApplyResult::NoDevice:
        return L"ApplyFailNoDevice";
    case ApplyResult::WrongDevice:
        return L"ApplyFailWrongDevice";
    }
    return nullptr;
}

// Creates the progress window over the owner and runs it modally until the
// apply has ended; false when the window could not be made. `setup` tells
// the window what it runs.
bool ShowProgressWindow(win::HWND owner, const std::function<void(CapplyProgressWnd&)>& setup,
                        ApplyResult& outcome) {
    auto* wnd = new CapplyProgressWnd;
    setup(*wnd);
    wnd->m_pOutcome = &outcome;
    win::RECT rc{0, 0, 300, 60};
    if (owner)
        win::GetWindowRect(owner, &rc);
    // A window that cannot be made deletes itself.
    const win::HWND h =
        wnd->Create(owner, L"popApplyProgress", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW,
                    rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (!h)
        return false;
    if (!IsWrenfold())
        win::PostMessage(h, WM_APPLY_START, 0, 0);
    wnd->ShowModal();
    return true;
}

} // namespace

DuiLib::CDuiString ApplyFailureText(ApplyResult result, const DuiLib::CDuiString& deviceName,
                                    const DuiLib::CDuiString& fallback) {
    const wchar_t* key = FailureKey(result);
    std::wstring text = key ? LanguageText(L"Mouse", key).str() : std::wstring();
    const std::size_t mark = text.find(L"%s");
    if (text.empty() || mark == std::wstring::npos || deviceName.IsEmpty())
        return fallback;
    // The name goes in as it is: it is never read as a format.
    text.replace(mark, 2, deviceName.str());
    return DuiLib::CDuiString(text);
}

ApplyResult RunApplyWindow(win::HWND owner, std::function<ApplyJob(ApplyProgressSink*)> makeJob,
                           const ApplyWindowTexts& texts) {
    ApplyResult outcome = ApplyResult::NoDevice;
    {
        // The window's start, the worker's reports and the close each wake
        // this thread: it should run at once, also on a busy machine.
        const win::PreciseWakeupsScope precise;
        const auto setup = [&makeJob](CapplyProgressWnd& wnd) { wnd.m_MakeJob = std::move(makeJob); };
        if (!ShowProgressWindow(owner, setup, outcome))
            return outcome;
    }
    // The progress window is gone: the user learns what became of the write.
    if (!Succeeded(outcome) && outcome != ApplyResult::TooLarge)
        ShowMsgBox(owner, texts.error, ApplyFailureText(outcome, texts.deviceName, texts.applyErr), 0,
                   texts.messageOK, DuiLib::CDuiString());
    return outcome;
}

ApplyResult RunProgressWindow(win::HWND owner, std::function<void(ApplyProgressSink*)> start) {
    ApplyResult outcome = ApplyResult::NoDevice;
    const win::PreciseWakeupsScope precise;
    ShowProgressWindow(
        owner, [&start](CapplyProgressWnd& wnd) { wnd.m_StartWork = std::move(start); }, outcome);
    return outcome;
}

ApplyResult RunApplyWindow(ApplyWindowRequest request) {
    ApplyWindowTexts texts;
    if (!request.errorTitle.empty())
        texts.error = DuiLib::CDuiString(request.errorTitle);
    if (!request.errorText.empty())
        texts.applyErr = DuiLib::CDuiString(request.errorText);
    if (!request.errorConfirm.empty())
        texts.messageOK = DuiLib::CDuiString(request.errorConfirm);
    texts.deviceName = DuiLib::CDuiString(request.deviceName);
    if (!IsWrenfold())
        win::OutputDebugString(L"Applying");
    return RunApplyWindow(request.owner, std::move(request.makeJob), texts);
}
