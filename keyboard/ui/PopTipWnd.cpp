/*
 * Sets the tip text in the label "displaytext", hides the window when the pointer moves over it,
 * and deletes the object after the window's last message.
 */
#include "keyboard/ui/PopTipWnd.h"

#include "platform/dui/UIlib.h"
#include "platform/win/Messages.h"

using namespace DuiLib;

void CPopTipWnd::SetTipText(const CDuiString& text) {
    if (CControlUI* label = m_pm.FindControl(L"displaytext"))
        label->SetText(text);
}

win::LRESULT CPopTipWnd::HandleCustomMessage(win::UINT uMsg, win::WPARAM, win::LPARAM, bool&) {
    if (uMsg == win::WM_MOUSEMOVE)
        ShowWindow(false);
    return 0;
}

void CPopTipWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // The object frees itself here, so it must be created with new and not used after its window
    // is destroyed.
    delete this;
}
