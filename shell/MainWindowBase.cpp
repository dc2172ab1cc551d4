// Both main windows: construction, the window class's shared answers and
// the steps of InitWindow both programs take.
#include "shell/MainWindowBase.h"

#include "core/KeptAsideFiles.h"
#include "core/Log.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "shell/MainWndMenus.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"
#include "uikit/VerticalLayoutEx.h"

using namespace DuiLib;

MainWindowBase::MainWindowBase(TrayRules rules)
    : m_TrayRules(rules),
      m_EventThreads(
          std::make_unique<DeviceEventThreads>(m_FindDev.Edition(), static_cast<DeviceEventSink&>(*this))) {}

// Each program's window ends itself (Shutdown) in its own destructor, while
// what its event threads call is still there.
MainWindowBase::~MainWindowBase() = default;

CDuiString MainWindowBase::GetSkinFile() {
    return brisling::kMainWndSkin;
}

CControlUI* MainWindowBase::CreateControl(LPCTSTR pstrClass) {
    return CreateUiKitControl(pstrClass);
}

void MainWindowBase::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void MainWindowBase::InitWindow() {
    // The log of the program folder.
    Log::instance().setLogPath("TestLog", false);
    m_PopPush.Get();
    win::SetWindowLong(m_hWnd, win::GWL_STYLE,
                       win::GetWindowLong(m_hWnd, win::GWL_STYLE) | win::WS_MINIMIZEBOX);
    SetIcon(kMainIconResource);
    // A file that could not be read is kept aside: the user is told (and of
    // those kept aside before the window was there).
    const HWND window = m_hWnd;
    keptaside::SetListener([window] { win::PostMessage(window, brisling::WM_FILES_KEPT_ASIDE, 0, 0); });
    win::PostMessage(m_hWnd, brisling::WM_FILES_KEPT_ASIDE, 0, 0);
    ReadStartupSettings();
    // The catalogue's pictures are unpacked before the window is shown:
    // from its map to its first frame nothing is written to the disk.
    m_FindDev.UnpackCatalogue();
    m_Fonts.Install(win::ProgramPath(win::WideToUtf8(kExFontFile)));
    SwitchLanguage(m_nLanguage);
    if (CControlUI* redPoint = m_pm.FindControl(L"mainwnd_red_point"))
        redPoint->SetVisible(false);
    InitEditionWindow();
    // A window created hidden is never painted: its start-up runs now.
    if (!(win::GetWindowLong(m_hWnd, win::GWL_STYLE) & win::WS_VISIBLE))
        win::PostMessage(m_hWnd, brisling::WM_START_HIDDEN, 0, 0);
}

void MainWindowBase::ReadStartupSettings() {
    m_nLanguage = m_nCurLanguage =
        win::GetPrivateProfileInt(L"Set", L"Language", 0, win::ProgramPath(kSetIni));
    m_PublicLed = ParsePublicLed(win::GetPrivateProfileSection(L"PublicLed", win::ProgramPath(kSetIni)));
}

LRESULT MainWindowBase::OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    CControlUI* under = nullptr;
    if (IsInCaptionBand(m_hWnd, m_pm, lParam, &under) && IsInStaticControl(under)) {
        bHandled = true;
        return win::HTCAPTION;
    }
    return WindowImplBase::OnNcHitTest(uMsg, wParam, lParam, bHandled);
}
