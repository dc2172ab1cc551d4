// Brisling's main window: construction, its part of InitWindow and the
// start-up sequence of "windowinit".
#include "core/Log.h"
#include "macro/MacroPlayback.h"
#include "platform/win/Autostart.h"
#include "platform/win/Hotkey.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/RawMouse.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWindowPopups.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"

using namespace DuiLib;

// A null page is replaced by a default-constructed one, so after construction both page pointers
// are non-null.
CK317MainWnd::CK317MainWnd(std::unique_ptr<IMousePage> mousePage, std::unique_ptr<IMacroPage> macroPage)
    : MainWindowBase(TrayRules{.keepRectOnMinimise = true, .showAfterRestore = false}),
      m_pMousePage(mousePage ? std::move(mousePage) : std::make_unique<IMousePage>()),
      m_pMacroPage(macroPage ? std::move(macroPage) : std::make_unique<IMacroPage>()) {}

CK317MainWnd::~CK317MainWnd() {
    Shutdown();
}

LPCTSTR CK317MainWnd::GetWindowClassName() const {
    return brisling::kMainWndClass;
}

// The hotkey is unregistered through the handle passed in, before the base class's final handling.
void CK317MainWnd::OnFinalMessage(HWND hWnd) {
    win::UnregisterHotKey(hWnd, kHotkeyId);
    MainWindowBase::OnFinalMessage(hWnd);
}

void CK317MainWnd::InitEditionWindow() {
    win::RegisterRawMouseInput(m_hWnd);
    const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, win::ProgramPath(kSetIni));
    const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, win::ProgramPath(kSetIni));
    const std::wstring softName =
        win::GetPrivateProfileString(L"Set", L"SoftName", L"", win::ProgramPath(kSetIni));
    // SetAutoStart runs whether autostart is being turned on or off. A result of 0 is logged only
    // when it is being turned on.
    if (win::SetAutoStart(open != 0, softName, hide != 0, win::CurrentProgramPath()) == 0 && open != 0)
        LogError("SetAutoStart Error");
}

void CK317MainWnd::OnWindowInit() {
    // Both "windowinit" and kStartHidden call this. The flag makes any later call return at once.
    if (m_bWindowInitDone)
        return;
    m_bWindowInitDone = true;
    LoadHomeLayout(&m_pm);
    ShowLocalVersion(m_pm);
    m_pMacroPage->Init(&m_pm, m_hWnd);
    // The macro page is initialised first because the mouse page takes its macro store. The mouse
    // page keeps pointers to the device list and to the selected index, so it sees later changes
    // to both.
    m_pMousePage->Init(&m_pm, m_hWnd, m_pMacroPage->GetMacroStore());
    m_pMousePage->SetDeviceList(&m_FindDev.m_QorDeive, &m_SelDevice);

    // One log line for each thread started (debugger output reaches the
    // same log, so each is said once, here).
    m_EventThreads->StartConsumer();
    LogInfo("创建MacroSendThd线程");
    // The lambda captures `this` and reads m_SelIsStore on each call, so the player has to stop
    // before the window goes; StopOwnServices stops it.
    m_MacroPlayer = std::make_unique<SoftwareMacroPlayer>(m_FindDev.Edition(), MacroPlayback::Instance(), m_PlaybackClock,
                                                          [this] { return m_SelIsStore.load() != 0; });
    if (m_MacroPlayer->Start())
        LogInfo("创建SoftWareMacroSendThd线程");

    // The flag says where the window really is (a "-silent" start with
    // autostart-hidden creates it hidden).
    m_bHidden = !win::IsWindowVisible(m_hWnd);
    OnInitFindDev();
    LogInfo("windowinit OnInitFindDev");
    // OnInitFindDev fills the device list before the remembered device is chosen from it.
    // m_OldDevice starts equal to the choice.
    m_SelDevice = ChooseRememberedDevice(m_FindDev, win::ProgramPath(kSetIni));
    m_OldDevice = m_SelDevice;
    ClickDevice(m_SelDevice, L"ClickDevice");
    ResetSummaryUiDev();
    LogInfo("windowinit JumpDev");
    UpdateDevResponThread();
    LogInfo("windowinit UpdateDevResponThread");

    if (auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main")))
        tab->SelectItem(0);
    if (auto* device = static_cast<COptionUI*>(m_pm.FindControl(L"btn_Null"))) {
        device->Selected(true, true);
        device->SetVisible(true);
    }
    if (CControlUI* ledMode = m_pm.FindControl(L"btn_MouseLed_LedMode"))
        ledMode->SetVisible(false);
    SetWriteHandle();
    // The startup options are posted, so the hide decision runs after this handler returns, once
    // the window's pages are set up.
    win::PostMessage(m_hWnd, brisling::WM_STARTUP_OPTIONS, 0, 0);
    RegisterHotkey();
}

void CK317MainWnd::RegisterHotkey() {
    // m_bHotkey records whether registration succeeded. When it did, Alt+P arrives as WM_HOTKEY
    // carrying kHotkeyId.
    m_bHotkey = win::RegisterHotKey(m_hWnd, kHotkeyId, win::MOD_ALT, 'P');
    if (m_bHotkey)
        LogInfo("RegisterHotKey Success");
    else
        LogError("RegisterHotKey Error"); // another program holds Alt+P: go on without it
}
