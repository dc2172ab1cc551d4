// Notifications of the main window's controls.
#include "core/Log.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "shell/K317MainWnd.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

// Page 0 is the device page and page 1 is the macro page. A missing tab control changes nothing.
void SelectTab(CPaintManagerUI& pm, int page) {
    if (auto* tab = static_cast<CTabLayoutUI*>(pm.FindControl(L"tab_main")))
        tab->SelectItem(page);
}

} // namespace

void CK317MainWnd::Notify(TNotifyUI& msg) {
    // RouteNotify sees every notification first. m_bNotify is then set to 1 for each one, so only
    // the btn_Mac branch leaves it at 0. Until the next notification, OnMouseMessage ignores mouse
    // moves.
    RouteNotify(msg);
    m_bNotify = 1;
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"windowinit") {
        OnWindowInit();
    } else if (msg.sType == L"tabselect" && name == L"tab_main") {
        ReloadTexts();
    } else if (msg.sType == L"click") {
        // The settings button is matched without regard to case, and the other names exactly.
        // Names containing "link_" or "btn_display" match wherever that text appears in them. The
        // first branch that matches wins.
        if (name.CompareNoCase(L"btn_set") == 0) {
            OpenSettings();
        } else if (name == L"modal_popwnd_btn") {
            OpenVersionWindow();
        } else if (name == L"btn_close") {
            CloseNoDeviceBox();
            HideToTray();
        } else if (name == L"btn_min") {
            CloseNoDeviceBox();
            Minimise();
        } else if (name.Find(L"link_") >= 0) {
            OnClickLink(name);
        } else if (name.Find(L"btn_display") >= 0) {
            SelectDevice(name);
            win::PostMessage(m_hWnd, brisling::WM_RESET_SUMMARY, 0, 1);
        } else if (name == L"btn_Mac") {
            m_pMousePage->CloseDropDowns();
            // Mouse settings are saved only when leaving the device page.
            if (m_CurPageBtn == L"btn_Null")
                m_pMousePage->SaveMouseSettings();
            m_bNotify = 0;
            m_CurPageBtn = L"btn_Mac";
            SelectTab(m_pm, 1);
        } else if (name == L"btn_Null") {
            OnDeviceTab();
        } else if (name == L"btn_closeDevOptPage") {
            RequestExit();
        }
    }
    // The base class handles every notification, including the ones acted on above.
    WindowImplBase::Notify(msg);
}

LRESULT CK317MainWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
    // Escape closes the mouse page's drop-downs before the base class gets the key.
    if (wParam == win::VK_ESCAPE)
        m_pMousePage->CloseDropDowns();
    return WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

void CK317MainWnd::OnDeviceTab() {
    m_CurPageBtn = L"btn_Null";
    m_bNotify = 1;
    SetWriteHandle();
    SelectTab(m_pm, 0);
    ClickDevice(m_SelDevice, L"ClickOption");
}

void CK317MainWnd::OnClickLink(const CDuiString& name) {
    // The link control's name is the key in [Set] whose value is the target.
    const std::wstring target =
        win::GetPrivateProfileString(L"Set", name.str(), L"", win::ProgramPath(kSetIni));
    // Only web addresses are opened, by the desktop's browser.
    if (!win::OpenWebAddress(target))
        LogInfo((L"link not opened: " + name.str()).c_str());
}
