// Wrenfold's window-message hub and notifications: popups, threads and
// pages reach each other through messages to the main window; control
// notifications arrive at Notify.
#include "device/ApplyMessages.h"
#include "device/DeviceNotifications.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "shell/MainWindowPopups.h"
#include "shell/MainWndMenus.h"
#include "shell/ShellFiles.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"
#include "uikit/ExitWait.h"
#include "uikit/MainWindowKeys.h"
#include "uikit/MsgWnd.h"
#include "uikit/SharedLightingTimer.h"

#include <string>

using namespace DuiLib;
using namespace brisling;
using namespace wrenfold;

namespace {

constexpr UINT kVkTab = 9;

bool IsKeyMessage(UINT uMsg) {
    return uMsg == win::WM_KEYDOWN || uMsg == win::WM_KEYUP || uMsg == win::WM_SYSKEYDOWN ||
           uMsg == win::WM_SYSKEYUP;
}

} // namespace

void CMainWnd::ReloadTexts() {
    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
}

void CMainWnd::HideToTray() {
    // Without a notification area the hidden window could be reached again
    // only by a second start: it is minimised instead and keeps running.
    if (!CTrayIcon::Available()) {
        SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
        return;
    }
    m_bHidden = true;
    win::ShowWindow(m_hWnd, win::SW_HIDE);
}

void CMainWnd::Notify(TNotifyUI& msg) {
    RouteNotify(msg);
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"windowinit") {
        OnWindowInit();
    } else if (msg.sType == L"tabselect" && name == L"tab_main") {
        ReloadTexts();
    } else if (msg.sType == L"click") {
        if (win::EqualsNoCase(name.str(), L"btn_set")) {
            // No device links: choosing a device is this window's own row.
            OpenSettingsWindow(m_hWnd, m_pm, {}, m_bUpdateAvailable);
        } else if (name == L"modal_popwnd_btn") {
            OpenVersionWindow(m_hWnd);
        } else if (name == L"btn_close") {
            HideToTray();
        } else if (name == L"btn_min") {
            SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
        } else if (name.Find(L"btn_display") >= 0) {
            SelectCurDevice(name);
        } else if (name == L"btn_console" || name == L"btn_Mac" || name == L"btn_Null" || name == L"btn_kb" ||
                   name == L"btn_pad") {
            OnTabButton(name);
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMainWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    Shutdown();
    win::PostQuitMessage(0);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (IsKeyMessage(uMsg)) {
        m_Pages.macro->OnRecordKey(uMsg, wParam, lParam);
        if (KeepKeyFromFocusedControl(m_pm, uMsg, wParam))
            bHandled = true;
        return 0;
    }
    switch (uMsg) {
    case win::WM_CLOSE:
        // The window stays (hidden to the tray) unless the program is ending.
        if (!m_bExitApp) {
            HideToTray();
            bHandled = true;
        }
        return 0;
    case win::WM_DEVICECHANGE:
        OnDeviceChange(wParam);
        return 0;
    case win::WM_INPUTLANGCHANGE:
        OnInputLanguageChange();
        OnMouseActivate();
        return 0;
    case win::WM_MOUSEACTIVATE:
        OnMouseActivate();
        return 0;
    case win::WM_MOUSEMOVE:
        OnMouseMove();
        return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP: {
        POINT pt{};
        win::GetCursorPos(&pt);
        win::ScreenToClient(m_hWnd, &pt);
        CControlUI* under = m_pm.FindControl(pt);
        m_Pages.macro->OnMainWindowMouse(uMsg, under, bHandled);
        if (uMsg == win::WM_RBUTTONUP && !bHandled)
            OpenEmptyGroupMenu(m_pm, pt);
        return 0;
    }
    case WM_TRAY_NOTIFY:
        if (lParam == win::WM_RBUTTONUP)
            m_pTrayMenu = OpenTrayMenu(m_pTrayMenu, m_pm);
        else if (lParam == win::WM_LBUTTONDBLCLK)
            RestoreWindow();
        return 0;
    case WM_MENU_CLICK:
        OnMenuClick(reinterpret_cast<const MenuCmd*>(wParam));
        bHandled = true;
        return 0;
    case WM_POPCOLOR_OK: {
        TNotifyUI msg = MakeNotify(L"popcolor_ok", wParam, lParam);
        if (wParam == kMouse)
            m_Pages.mouse->OnNotify(msg);
        else if (wParam == kKeyboard)
            m_Pages.keyboard->OnNotify(msg);
        else if (wParam == kPad)
            m_Pages.pad->Notify(msg);
        else if (wParam == kPublicLed)
            m_Pages.publicLed->Notify(msg);
        bHandled = true;
        return 0;
    }
    case WM_MACSET_CLOSE:
    case WM_MACSET_CANCEL: {
        TNotifyUI msg =
            MakeNotify(uMsg == WM_MACSET_CLOSE ? L"macsetclose" : L"macsetcancel", wParam, lParam);
        RouteNotify(msg);
        ReloadTexts();
        return 0;
    }
    case WM_POPSET_VALUE: {
        TNotifyUI msg = MakeNotify(L"PopSetValue", wParam, lParam);
        if (wParam == kMouse)
            m_Pages.mouse->OnNotify(msg);
        else if (wParam == kKeyboard)
            m_Pages.keyboard->OnNotify(msg);
        ReloadTexts();
        bHandled = true;
        return 0;
    }
    case WM_HOOK_TAB:
        m_Pages.macro->OnRecordKey(win::WM_KEYDOWN, kVkTab, lParam);
        bHandled = true;
        return 0;
    case WM_SET_FOCUS_CONTROL:
        if (auto* control = reinterpret_cast<CControlUI*>(wParam))
            control->SetFocus();
        return 0;
    case WM_DEV_DPI_LEVEL:
        OnDeviceDpiLevel(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_DEV_PROFILE:
        OnDeviceProfile(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_DEV_KEY_EVENT:
        OnDeviceKeyEvent(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case win::WM_TIMER:
        if (wParam == kExitWaitTimer) {
            bHandled = true; // the window may be gone when RequestExit returns
            RequestExit();
            return 0;
        }
        // The shared-lighting timer only asks; the page's worker sends the
        // frames, one synchronisation at a time.
        if (wParam == kSharedLightingTimerId) {
            win::PostMessage(m_hWnd, WM_PUBLICLED_SYNC, 0, 0);
            bHandled = true;
        }
        return 0;
    case WM_PUBLICLED_SYNC:
        m_Pages.publicLed->SetDeviceList(m_FindDev.m_QorDeive);
        m_Pages.publicLed->SyncToDevices();
        return 0;
    case WM_DeviceConfig:
        OnDeviceConfig(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_CHECK_UPDATE:
        // The answer tells the settings window whether the updater runs.
        bHandled = true;
        return m_Updates.OnCheckUpdate(m_hWnd, wParam) ? 1 : 0;
    case WM_UPDATE_CHECKED:
        OnUpdateChecked(wParam == 1);
        return 0;
    case WM_SETTING_CLOSED:
        if (CControlUI* dim = m_pm.FindControl(L"tranWnd"))
            dim->SetVisible(false);
        ReloadTexts();
        bHandled = true;
        return 0;
    case WM_CHANGE_LANGUAGE:
        // The answer tells the settings window whether the choice is kept.
        bHandled = true;
        return OnChangeLanguage(reinterpret_cast<const wchar_t*>(wParam), lParam) ? 1 : 0;
    case WM_MAX_DATA_WARN_KB:
        OnMaxDataWarn(CurrentLanguage().keyboard);
        return 0;
    case WM_MAX_DATA_WARN:
        OnMaxDataWarn(CurrentLanguage().mouse);
        return 0;
    case WM_RELOAD_MACROS:
        // The pages bind keys on the macro page's own store: it is saved
        // and the editor shows the macro again.
        m_Pages.macro->ReloadMacros();
        return 0;
    case WM_MACRO_SAVE_FAILED:
        m_Pages.macro->OnMacroSaveFailed();
        return 0;
    case WM_ACTIVATE_REQUEST:
        RestoreWindow();
        BringToFront();
        win::SetForegroundWindow(m_hWnd);
        return 0;
    case WM_START_HIDDEN:
        OnWindowInit();
        return 0;
    case WM_SHUTDOWN_REQUEST:
        bHandled = true; // the window may be gone when RequestExit returns
        RequestExit();
        return 0;
    default:
        return 0;
    }
}

void CMainWnd::OnMenuClick(const MenuCmd* cmd) {
    const std::wstring name = cmd ? cmd->szName : L"";
    if (name.empty())
        return;
    if (name == L"exit") {
        RequestExit();
    } else if (name == L"show") {
        RestoreWindow();
    } else {
        // A page's own menu: its item goes to the page of the device in front.
        const int kind = KindOf(m_CurDevIndex);
        CControlUI sender;
        sender.SetName(kind == kMouse ? L"MouseDevice" : kind == kKeyboard ? L"KBDevice" : L"PadDevice");
        // The page reads the menu's command record (valid while it handles it).
        TNotifyUI msg = MakeNotify(L"MyMenuClick", reinterpret_cast<WPARAM>(cmd), 0, &sender);
        RouteNotify(msg);
    }
}

void CMainWnd::OnDeviceChange(WPARAM wParam) {
    const DeviceChange* change = DeviceChangeFromMessage(wParam);
    if (!change)
        return;
    m_PrevDevList = m_FindDev.m_QorDeive;
    if (m_FindDev.OnDeviceChange(change->event, change->record)) {
        InitDockPaths();
        UpdateDevResponThread();
        ResetDevTabs();
    }
    if (change->event == win::DBT_DEVICEREMOVECOMPLETE)
        OnDeviceRemoved();
}

void CMainWnd::OnDeviceConfig(int kind, int action) {
    if (kind == kMouse && action == 1)
        m_Pages.mouse->InitMousePage();
    else if (kind == kMouse && action == 2)
        m_Pages.mouse->SaveMouseSettings();
    else if (kind == kKeyboard && action == 1)
        m_Pages.keyboard->InitKBPage();
    else if (kind == kKeyboard && action == 2)
        m_Pages.keyboard->SaveKBConfig();
    else if (kind == kPad && action == 1)
        m_Pages.pad->ShowConfig();
    else if (kind == kPad && action == 2)
        m_Pages.pad->SavePadSettings();
}

void CMainWnd::OnMaxDataWarn(const TextTable& pageTexts) {
    const auto text = [&](const wchar_t* key) {
        const CDuiString* found = FindText(pageTexts, key);
        return found ? *found : CDuiString();
    };
    ShowMsgBoxModeless(m_hWnd, text(L"Tip"), text(L"maxDataWarn"), text(L"MessageOK"),
                       text(L"MessageCancel"));
}

bool CMainWnd::OnChangeLanguage(const wchar_t* code, LPARAM option) {
    int index = m_LangIndex;
    if (!code || !LanguageCodeToIndex(code, index))
        return true; // an unknown code changes nothing
    if (index != m_CurLangIndex) {
        // Stored first: a language that the next start would not show is
        // not switched to.
        if (!win::WritePrivateProfileString(L"Set", L"Language", std::to_wstring(index), kSetIni))
            return false;
        SwitchLanguage(index);
        // The mouse page's key names follow the language, as in Brisling.
        m_Pages.mouse->OnLanguageChanged();
        win::WritePrivateProfileString(L"Set", L"curLanguageOpt", std::to_wstring(option), kSetIni);
        m_CurLangIndex = index;
    }
    m_LangIndex = index;
    BringToFront();
    ReloadTexts();
    win::InvalidateRect(m_hWnd, nullptr, true);
    return true;
}

void CMainWnd::OnMouseActivate() {
    const int option = [&] {
        const wchar_t* order[] = {L"btn_console", L"btn_Mac", L"btn_Null", L"btn_kb", L"btn_pad"};
        for (int i = 0; i < 5; ++i)
            if (auto* o = static_cast<COptionUI*>(m_pm.FindControl(order[i])); o && o->IsSelected())
                return i;
        return -1;
    }();
    if (option == 2 && m_CurKind == kMouse) {
        ReloadTexts();
    } else if (option == 3 && m_CurKind == kKeyboard) {
        m_Pages.keyboard->HideTip();
        m_Pages.keyboard->SetKeyFunction();
        ReloadTexts();
    }
}

void CMainWnd::OnInputLanguageChange() {
    const auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"));
    const int page = tab ? tab->GetCurSel() : 0;
    if (page == 1)
        m_Pages.macro->OnInputLanguageChange();
    else if (page > 1 && m_CurKind == kKeyboard)
        m_Pages.keyboard->RefreshKeyText();
}

void CMainWnd::OnMouseMove() {
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hWnd, &pt);
    CControlUI* under = m_pm.FindControl(pt);
    if (!under || (m_CurKind != kMouse && m_CurKind != kKeyboard))
        return;
    const CDuiString name = under->GetName();
    bool enter = false;
    if (m_CurKind == kMouse) {
        enter = name.Find(L"btn_MouseKey_Click") >= 0 && under->IsVisible();
    } else {
        if (name.Find(L"btn_KBKey") < 0 && name.Find(L"btn_scr") < 0)
            m_Pages.keyboard->HideTip();
        else
            enter = under->IsVisible();
    }
    TNotifyUI msg = MakeNotify(enter ? L"mouseenter" : L"mouseleave", 0, 0, under);
    RouteNotify(msg);
}

void CMainWnd::RestoreWindow() {
    m_bHidden = false;
    SendMessage(win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    win::ShowWindow(m_hWnd, win::SW_SHOW);
    win::InvalidateRect(m_hWnd, nullptr, true);
}
