// The main window's construction, InitWindow and the start-up sequence of
// "windowinit".
#include "core/Log.h"
#include "device/DeviceNotifications.h"
#include "macro/MacroPlayback.h"
#include "platform/win/Autostart.h"
#include "platform/win/Debug.h"
#include "platform/win/Hotkey.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/RawMouse.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWindowPopups.h"
#include "shell/MainWndMenus.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"
#include "uikit/VerticalLayoutEx.h"

using namespace DuiLib;

CK317MainWnd::CK317MainWnd(std::unique_ptr<IMousePage> mousePage, std::unique_ptr<IMacroPage> macroPage)
    : m_pMousePage(mousePage ? std::move(mousePage) : std::make_unique<IMousePage>()),
      m_pMacroPage(macroPage ? std::move(macroPage) : std::make_unique<IMacroPage>()),
      m_EventThreads(std::make_unique<DeviceEventThreads>(static_cast<DeviceEventSink&>(*this))) {}

CK317MainWnd::~CK317MainWnd() {
    Shutdown();
}

LPCTSTR CK317MainWnd::GetWindowClassName() const {
    return brisling::kMainWndClass;
}

CDuiString CK317MainWnd::GetSkinFile() {
    return brisling::kMainWndSkin;
}

CControlUI* CK317MainWnd::CreateControl(LPCTSTR pstrClass) {
    return CreateUiKitControl(pstrClass);
}

void CK317MainWnd::OnFinalMessage(HWND hWnd) {
    win::UnregisterHotKey(hWnd, kHotkeyId);
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void CK317MainWnd::InitWindow() {
    Log::instance().setLogPath("TestLog", false);
    m_PopPush.Get();
    win::SetWindowLong(m_hWnd, win::GWL_STYLE,
                       win::GetWindowLong(m_hWnd, win::GWL_STYLE) | win::WS_MINIMIZEBOX);
    SetIcon(kMainIconResource);
    win::RegisterRawMouseInput(m_hWnd);
    ReadStartupSettings();
    // The catalogue's pictures are unpacked before the window is shown:
    // from its map to its first frame nothing is written to the disk.
    m_FindDev.UnpackCatalogue();
    InstallFonts(kExFontFile);
    SwitchLanguage(m_nLanguage);
    if (CControlUI* redPoint = m_pm.FindControl(L"mainwnd_red_point"))
        redPoint->SetVisible(false);
    const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, kSetIni);
    const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, kSetIni);
    const std::wstring softName = win::GetPrivateProfileString(L"Set", L"SoftName", L"", kSetIni);
    // A window created hidden is never shown at start: its start-up runs now.
    if (!(win::GetWindowLong(m_hWnd, win::GWL_STYLE) & win::WS_VISIBLE))
        win::PostMessage(m_hWnd, kStartHidden, 0, 0);
    if (win::SetAutoStart(open != 0, softName, hide != 0, win::CurrentProgramPath()) == 0 && open != 0)
        LogError("SetAutoStart Error");
}

void CK317MainWnd::ReadStartupSettings() {
    m_nLanguage = m_nCurLanguage = win::GetPrivateProfileInt(L"Set", L"Language", 0, kSetIni);
    m_PublicLed = ParsePublicLed(win::GetPrivateProfileSection(L"PublicLed", kSetIni));
}

void CK317MainWnd::OnWindowInit() {
    if (m_bWindowInitDone)
        return;
    m_bWindowInitDone = true;
    LoadHomeLayout(&m_pm);
    ShowLocalVersion(m_pm);
    m_pMacroPage->Init(&m_pm, m_hWnd);
    m_pMousePage->Init(&m_pm, m_hWnd, m_pMacroPage->GetMacroStore());
    m_pMousePage->SetDeviceList(&m_FindDev.m_QorDeive, &m_SelDevice);

    m_EventThreads->StartConsumer();
    win::OutputDebugString(L"创建MacroSendThd线程\n");
    LogInfo("创建MacroSendThd线程");
    m_MacroPlayer = std::make_unique<SoftwareMacroPlayer>(MacroPlayback::Instance(), m_PlaybackClock,
                                                          [this] { return m_SelIsStore.load() != 0; });
    m_MacroPlayer->Start();

    // The flag says where the window really is (a "-silent" start with
    // autostart-hidden creates it hidden).
    m_bHidden = win::IsWindowVisible(m_hWnd) ? 0 : 1;
    OnInitFindDev();
    LogInfo("windowinit OnInitFindDev");
    m_SelDevice = ChooseRememberedDevice(m_FindDev, kSetIni);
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
    win::PostMessage(m_hWnd, brisling::WM_STARTUP_OPTIONS, 0, 0);
    RegisterHotkey();
}

void CK317MainWnd::RegisterHotkey() {
    m_bHotkey = win::RegisterHotKey(m_hWnd, kHotkeyId, win::MOD_ALT, 'P');
    if (m_bHotkey)
        LogInfo("RegisterHotKey Success");
    else
        LogError("RegisterHotKey Error"); // another program holds Alt+P: go on without it
}

LRESULT CK317MainWnd::OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    CControlUI* under = nullptr;
    if (IsInCaptionBand(m_hWnd, m_pm, lParam, &under) && IsInStaticControl(under)) {
        bHandled = true;
        return win::HTCAPTION;
    }
    return WindowImplBase::OnNcHitTest(uMsg, wParam, lParam, bHandled);
}
