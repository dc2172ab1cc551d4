/*
 * Decides which Enter and Space key-downs a main window swallows, judged by the focused control.
 */
#include "uikit/MainWindowKeys.h"

#include "platform/dui/controls/Edit.h"

bool KeepKeyFromFocusedControl(const DuiLib::CPaintManagerUI& pm, win::UINT uMsg, win::WPARAM wParam) {
    if (uMsg != win::WM_KEYDOWN || (wParam != win::VK_RETURN && wParam != win::VK_SPACE))
        return false;
    DuiLib::CControlUI* focus = pm.GetFocus();
    auto* edit = focus ? static_cast<DuiLib::CEditUI*>(focus->GetInterface(L"Edit")) : nullptr;
    // Only an enabled, writable edit gets the key; any other focused control, or no focus at all,
    // has it kept.
    return !(edit && edit->IsEnabled() && !edit->IsReadOnly());
}
