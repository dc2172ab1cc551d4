// Wrenfold's main window: construction, its part of InitWindow, the
// start-up sequence of "windowinit", the update check's answer, the
// autostart clean-up and its pages' languages.
#include "core/Log.h"
#include "platform/win/Autostart.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "shell/MainWindowPopups.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"

#include <system_error>

using namespace DuiLib;
using namespace brisling;

namespace {

template <typename T> std::unique_ptr<T> OrEmpty(std::unique_ptr<T> page) {
    return page ? std::move(page) : std::make_unique<T>();
}

} // namespace

CMainWnd::CMainWnd(WrenfoldPages pages)
    : MainWindowBase(TrayRules{.keepRectOnMinimise = false, .showAfterRestore = true}) {
    m_Pages.mouse = OrEmpty(std::move(pages.mouse));
    m_Pages.keyboard = OrEmpty(std::move(pages.keyboard));
    m_Pages.pad = OrEmpty(std::move(pages.pad));
    m_Pages.publicLed = OrEmpty(std::move(pages.publicLed));
    m_Pages.macro = OrEmpty(std::move(pages.macro));
}

CMainWnd::~CMainWnd() {
    Shutdown();
}

LPCTSTR CMainWnd::GetWindowClassName() const {
    return kWrenfoldMainWndClass;
}

void CMainWnd::InitEditionWindow() {
    // The server may be slow or away: the window does not wait for it. This
    // answer shows the red point; the start-up's WM_CHECK_UPDATE (0) shares
    // it when it comes while the check runs, and starts the updater for a
    // newer version.
    m_Updates.Check(m_hWnd);
    CleanAutostart();
}

void CMainWnd::ShowUpdateAnswer(bool newer) {
    m_pm.RunAfterFirstFrame([newer] {
        win::WritePrivateProfileString(L"Set", L"isUpdate", newer ? L"1" : L"0", win::ProgramPath(kSetIni));
    });
    BringToFront();
    if (CControlUI* redPoint = m_pm.FindControl(L"mainwnd_red_point"))
        redPoint->SetVisible(newer);
}

void CMainWnd::BringToFront() {
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    win::SetWindowPos(m_hWnd, win::HWND_NOTOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
}

void CMainWnd::CleanAutostart() {
    if (win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, win::ProgramPath(kSetIni)) != 0)
        return; // the settings window writes the entry
    const std::wstring softName =
        win::GetPrivateProfileString(L"Set", L"SoftName", L"", win::ProgramPath(kSetIni));
    // Only an entry that starts this very program is ours to remove; a
    // name that is not a plain file name names no entry at all.
    const std::wstring command = win::AutostartCommand(softName);
    if (command.empty() || win::AutostartEntryPath(softName).empty())
        return;
    const std::optional<std::string> self = win::AutostartExec(win::CurrentProgramPath(), false);
    if (!self || command.rfind(win::Utf8ToWide(*self), 0) != 0)
        return;
    win::SetAutoStart(false, softName, false, win::CurrentProgramPath());
}

void CMainWnd::OnWindowInit() {
    if (m_bWindowInitDone)
        return;
    m_bWindowInitDone = true;
    LoadHomeLayout(&m_pm);
    ShowLocalVersion(m_pm);
    m_Pages.macro->Init(&m_pm, m_hWnd);
    m_PublicLedCtrlNames = m_Pages.publicLed->Init(&m_pm, m_hWnd);
    m_Pages.mouse->Init(&m_pm, m_hWnd, m_Pages.macro->GetMacroStore());
    m_Pages.mouse->SetDeviceList(&m_FindDev.m_QorDeive, &m_CurDevIndex);
    m_KBCtrlNames = m_Pages.keyboard->Init(&m_pm, m_hWnd, m_Pages.macro->GetMacroStore());
    m_Pages.keyboard->SetDeviceList(&m_FindDev.m_QorDeive, &m_SelKBIndex);
    m_PadCtrlNames = m_Pages.pad->Init(&m_pm, m_hWnd);
    m_Pages.pad->SetDeviceList(&m_FindDev.m_QorDeive, &m_SelPadIndex);

    m_EventThreads->StartConsumer();
    m_bHidden = !win::IsWindowVisible(m_hWnd);
    OnInitFindDev();

    for (const wchar_t* name : {L"btn_Null", L"btn_pad", L"btn_kb"})
        if (CControlUI* tab = m_pm.FindControl(name))
            tab->SetVisible(false);
    SelectConsole();
    win::PostMessage(m_hWnd, WM_CHECK_UPDATE, 0, 0);
    // A "-silent" start with both autostart options is normally created
    // hidden (the program entry decides it before the window exists, so it
    // never flashes); a window made visible all the same goes to the tray now.
    const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, win::ProgramPath(kSetIni));
    const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, win::ProgramPath(kSetIni));
    if (HideAtStart(m_CommandLine.str(), open, hide) && win::IsWindowVisible(m_hWnd))
        HideToTray();
}

void CMainWnd::ApplyPageTexts(int index, const LanguageTexts& texts) {
    m_Pages.macro->LoadLanguageText(index, texts);
    m_Pages.mouse->SetLanguageTexts(texts);
    m_Pages.keyboard->SetLanguageTexts(texts);
    m_Pages.pad->SetLanguageTexts(texts);
    m_Pages.publicLed->SetLanguageTexts(texts);
}

const TextTable* CMainWnd::PageTextTable(const LanguageTexts& texts, int page) const {
    if (page >= 2)
        return m_CurKind == 1 ? &texts.mouseUI : m_CurKind == 2 ? &texts.keyboardUI : &texts.padUI;
    return &texts.publicLedUI;
}
