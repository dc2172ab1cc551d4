/*
 * Implements the DPI notification popup and the slot that keeps one alive. CreatePush makes a
 * hidden topmost tool window. ShowDpiChange fills the texts, puts the window at the work area's
 * bottom-right corner, shows it, slides it in, raises it and starts the hide countdown. The
 * countdown, the close button or HidePush hide the window and shrink it to zero size. m_rcWindow
 * keeps the skin's size, measured at window init, so each later show can restore it. Hovering
 * stops the countdown; leaving, or any notification while shown, restarts it.
 */
#include "uikit/PopPush.h"

#include "core/Edition.h"
#include "platform/dui/controls/Slider.h"
#include "platform/dui/core/Control.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "uikit/AnimLayout.h"

using namespace DuiLib;

CPopPush::CPopPush() = default;
CPopPush::~CPopPush() = default;

CPopPush* CPopPush::CreatePush() {
    auto* push = new CPopPush;
    // A window whose skin does not load is destroyed at once; its final
    // message deletes the object.
    if (!push->Create(nullptr, L"", win::WS_POPUP, win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE, 0, 0, 0, 0))
        return nullptr;
    // Made topmost without activating it, since the popup never takes the focus.
    win::SetWindowPos(push->GetHWND(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE);
    return push;
}

LPCTSTR CPopPush::GetWindowClassName() const {
    return L"CPopPush";
}

CDuiString CPopPush::GetSkinFile() {
    return CDuiString(L"poppush.xml");
}

CControlUI* CPopPush::CreateControl(LPCTSTR pstrClass) {
    if (pstrClass && win::EqualsNoCase(pstrClass, L"AnimLayout"))
        return new AnimLayout;
    return nullptr;
}

void CPopPush::InitWindow() {
    // m_pAnimLayout stays null when the skin has no "animlayout" control, and StartSlide checks
    // for that.
    if (CControlUI* c = m_pm.FindControl(L"animlayout"))
        m_pAnimLayout = static_cast<AnimLayout*>(c->GetInterface(L"AnimLayout"));
}

void CPopPush::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // The object was made with new in CreatePush, so it deletes itself here. The PopPushSlot that
    // holds it notices this through IsWindow on its saved handle.
    delete this;
}

void CPopPush::RestartTimer() {
    // While the pointer rests on the popup the countdown waits; leaving
    // starts it again in full.
    if (m_bHovered)
        return;
    win::SetTimer(m_hWnd, kHideTimer, kHideDelayMs);
}

// For example, a work area ending at right 1920 and bottom 1040, with a 300 by 120 window, gives a
// position of 1620, 920. Size is passed too, which undoes the zero size that HidePush leaves.
void CPopPush::PlaceAtCorner() {
    RECT work{};
    win::GetWorkArea(&work);
    const int w = m_rcWindow.right - m_rcWindow.left;
    const int h = m_rcWindow.bottom - m_rcWindow.top;
    win::SetWindowPos(m_hWnd, nullptr, work.right - w, work.bottom - h, w, h,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
}

void CPopPush::StartSlide(int effect, bool direction) {
    if (m_pAnimLayout)
        m_pAnimLayout->StartEffect(effect, direction);
}

void CPopPush::Raise() {
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

void CPopPush::Notify(TNotifyUI& msg) {
    // Any notification while shown, such as a slider drag, keeps the popup up for another full
    // delay.
    if (m_bShown)
        RestartTimer();
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        // The first measure of the skin's size; later shows reuse it through m_bPlaced.
        win::GetWindowRect(m_hWnd, &m_rcWindow);
        PlaceAtCorner();
        StartSlide(kSlideInEffect, true);
        m_bPlaced = true;
        RestartTimer();
    } else if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == L"btn_close") {
        HidePush();
    }
    WindowImplBase::Notify(msg);
}

void CPopPush::SetTexts(const DpiPushInfo& info, bool withSliderMax) {
    if (CControlUI* c = m_pm.FindControl(L"dpilevel")) {
        CDuiString level;
        level.Format(L"%d", info.nLevel);
        c->SetText(level);
    }
    if (CControlUI* c = m_pm.FindControl(L"dpivalue"))
        c->SetText(info.strValue);
    if (CControlUI* c = m_pm.FindControl(L"dev_name"))
        c->SetText(info.strDevName);
    if (CControlUI* c = m_pm.FindControl(L"slider_dpi")) {
        if (auto* slider = static_cast<CSliderUI*>(c->GetInterface(L"Slider"))) {
            // The slider's maximum is only updated while the popup is already shown, and never
            // when IsWrenfold() is true.
            if (withSliderMax && !IsWrenfold())
                slider->SetMaxValue(info.nSliderMax);
            slider->SetValue(info.nSliderValue);
        }
    }
    if (CControlUI* c = m_pm.FindControl(L"DPIText"))
        c->SetText(m_strDpiCaption);
    if (!IsWrenfold())
        if (CControlUI* c = m_pm.FindControl(L"curmode"))
            c->SetText(m_strProfileCaption);
}

void CPopPush::ShowDpiChange(const DpiPushInfo& info) {
    if (!m_hWnd)
        return;
    if (m_bShown) {
        SetTexts(info, true);
    } else {
        // Before "windowinit" the size is the skin's; afterwards the saved one.
        if (!m_bPlaced)
            win::GetWindowRect(m_hWnd, &m_rcWindow);
        PlaceAtCorner();
        SetTexts(info, false);
        ShowWindow(true, false);
        m_bShown = true;
        // Before window init, the init notification starts the slide itself, so it is not started
        // twice.
        if (m_bPlaced)
            StartSlide(kSlideInEffect, true);
    }
    // Raised on every call, so it stays above windows that became topmost later.
    Raise();
    RestartTimer();
}

void CPopPush::HidePush() {
    win::KillTimer(m_hWnd, kHideTimer);
    StartSlide(kSlideOutEffect, false);
    ShowWindow(false, false);
    // Moved to 0, 0 with zero size while hidden, which is why ShowDpiChange restores the size from
    // m_rcWindow.
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    m_bShown = false;
    m_bHovered = false;
}

LRESULT CPopPush::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    (void)lParam;
    bHandled = false;
    switch (uMsg) {
    case win::WM_CLOSE:
        bHandled = true; // the popup stays
        break;
    case win::WM_TIMER:
        // Other timer ids are left unhandled.
        if (wParam == kHideTimer) {
            win::KillTimer(m_hWnd, kHideTimer);
            HidePush();
            bHandled = true;
        }
        break;
    case win::WM_MOUSEHOVER:
        if (!m_bHovered) {
            m_bHovered = true;
            win::KillTimer(m_hWnd, kHideTimer);
        }
        break;
    case win::WM_MOUSELEAVE:
        if (m_bHovered) {
            m_bHovered = false;
            if (m_bShown)
                RestartTimer();
        }
        break;
    default:
        break;
    }
    return 0;
}

// --- PopPushSlot -------------------------------------------------------------

CPopPush* PopPushSlot::Peek() const {
    // The object deletes itself when its window is destroyed, so m_pPush is only returned while
    // the saved handle still names a window.
    return m_hWnd && win::IsWindow(m_hWnd) ? m_pPush : nullptr;
}

CPopPush* PopPushSlot::Get() {
    if (CPopPush* push = Peek())
        return push;
    // CreatePush may return null; m_hWnd is then null too, and the next Get tries again.
    m_pPush = CPopPush::CreatePush();
    m_hWnd = m_pPush ? m_pPush->GetHWND() : nullptr;
    return m_pPush;
}
