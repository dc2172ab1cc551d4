// The window-message hub: the main window's own numbered messages, the tray
// icon, device-interface changes, raw mouse input, the hotkey and the few
// system messages the main window reacts to.
#include "core/Log.h"
#include "device/ApplyMessages.h"
#include "device/DeviceNotifications.h"
#include "macro/MacroPlayback.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/RawMouse.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/Timers.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWndMenus.h"
#include "uikit/BrislingMessages.h"
#include "uikit/ExitWait.h"
#include "uikit/MainWindowKeys.h"
#include "uikit/MsgWnd.h"

#include <string>

using namespace DuiLib;
using namespace brisling;

namespace {

constexpr WPARAM kMouse = 1; // WM_DeviceConfig: the device kind
constexpr UINT kF13HoldMs = 50;
constexpr std::uint8_t kF13Scan = 100;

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
    const auto reloadTexts = [this] {
        CResourceManager::GetInstance()->SetTextQueryInterface(this);
        CResourceManager::GetInstance()->ReloadText();
    };
    switch (uMsg) {
    case WM_TRAY_NOTIFY:
        OnTrayNotify(lParam);
        break;
    case WM_MENU_CLICK: {
        const auto* cmd = reinterpret_cast<const MenuCmd*>(wParam);
        if (cmd)
            OnMenuClick(cmd);
        bHandled = true;
        break;
    }
    case WM_POPCOLOR_OK: {
        TNotifyUI msg = MakeNotify(L"popcolor_ok", wParam, lParam);
        if (wParam == 1)
            m_pMousePage->OnNotify(msg);
        bHandled = true;
        break;
    }
    case WM_MACSET_CLOSE:
    case WM_MACSET_CANCEL: {
        TNotifyUI msg =
            MakeNotify(uMsg == WM_MACSET_CLOSE ? L"macsetclose" : L"macsetcancel", wParam, lParam);
        RouteNotify(msg);
        reloadTexts();
        break;
    }
    case WM_POPSET_VALUE: {
        TNotifyUI msg = MakeNotify(L"PopSetValue", wParam, lParam);
        if (wParam == 1)
            m_pMousePage->OnNotify(msg);
        reloadTexts();
        bHandled = true;
        break;
    }
    case WM_HOOK_TAB:
        m_pMacroPage->OnRecordKey(win::WM_KEYDOWN, win::VK_TAB, lParam);
        bHandled = true;
        break;
    case WM_DEV_DPI_LEVEL:
        OnDeviceDpiLevel(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case WM_DEV_PROFILE:
        OnDeviceProfile(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case WM_DEV_KEY_EVENT:
        OnDeviceKeyEvent(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case WM_DEV_CONFIG_CHANGED:
        OnDeviceConfigChanged(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case WM_DEV_CONSUMER_KEY:
        OnConsumerKey(static_cast<int>(wParam));
        break;
    case WM_DEV_MACRO_BUTTON:
        OnDeviceMacroButton(wParam, static_cast<int>(lParam));
        break;
    case WM_DEV_KEYS_RELEASED:
        MacroPlayback::Instance().StopHeld();
        break;
    case WM_DeviceConfig:
        if (wParam == kMouse && lParam == 1) {
            m_pMousePage->InitMousePage();
        } else if (wParam == kMouse && lParam == 2) {
            m_pMousePage->SaveMouseSettings();
            ReloadSelectedConfig();
        }
        break;
    case WM_SETTING_CLOSED:
        reloadTexts();
        if (CControlUI* tran = m_pm.FindControl(L"tranWnd"))
            tran->SetVisible(false);
        bHandled = true;
        break;
    case WM_CHECK_UPDATE:
        // The answer tells the settings window whether the updater runs.
        bHandled = true;
        return OnCheckUpdate(wParam) ? 1 : 0;
    case WM_UPDATE_CHECKED:
        OnUpdateChecked(wParam == 1);
        break;
    case WM_CHANGE_LANGUAGE:
        // The answer tells the settings window whether the choice is kept.
        bHandled = true;
        return OnLanguageChange(reinterpret_cast<const wchar_t*>(wParam)) ? 1 : 0;
    case WM_STARTUP_OPTIONS: {
        const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, kSetIni);
        const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, kSetIni);
        if (HideAtStart(m_CommandLine.str(), open, hide) && win::IsWindowVisible(m_hWnd))
            HideToTray();
        break;
    }
    case ::WM_MAX_DATA_WARN:
        ShowMsgBoxModeless(m_hWnd, LanguageText(L"Mouse", L"Tip"), LanguageText(L"Mouse", L"maxDataWarn"),
                           LanguageText(L"Mouse", L"MessageOK"), LanguageText(L"Mouse", L"MessageCancel"));
        break;
    case WM_RELOAD_MACROS:
        m_pMacroPage->ReloadMacros();
        break;
    case WM_MACRO_SAVE_FAILED:
        m_pMacroPage->OnMacroSaveFailed();
        break;
    case WM_CLICKDEVICE:
        LogInfo("WM_CLICKDEVICE");
        if (HWND progress = win::FindWindow(nullptr, L"popApplyProgress"))
            win::SendMessage(progress, ::WM_APPLY_PROGRESS, 40, 0);
        SelectDevice(CDuiString(L"btn_display" + std::to_wstring(m_SelDevice)));
        reloadTexts();
        win::PostMessage(m_hWnd, WM_RESET_SUMMARY, 0, 0);
        break;
    case WM_RESET_SUMMARY:
        ResetSummaryUiDev();
        break;
    case WM_APPLY_ENDED:
        ReloadSelectedConfig();
        if (m_bNoDeviceBoxDue) {
            m_bNoDeviceBoxDue = false;
            ResetSummaryUiDev();
        }
        break;
    case WM_SYNC_PAGE_STATE:
        m_pMousePage->StorePageState();
        break;
    case WM_HOOK_KEYDOWN:
    case WM_HOOK_KEYUP: {
        const bool down = uMsg == WM_HOOK_KEYDOWN;
        TNotifyUI msg = MakeNotify(down ? L"Combina_KeyDown" : L"Combina_KeyUp", wParam, lParam);
        m_pMousePage->OnNotify(msg);
        bHandled = true;
        break;
    }
    case WM_ACTIVATE_REQUEST:
        OnActivateRequest();
        bHandled = true;
        break;
    case kStartHidden:
        OnWindowInit();
        bHandled = true;
        break;
    case WM_SHUTDOWN_REQUEST:
        RequestExit();
        bHandled = true;
        break;

    case win::WM_MOVE:
        if (CMsgWnd* box = NoDeviceBox()) {
            RECT main{}, rc{};
            win::GetWindowRect(m_hWnd, &main);
            win::GetWindowRect(box->GetHWND(), &rc);
            const int w = rc.right - rc.left, h = rc.bottom - rc.top;
            win::MoveWindow(box->GetHWND(), (main.left + main.right - w) / 2,
                            (main.top + main.bottom - h) / 2, w, h, true);
        }
        break;
    case win::WM_ACTIVATE:
        if (win::HIWORD(static_cast<DWORD>(wParam)) != 0 && win::LOWORD(static_cast<DWORD>(wParam)) != 0)
            ResetSummaryUiDev();
        break;
    case win::WM_MOUSEACTIVATE: {
        const std::vector<CControlUI*>* group = m_pm.GetOptionGroup(L"navigation_bar");
        const bool firstSelected =
            group && !group->empty() && static_cast<COptionUI*>(group->front())->IsSelected();
        if (firstSelected && m_bNotify == 1)
            reloadTexts();
        break;
    }
    case win::WM_INPUTLANGCHANGE:
        if (auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"));
            tab && tab->GetCurSel() == 1)
            m_pMacroPage->OnInputLanguageChange();
        break;
    case win::WM_INPUT:
        OnRawInput(wParam);
        break;
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_SYSKEYDOWN:
    case win::WM_SYSKEYUP: {
        m_pMacroPage->OnRecordKey(uMsg, wParam, lParam);
        if (KeepKeyFromFocusedControl(m_pm, uMsg, wParam))
            bHandled = true;
        break;
    }
    case win::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == win::SC_MINIMIZE)
            win::FlashWindow(m_hWnd, true);
        break;
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP:
        OnMouseMessage(uMsg, bHandled);
        break;
    case win::WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        bHandled = true;
        break;
    case win::WM_HOTKEY:
        if (wParam == static_cast<WPARAM>(kHotkeyId)) {
            if (auto* profiles = static_cast<CComboUI*>(m_pm.FindControl(L"btn_Mouse_SelProfile")))
                profiles->SelectItem(0, false);
            m_pMousePage->ChangeProfile(0);
        }
        break;
    case win::WM_TIMER:
        if (wParam == kF13UpTimer) {
            win::KillTimer(m_hWnd, kF13UpTimer);
            win::keybd_event(static_cast<std::uint8_t>(win::VK_F13), kF13Scan, win::KEYEVENTF_KEYUP);
            bHandled = true;
        } else if (wParam == kExitWaitTimer) {
            RequestExit();
            bHandled = true;
        }
        break;
    default:
        break;
    }
    return 0;
}

void CK317MainWnd::OnTrayNotify(LPARAM mouseMessage) {
    if (mouseMessage == win::WM_RBUTTONUP) {
        m_pTrayMenu = OpenTrayMenu(m_pTrayMenu, m_pm);
    } else if (mouseMessage == win::WM_LBUTTONDBLCLK) {
        RestoreWindow();
        win::SetWindowPos(m_hWnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
        if (CMsgWnd* box = NoDeviceBox())
            win::SetWindowPos(box->GetHWND(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
}

void CK317MainWnd::OnMenuClick(const MenuCmd* cmd) {
    const std::wstring name = cmd->szName;
    if (name == L"exit") {
        RequestExit();
    } else if (name == L"show") {
        RestoreWindow();
    } else {
        const int kind =
            IsPresent(m_SelDevice)
                ? DeviceKindNumber(m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)].DevType)
                : 0;
        CControlUI sender;
        sender.SetName(KindControlName(kind));
        // The record stays valid during the call.
        TNotifyUI msg = MakeNotify(L"MyMenuClick", reinterpret_cast<WPARAM>(cmd), 0, &sender);
        RouteNotify(msg);
    }
}

void CK317MainWnd::OnDeviceChange(WPARAM wParam, LPARAM) {
    const DeviceChange* change = DeviceChangeFromMessage(wParam);
    if (!change || change->event == win::DBT_DEVNODES_CHANGED)
        return;
    // Only the first top-level collection of a device counts, and only an
    // arrival or removal of an interface.
    const std::wstring upper = win::ToUpper(change->record.interfaceName);
    const std::size_t col = upper.find(L"COL");
    if (col == std::wstring::npos || upper.compare(col + 3, 2, L"01") != 0)
        return;
    if (change->event != win::DBT_DEVICEARRIVAL && change->event != win::DBT_DEVICEREMOVECOMPLETE)
        return;
    const bool removal = change->event == win::DBT_DEVICEREMOVECOMPLETE;
    const int changed = m_FindDev.OnDeviceChange(change->event, change->record);
    const auto [vid, pid] = m_FindDev.GetFindDevID();
    if (!changed) {
        LogInfo(removal ? "WM_DEVICECHANGE else DBT_DEVICEREMOVECOMPLETE"
                        : "WM_DEVICECHANGE else DBT_DEVICEARRIVAL");
        return;
    }
    LogInfo("WM_DEVICECHANGE isExist && !bfix");
    JumpDev(vid, pid);
    if (removal && !m_totolHavingSum) {
        // The last device went away: playback stops, its windows close.
        MacroPlayback::Instance().StopAll();
        for (const wchar_t* title : {L"MacroMotifyWnd", L"PopColorWnd", L"pubgWnd"})
            if (HWND window = win::FindWindow(nullptr, title))
                win::DestroyWindow(window);
        if (m_pMacroPage->IsRecording())
            m_pMacroPage->CancelRecord();
    }
    // No save command goes to a device that has just gone away.
}

void CK317MainWnd::OnRawInput(WPARAM wParam) {
    const win::RawMouseInput* input = win::RawMouseInputFromMessage(wParam);
    if (!input)
        return;
    m_pMacroPage->OnRawMouseButtons(input->buttonFlags);
    if (!(input->buttonFlags & win::RI_MOUSE_MIDDLE_BUTTON_DOWN))
        return;
    if (win::ToUpper(input->deviceName).find(kF13Receiver) == std::wstring::npos)
        return;
    if (m_MiddleClicks.Press(win::GetTickCount(), win::GetDoubleClickTime()))
        TapF13();
}

void CK317MainWnd::TapF13() {
    // Pressed now, released 50 ms later by a timer of the UI thread.
    win::keybd_event(static_cast<std::uint8_t>(win::VK_F13), kF13Scan, 0);
    win::SetTimer(m_hWnd, kF13UpTimer, kF13HoldMs);
}

bool CK317MainWnd::OnLanguageChange(const wchar_t* code) {
    int index = m_nCurLanguage;
    bool kept = true;
    if (code && LanguageCodeToIndex(code, index)) {
        // Stored first: a language that the next start would not show is
        // not switched to.
        std::string error;
        kept = win::WritePrivateProfileString(L"Set", L"Language", std::to_wstring(index), kSetIni, &error);
        if (kept)
            SwitchLanguage(index);
        else
            LogError(("cannot write [Set] Language: " + error).c_str());
    }
    m_pMousePage->OnLanguageChanged();
    return kept;
}

void CK317MainWnd::OnMouseMessage(UINT uMsg, bool& bHandled) {
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hWnd, &pt);
    CControlUI* under = m_pm.FindControl(pt);
    if (uMsg == win::WM_MOUSEMOVE && (!under || m_bNotify != 1))
        return;
    m_pMacroPage->OnMainWindowMouse(uMsg, under, bHandled);
    if (bHandled)
        return;
    m_pMousePage->OnMainWindowMouse(uMsg, under, bHandled);
    if (uMsg == win::WM_RBUTTONUP && !bHandled)
        OpenEmptyGroupMenu(m_pm, pt);
}
