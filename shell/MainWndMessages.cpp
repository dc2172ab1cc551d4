// Brisling's window-message hub: the table of the messages the main window
// acts on (its own numbered messages, the tray icon, device-interface
// changes, raw mouse input, the hotkey and a few system messages) and the
// handlers of the pages' and popups' messages. The system's input is
// handled in MainWndInput.cpp.
#include "core/Log.h"
#include "device/ApplyMessages.h"
#include "macro/MacroPlayback.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWndMenus.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "shell/WindowLanguage.h"
#include "uikit/BrislingMessages.h"
#include "uikit/ExitWait.h"
#include "uikit/MsgWnd.h"

#include <string>

using namespace DuiLib;
using namespace brisling;

namespace {

// Only kind 1 is acted on, both by OnDeviceConfig and by AfterPageSaved.
constexpr WPARAM kMouse = 1; // WM_DeviceConfig: the device kind

// Kind 1 gives "MouseDevice", 2 gives "KBDevice" and 3 gives "PadDevice". Kind 0 and any unknown
// kind give an empty name.
const wchar_t* KindControlName(int kind) {
    switch (kind) {
    case 1:
        return L"MouseDevice";
    case 2:
        return L"KBDevice";
    case 3:
        return L"PadDevice";
    default:
        return L"";
    }
}

} // namespace

LRESULT CK317MainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    using W = CK317MainWnd;
    // The table is built once, on the first call, as a function-local static. The shared routes
    // are listed before this window's own routes. The key-down and key-up hook messages share one
    // handler, which tells them apart by uMsg; the four mouse messages share OnMouseMessage in the
    // same way.
    static const MessageTable<W> kHub{
        SharedRoutes<W>(),
        {
            {WM_POPCOLOR_OK, &W::OnPopColorOk},
            {WM_POPSET_VALUE, &W::OnPopSetValue},
            {WM_DEV_DPI_LEVEL, &W::OnDeviceEvent<&W::OnDeviceDpiLevel>},
            {WM_DEV_PROFILE, &W::OnDeviceEvent<&W::OnDeviceProfile>},
            {WM_DEV_KEY_EVENT, &W::OnDeviceEvent<&W::OnDeviceKeyEvent>},
            {WM_DEV_CONFIG_CHANGED, &W::OnDeviceEvent<&W::OnDeviceConfigChanged>},
            {WM_DEV_CONSUMER_KEY, &W::OnConsumerKeyMessage},
            {WM_DEV_MACRO_BUTTON, &W::OnMacroButtonMessage},
            {WM_DEV_KEYS_RELEASED, &W::OnKeysReleased},
            {WM_DeviceConfig, &W::OnDeviceConfig},
            {WM_CHANGE_LANGUAGE, &W::OnLanguageChange},
            {WM_STARTUP_OPTIONS, &W::OnStartupOptions},
            {::WM_MAX_DATA_WARN, &W::OnMaxDataWarn},
            {WM_CLICKDEVICE, &W::OnClickDeviceMessage},
            {WM_RESET_SUMMARY, &W::OnResetSummary},
            {WM_APPLY_ENDED, &W::OnApplyEnded},
            {WM_SYNC_PAGE_STATE, &W::OnSyncPageState},
            {WM_HOOK_KEYDOWN, &W::OnCombinationKey},
            {WM_HOOK_KEYUP, &W::OnCombinationKey},
            {WM_ACTIVATE_REQUEST, &W::OnActivateRequest},
            {kStartHidden, &W::OnStartHidden},
            {win::WM_MOVE, &W::OnWindowMoved},
            {win::WM_ACTIVATE, &W::OnActivated},
            {win::WM_MOUSEACTIVATE, &W::OnMouseActivate},
            {win::WM_INPUTLANGCHANGE, &W::OnInputLanguageChange},
            {win::WM_INPUT, &W::OnRawInput},
            {win::WM_SYSCOMMAND, &W::OnMinimiseCommand},
            {win::WM_MOUSEMOVE, &W::OnMouseMessage},
            {win::WM_LBUTTONDOWN, &W::OnMouseMessage},
            {win::WM_LBUTTONUP, &W::OnMouseMessage},
            {win::WM_RBUTTONUP, &W::OnMouseMessage},
            {win::WM_DEVICECHANGE, &W::OnDeviceChange},
            {win::WM_HOTKEY, &W::OnHotkey},
            {win::WM_TIMER, &W::OnTimer},
        }};
    return kHub.Dispatch(*this, uMsg, wParam, lParam, bHandled);
}

// The string argument is ignored, and the name depends only on the selected device's kind. For
// example, a selected device whose DevType maps to 2 gives "KBDevice". When IsPresent rejects
// m_SelDevice, the kind is 0 and the name is empty.
const wchar_t* CK317MainWnd::MenuTargetName(const std::wstring&) const {
    const int kind =
        IsPresent(m_SelDevice)
            ? DeviceKindNumber(m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)].DevType)
            : 0;
    return KindControlName(kind);
}

LRESULT CK317MainWnd::OnPopColorOk(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    TNotifyUI msg = MakeNotify(L"popcolor_ok", wParam, lParam);
    // Only wParam 1 reaches the mouse page. Any other value is still marked handled, so that
    // notification goes nowhere.
    if (wParam == 1)
        m_pMousePage->OnNotify(msg);
    bHandled = true;
    return 0;
}

LRESULT CK317MainWnd::OnPopSetValue(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    TNotifyUI msg = MakeNotify(L"PopSetValue", wParam, lParam);
    if (wParam == 1)
        m_pMousePage->OnNotify(msg);
    // The texts reload whatever wParam holds.
    ReloadTexts();
    bHandled = true;
    return 0;
}

LRESULT CK317MainWnd::OnConsumerKeyMessage(UINT, WPARAM wParam, LPARAM, bool&) {
    OnConsumerKey(static_cast<int>(wParam));
    return 0;
}

LRESULT CK317MainWnd::OnMacroButtonMessage(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    OnDeviceMacroButton(wParam, static_cast<int>(lParam));
    return 0;
}

LRESULT CK317MainWnd::OnKeysReleased(UINT, WPARAM, LPARAM, bool&) {
    MacroPlayback::Instance().StopHeld();
    return 0;
}

LRESULT CK317MainWnd::OnDeviceConfig(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // With lParam 2 the page's settings are saved first, and then the selected configuration is
    // reloaded. Any other pair of values does nothing.
    if (wParam == kMouse && lParam == 1) {
        m_pMousePage->InitMousePage();
    } else if (wParam == kMouse && lParam == 2) {
        m_pMousePage->SaveMouseSettings();
        ReloadSelectedConfig();
    }
    return 0;
}

LRESULT CK317MainWnd::OnLanguageChange(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    // The answer tells the settings window whether the choice is kept.
    bHandled = true;
    // wParam carries the sender's language code string, and it is read only within this call.
    const auto* code = reinterpret_cast<const wchar_t*>(wParam);
    int index = m_nCurLanguage;
    bool kept = true;
    // A null or unknown code keeps the current index and answers 1 without storing anything. Only
    // a failed store answers 0.
    if (code && LanguageCodeToIndex(code, index)) {
        std::string error;
        kept = StoreAndSwitchLanguage(index, &error);
        if (!kept)
            LogError(("cannot write [Set] Language: " + error).c_str());
    }
    // The mouse page is told of the change even when the code was unknown or the store failed.
    m_pMousePage->OnLanguageChanged();
    return kept ? 1 : 0;
}

LRESULT CK317MainWnd::OnStartupOptions(UINT, WPARAM, LPARAM, bool&) {
    const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, win::ProgramPath(kSetIni));
    const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, win::ProgramPath(kSetIni));
    // HideAtStart decides from the command line and the two [Set] flags. The window is hidden only
    // if it is still visible, so a start that was created hidden is not hidden a second time.
    if (HideAtStart(m_CommandLine.str(), open, hide) && win::IsWindowVisible(m_hWnd))
        HideToTray();
    return 0;
}

LRESULT CK317MainWnd::OnMaxDataWarn(UINT, WPARAM, LPARAM, bool&) {
    ShowMsgBoxModeless(m_hWnd, LanguageText(L"Mouse", L"Tip"), LanguageText(L"Mouse", L"maxDataWarn"),
                       LanguageText(L"Mouse", L"MessageOK"), LanguageText(L"Mouse", L"MessageCancel"));
    return 0;
}

LRESULT CK317MainWnd::OnClickDeviceMessage(UINT, WPARAM, LPARAM, bool&) {
    LogInfo("WM_CLICKDEVICE");
    if (HWND progress = win::FindWindow(nullptr, L"popApplyProgress"))
        win::SendMessage(progress, ::WM_APPLY_PROGRESS, 40, 0);
    // The button name is rebuilt from the index. For example, m_SelDevice 2 gives "btn_display2",
    // the same name that a click on that button sends through Notify.
    SelectDevice(CDuiString(L"btn_display" + std::to_wstring(m_SelDevice)));
    ReloadTexts();
    // The reset is posted rather than called, so it runs after the messages already in the queue.
    win::PostMessage(m_hWnd, WM_RESET_SUMMARY, 0, 0);
    return 0;
}

LRESULT CK317MainWnd::OnResetSummary(UINT, WPARAM, LPARAM, bool&) {
    ResetSummaryUiDev();
    return 0;
}

void CK317MainWnd::AfterPageSaved(int kind) {
    // Saves of pages of any other kind reload nothing.
    if (kind == static_cast<int>(kMouse))
        ReloadSelectedConfig();
}

LRESULT CK317MainWnd::OnApplyEnded(UINT, WPARAM, LPARAM, bool&) {
    ReloadSelectedConfig();
    if (m_bNoDeviceBoxDue) {
        // The flag is cleared before the reset, so a second WM_APPLY_ENDED does not reset the
        // summary again.
        m_bNoDeviceBoxDue = false;
        ResetSummaryUiDev();
    }
    return 0;
}

LRESULT CK317MainWnd::OnSyncPageState(UINT, WPARAM, LPARAM, bool&) {
    m_pMousePage->StorePageState();
    return 0;
}

LRESULT CK317MainWnd::OnCombinationKey(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    const bool down = uMsg == WM_HOOK_KEYDOWN;
    TNotifyUI msg = MakeNotify(down ? L"Combina_KeyDown" : L"Combina_KeyUp", wParam, lParam);
    m_pMousePage->OnNotify(msg);
    bHandled = true;
    return 0;
}

LRESULT CK317MainWnd::OnStartHidden(UINT, WPARAM, LPARAM, bool& bHandled) {
    OnWindowInit();
    bHandled = true;
    return 0;
}

LRESULT CK317MainWnd::OnWindowMoved(UINT, WPARAM, LPARAM, bool&) {
    if (CMsgWnd* box = NoDeviceBox()) {
        RECT main{}, rc{};
        win::GetWindowRect(m_hWnd, &main);
        win::GetWindowRect(box->GetHWND(), &rc);
        const int w = rc.right - rc.left, h = rc.bottom - rc.top;
        // This centres the box on the main window and keeps the box's size. For example, a main
        // window from x = 100 to 900 with a box 300 wide gives (100 + 900 - 300) / 2 = 350.
        win::MoveWindow(box->GetHWND(), (main.left + main.right - w) / 2, (main.top + main.bottom - h) / 2, w,
                        h, true);
    }
    return 0;
}

LRESULT CK317MainWnd::OnActivated(UINT, WPARAM wParam, LPARAM, bool&) {
    // The low word is nonzero when the window becomes active. A nonzero high word means it is
    // minimised, and only both together reset the summary.
    if (win::HIWORD(static_cast<DWORD>(wParam)) != 0 && win::LOWORD(static_cast<DWORD>(wParam)) != 0)
        ResetSummaryUiDev();
    return 0;
}

LRESULT CK317MainWnd::OnMouseActivate(UINT, WPARAM, LPARAM, bool&) {
    const std::vector<CControlUI*>* group = m_pm.GetOptionGroup(L"navigation_bar");
    // A missing or empty navigation_bar group counts as not selected, so nothing reloads.
    const bool firstSelected =
        group && !group->empty() && static_cast<COptionUI*>(group->front())->IsSelected();
    if (firstSelected && m_bNotify == 1)
        ReloadTexts();
    return 0;
}

LRESULT CK317MainWnd::OnInputLanguageChange(UINT, WPARAM, LPARAM, bool&) {
    // Page 1 of tab_main is the macro page, the page that btn_Mac selects in Notify. Only while it
    // shows does the macro page hear of a keyboard-layout change.
    if (auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main")); tab && tab->GetCurSel() == 1)
        m_pMacroPage->OnInputLanguageChange();
    return 0;
}

LRESULT CK317MainWnd::OnMinimiseCommand(UINT, WPARAM wParam, LPARAM, bool&) {
    // The system uses the low four bits of an SC_ command, so they are masked off before the
    // comparison. A minimise request also flashes the window.
    if ((wParam & 0xFFF0) == win::SC_MINIMIZE)
        win::FlashWindow(m_hWnd, true);
    return 0;
}

LRESULT CK317MainWnd::OnHotkey(UINT, WPARAM wParam, LPARAM, bool&) {
    // Only the id registered by RegisterHotkey, Alt+P, acts here. The profile combo shows item 0,
    // and then the mouse page switches to profile 0.
    if (wParam == static_cast<WPARAM>(kHotkeyId)) {
        if (auto* profiles = static_cast<CComboUI*>(m_pm.FindControl(L"btn_Mouse_SelProfile")))
            profiles->SelectItem(0, false);
        m_pMousePage->ChangeProfile(0);
    }
    return 0;
}

LRESULT CK317MainWnd::OnTimer(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    if (wParam == kF13UpTimer) {
        // The timer is killed before the key-up is sent, so F13 is released once, 50 ms after
        // TapF13 pressed it.
        win::KillTimer(m_hWnd, kF13UpTimer);
        win::keybd_event(static_cast<std::uint8_t>(win::VK_F13), kF13Scan, win::KEYEVENTF_KEYUP);
        bHandled = true;
    } else if (wParam == kExitWaitTimer) {
        RequestExit();
        bHandled = true;
    }
    return 0;
}
