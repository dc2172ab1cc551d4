// Both main windows: the handlers their message hubs share (the tray icon
// and its menu, the macro popups and the recorder's keys, the settings
// window, the update check, the files kept aside and the request to end).
#include "core/KeptAsideFiles.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "shell/MainWindowBase.h"
#include "shell/MainWndMenus.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MainWindowKeys.h"
#include "uikit/MsgWnd.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace DuiLib;
using namespace brisling;

LRESULT MainWindowBase::OnTrayNotify(UINT, WPARAM, LPARAM lParam, bool&) {
    if (lParam == win::WM_RBUTTONUP) {
        m_pTrayMenu = OpenTrayMenu(m_pTrayMenu, m_pm);
    } else if (lParam == win::WM_LBUTTONDBLCLK) {
        RestoreWindow();
        AfterTrayRestore();
    }
    return 0;
}

LRESULT MainWindowBase::OnMenuClick(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    // The window may be gone once an "exit" returns.
    bHandled = true;
    const auto* cmd = reinterpret_cast<const MenuCmd*>(wParam);
    if (!cmd)
        return 0;
    const std::wstring name = cmd->szName;
    if (name == L"exit") {
        RequestExit();
    } else if (name == L"show") {
        RestoreWindow();
    } else if (const wchar_t* target = MenuTargetName(name)) {
        // A page's own menu: its item goes to the page of the device in
        // front, which reads the menu's command record while it handles it.
        CControlUI sender;
        sender.SetName(target);
        TNotifyUI msg = MakeNotify(L"MyMenuClick", reinterpret_cast<WPARAM>(cmd), 0, &sender);
        RouteNotify(msg);
    }
    return 0;
}

LRESULT MainWindowBase::OnMacroStepPopupClosed(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
    TNotifyUI msg = MakeNotify(uMsg == WM_MACSET_CLOSE ? L"macsetclose" : L"macsetcancel", wParam, lParam);
    RouteNotify(msg);
    ReloadTexts();
    return 0;
}

LRESULT MainWindowBase::OnHookTab(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    MacroPage().OnRecordKey(win::WM_KEYDOWN, win::VK_TAB, lParam);
    bHandled = true;
    return 0;
}

LRESULT MainWindowBase::OnRecordedKey(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    MacroPage().OnRecordKey(uMsg, wParam, lParam);
    if (KeepKeyFromFocusedControl(m_pm, uMsg, wParam))
        bHandled = true;
    return 0;
}

LRESULT MainWindowBase::OnReloadMacros(UINT, WPARAM wParam, LPARAM, bool&) {
    // The pages bind keys on the macro page's own store: it is saved and
    // the editor shows the macro again.
    MacroPage().ReloadMacros();
    AfterPageSaved(static_cast<int>(wParam));
    return 0;
}

LRESULT MainWindowBase::OnMacroSaveFailed(UINT, WPARAM, LPARAM, bool&) {
    MacroPage().OnMacroSaveFailed();
    return 0;
}

LRESULT MainWindowBase::OnFilesKeptAside(UINT, WPARAM, LPARAM, bool&) {
    if (m_bShutDown)
        return 0;
    // One box for each file, named as it lies in the program folder.
    const std::wstring pattern = LanguageText(L"OthersUI", L"file_kept_aside").str();
    for (const keptaside::KeptFile& kept : keptaside::TakeReports()) {
        const std::filesystem::path relative = kept.file.lexically_relative(win::ProgramFolder());
        const std::filesystem::path& shown =
            relative.empty() || *relative.begin() == ".." ? kept.file : relative;
        const std::wstring text = FillText(
            pattern, {win::Utf8ToWide(shown.string()), win::Utf8ToWide(kept.aside.filename().string())});
        ShowMsgBoxModeless(m_hWnd, LanguageText(L"OthersUI", L"msg_caption"), CDuiString(text), CDuiString(),
                           CDuiString());
    }
    return 0;
}

LRESULT MainWindowBase::OnSettingClosed(UINT, WPARAM, LPARAM, bool& bHandled) {
    if (CControlUI* dim = m_pm.FindControl(L"tranWnd"))
        dim->SetVisible(false);
    ReloadTexts();
    bHandled = true;
    return 0;
}

LRESULT MainWindowBase::OnLanguageNotKept(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = true;
    if (auto* cause = reinterpret_cast<std::string*>(wParam))
        *cause = m_LanguageNotKept;
    return 0;
}

LRESULT MainWindowBase::OnCheckUpdate(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = true;
    return m_Updates.OnCheckUpdate(m_hWnd, wParam) ? 1 : 0;
}

LRESULT MainWindowBase::OnUpdateChecked(UINT, WPARAM wParam, LPARAM, bool&) {
    const bool newer = wParam == 1;
    m_bUpdateAvailable = newer;
    ShowUpdateAnswer(newer);
    m_Updates.Answered(m_hWnd, newer);
    return 0;
}

LRESULT MainWindowBase::OnShutdownRequest(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = true; // the window may be gone when RequestExit returns
    RequestExit();
    return 0;
}
