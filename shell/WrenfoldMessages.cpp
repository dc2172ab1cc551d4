// Wrenfold's window-message hub and notifications: popups, threads and
// pages reach each other through messages to the main window, named in
// the hub's table; control notifications arrive at Notify.
#include "device/ApplyMessages.h"
#include "device/DeviceNotifications.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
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

// RouteNotify sees every notification first, then this window's own cases, then the base class;
// name is empty when there is no sender.
void CMainWnd::Notify(TNotifyUI& msg) {
    RouteNotify(msg);
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"windowinit") {
        OnWindowInit();
    } else if (msg.sType == L"tabselect" && name == L"tab_main") {
        // Switching tab_main reloads texts so the page now shown is in the current language.
        ReloadTexts();
    } else if (msg.sType == L"click") {
        // Only btn_set is matched without regard to case.
        if (win::EqualsNoCase(name.str(), L"btn_set")) {
            // No device links: choosing a device is this window's own row.
            OpenSettingsWindow(m_hWnd, m_pm, {}, m_bUpdateAvailable);
        } else if (name == L"modal_popwnd_btn") {
            ::OpenVersionWindow(m_hWnd);
        } else if (name == L"btn_close") {
            HideToTray();
        } else if (name == L"btn_min") {
            Minimise();
        } else if (name.Find(L"btn_display") >= 0) {
            SelectCurDevice(name);
        } else if (name == L"btn_console" || name == L"btn_Mac" || name == L"btn_Null" || name == L"btn_kb" ||
                   name == L"btn_pad") {
            OnTabButton(name);
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    using W = CMainWnd;
    // Built once, on the first call: the shared routes plus this window's. The three device
    // messages go through OnDeviceEvent, which passes wParam and lParam as ints to the named
    // handler.
    static const MessageTable<W> kHub{SharedRoutes<W>(),
                                      {
                                          {win::WM_CLOSE, &W::OnCloseMessage},
                                          {win::WM_DEVICECHANGE, &W::OnDeviceChange},
                                          {win::WM_INPUTLANGCHANGE, &W::OnInputLanguageChange},
                                          {win::WM_MOUSEACTIVATE, &W::OnMouseActivate},
                                          {win::WM_MOUSEMOVE, &W::OnPointerMove},
                                          {win::WM_LBUTTONDOWN, &W::OnMouseButton},
                                          {win::WM_LBUTTONUP, &W::OnMouseButton},
                                          {win::WM_RBUTTONUP, &W::OnMouseButton},
                                          {WM_POPCOLOR_OK, &W::OnPopColorOk},
                                          {WM_POPSET_VALUE, &W::OnPopSetValue},
                                          {WM_SET_FOCUS_CONTROL, &W::OnSetFocusControl},
                                          {WM_DEV_DPI_LEVEL, &W::OnDeviceEvent<&W::OnDeviceDpiLevel>},
                                          {WM_DEV_PROFILE, &W::OnDeviceEvent<&W::OnDeviceProfile>},
                                          {WM_DEV_KEY_EVENT, &W::OnDeviceEvent<&W::OnDeviceKeyEvent>},
                                          {win::WM_TIMER, &W::OnTimer},
                                          {WM_PUBLICLED_SYNC, &W::OnPublicLedSync},
                                          {WM_DeviceConfig, &W::OnDeviceConfig},
                                          {WM_CHANGE_LANGUAGE, &W::OnChangeLanguage},
                                          {WM_MAX_DATA_WARN_KB, &W::OnMaxDataWarn},
                                          {WM_MAX_DATA_WARN, &W::OnMaxDataWarn},
                                          {WM_ACTIVATE_REQUEST, &W::OnActivateRequest},
                                          {WM_START_HIDDEN, &W::OnStartHidden},
                                      }};
    return kHub.Dispatch(*this, uMsg, wParam, lParam, bHandled);
}

LRESULT CMainWnd::OnCloseMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    // The window stays (hidden to the tray) unless the program is ending.
    if (!m_bExitRequested) {
        HideToTray();
        bHandled = true;
    }
    return 0;
}

LRESULT CMainWnd::OnMouseButton(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
    // The cursor is read now, in client coordinates, rather than taken from the message; the macro
    // page gets the first chance, and a right-button release it leaves unhandled opens the
    // empty-group menu there.
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hWnd, &pt);
    CControlUI* under = m_pm.FindControl(pt);
    m_Pages.macro->OnMainWindowMouse(uMsg, under, bHandled);
    if (uMsg == win::WM_RBUTTONUP && !bHandled)
        OpenEmptyGroupMenu(m_pm, pt);
    return 0;
}

void CMainWnd::NotifyTargetPage(WPARAM target, TNotifyUI& msg) {
    // Targets other than the four kinds are dropped; mouse and keyboard pages take OnNotify, pad
    // and shared lighting take Notify.
    if (target == kMouse)
        m_Pages.mouse->OnNotify(msg);
    else if (target == kKeyboard)
        m_Pages.keyboard->OnNotify(msg);
    else if (target == kPad)
        m_Pages.pad->Notify(msg);
    else if (target == kPublicLed)
        m_Pages.publicLed->Notify(msg);
}

LRESULT CMainWnd::OnPopColorOk(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    TNotifyUI msg = MakeNotify(L"popcolor_ok", wParam, lParam);
    NotifyTargetPage(wParam, msg);
    bHandled = true;
    return 0;
}

LRESULT CMainWnd::OnPopSetValue(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Only the key popups of the mouse and the keyboard send it.
    TNotifyUI msg = MakeNotify(L"PopSetValue", wParam, lParam);
    // Other targets get nothing, but texts are still reloaded and the message is marked handled.
    if (wParam == kMouse || wParam == kKeyboard)
        NotifyTargetPage(wParam, msg);
    ReloadTexts();
    bHandled = true;
    return 0;
}

LRESULT CMainWnd::OnSetFocusControl(UINT, WPARAM wParam, LPARAM, bool&) {
    // wParam carries the control pointer; 0 is ignored.
    if (auto* control = reinterpret_cast<CControlUI*>(wParam))
        control->SetFocus();
    return 0;
}

LRESULT CMainWnd::OnTimer(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    if (wParam == kExitWaitTimer) {
        // Set before the call, since nothing after RequestExit may touch the window.
        bHandled = true; // the window may be gone when RequestExit returns
        RequestExit();
        return 0;
    }
    // The shared-lighting timer only asks; the page's worker sends the
    // frames, one synchronisation at a time.
    if (wParam == kSharedLightingTimerId) {
        // Posted, so the sync runs later as its own message instead of inside the timer handler.
        win::PostMessage(m_hWnd, WM_PUBLICLED_SYNC, 0, 0);
        bHandled = true;
    }
    return 0;
}

LRESULT CMainWnd::OnPublicLedSync(UINT, WPARAM, LPARAM, bool&) {
    // The page is given the current device list before each sync, so added or removed devices are
    // included.
    m_Pages.publicLed->SetDeviceList(m_FindDev.m_QorDeive);
    m_Pages.publicLed->SyncToDevices();
    return 0;
}

LRESULT CMainWnd::OnActivateRequest(UINT, WPARAM, LPARAM, bool&) {
    RestoreWindow();
    BringToFront();
    win::SetForegroundWindow(m_hWnd);
    return 0;
}

LRESULT CMainWnd::OnStartHidden(UINT, WPARAM, LPARAM, bool&) {
    // A hidden start still runs the window's init steps.
    OnWindowInit();
    return 0;
}

const wchar_t* CMainWnd::MenuTargetName(const std::wstring& item) const {
    // Any named item goes to the current device's kind; anything that is neither mouse nor
    // keyboard maps to PadDevice.
    if (item.empty())
        return nullptr; // an item without a name is taken and goes nowhere
    const int kind = KindOf(m_CurDevIndex);
    return kind == kMouse ? L"MouseDevice" : kind == kKeyboard ? L"KBDevice" : L"PadDevice";
}

LRESULT CMainWnd::OnDeviceChange(UINT, WPARAM wParam, LPARAM, bool&) {
    const DeviceChange* change = DeviceChangeFromMessage(wParam);
    if (!change)
        return 0;
    // The list is copied before FindDev changes it, keeping the previous devices in m_PrevDevList.
    m_PrevDevList = m_FindDev.m_QorDeive;
    // Paths, reader threads and tabs are rebuilt only when FindDev reports a change; removal
    // handling runs after any completed removal either way.
    if (m_FindDev.OnDeviceChange(change->event, change->record)) {
        InitDockPaths();
        UpdateDevResponThread();
        ResetDevTabs();
    }
    if (change->event == win::DBT_DEVICEREMOVECOMPLETE)
        OnDeviceRemoved();
    return 0;
}

LRESULT CMainWnd::OnDeviceConfig(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // wParam is the kind and lParam the action: 1 initialises the page, 2 saves its settings, so
    // (kPad, 2) saves pad settings; any other pair does nothing.
    const auto kind = static_cast<int>(wParam);
    const auto action = static_cast<int>(lParam);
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
    return 0;
}

LRESULT CMainWnd::OnMaxDataWarn(UINT uMsg, WPARAM, LPARAM, bool&) {
    // The keyboard warning uses the keyboard page's texts, the other the mouse page's; missing
    // keys show as empty strings.
    const TextTable& pageTexts =
        uMsg == WM_MAX_DATA_WARN_KB ? CurrentLanguage().keyboard : CurrentLanguage().mouse;
    const auto text = [&](const wchar_t* key) {
        const CDuiString* found = FindText(pageTexts, key);
        return found ? *found : CDuiString();
    };
    ShowMsgBoxModeless(m_hWnd, text(L"Tip"), text(L"maxDataWarn"), text(L"MessageOK"),
                       text(L"MessageCancel"));
    return 0;
}

LRESULT CMainWnd::OnChangeLanguage(UINT, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The answer tells the settings window whether the choice is kept.
    bHandled = true;
    // wParam is a language code string; a null or unknown code answers 1 and keeps the current
    // choice.
    const auto* code = reinterpret_cast<const wchar_t*>(wParam);
    int index = m_nLanguage;
    if (!code || !LanguageCodeToIndex(code, index))
        return 1; // an unknown code changes nothing
    // Only a real change is stored; if storing fails, 0 is returned and nothing after runs. lParam
    // is written as it stands to Set/curLanguageOpt.
    if (index != m_nCurLanguage) {
        if (!StoreAndSwitchLanguage(index))
            return 0;
        // The mouse page's key names follow the language, as in Brisling.
        m_Pages.mouse->OnLanguageChanged();
        win::WritePrivateProfileString(L"Set", L"curLanguageOpt", std::to_wstring(lParam),
                                       win::ProgramPath(kSetIni));
        m_nCurLanguage = index;
    }
    // m_nLanguage follows even when unchanged, and the window is raised, retexted and fully
    // repainted.
    m_nLanguage = index;
    BringToFront();
    ReloadTexts();
    win::InvalidateRect(m_hWnd, nullptr, true);
    return 1;
}

LRESULT CMainWnd::OnMouseActivate(UINT, WPARAM, LPARAM, bool&) {
    // Index of the first selected of the five main tabs in this order, -1 if none: 2 is btn_Null,
    // 3 is btn_kb.
    const int option = [&] {
        const wchar_t* order[] = {L"btn_console", L"btn_Mac", L"btn_Null", L"btn_kb", L"btn_pad"};
        for (int i = 0; i < 5; ++i)
            if (auto* o = static_cast<COptionUI*>(m_pm.FindControl(order[i])); o && o->IsSelected())
                return i;
        return -1;
    }();
    // Texts reload only for the mouse tab with a mouse current or the keyboard tab with a keyboard
    // current; the keyboard first hides its tip and resets its key functions.
    if (option == 2 && m_CurKind == kMouse) {
        ReloadTexts();
    } else if (option == 3 && m_CurKind == kKeyboard) {
        m_Pages.keyboard->HideTip();
        m_Pages.keyboard->SetKeyFunction();
        ReloadTexts();
    }
    return 0;
}

LRESULT CMainWnd::OnInputLanguageChange(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    const auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"));
    // Without tab_main the page counts as 0; page 1 refreshes the macro page, later pages refresh
    // key text only when a keyboard is current.
    const int page = tab ? tab->GetCurSel() : 0;
    if (page == 1)
        m_Pages.macro->OnInputLanguageChange();
    else if (page > 1 && m_CurKind == kKeyboard)
        m_Pages.keyboard->RefreshKeyText();
    // Then as a mouse activation.
    return OnMouseActivate(uMsg, wParam, lParam, bHandled);
}

LRESULT CMainWnd::OnPointerMove(UINT, WPARAM, LPARAM, bool&) {
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hWnd, &pt);
    CControlUI* under = m_pm.FindControl(pt);
    // Hover is tracked only on mouse and keyboard pages.
    if (!under || (m_CurKind != kMouse && m_CurKind != kKeyboard))
        return 0;
    const CDuiString name = under->GetName();
    bool enter = false;
    if (m_CurKind == kMouse) {
        // Mouse: entering means a visible control whose name contains btn_MouseKey_Click.
        // Keyboard: any control outside btn_KBKey and btn_scr hides the tip.
        enter = name.Find(L"btn_MouseKey_Click") >= 0 && under->IsVisible();
    } else {
        if (name.Find(L"btn_KBKey") < 0 && name.Find(L"btn_scr") < 0)
            m_Pages.keyboard->HideTip();
        else
            enter = under->IsVisible();
    }
    // Sent on every move for the control under the cursor, so a page gets mouseleave for each
    // control that does not count as entered.
    TNotifyUI msg = MakeNotify(enter ? L"mouseenter" : L"mouseleave", 0, 0, under);
    RouteNotify(msg);
    return 0;
}
