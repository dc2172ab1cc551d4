// A small tip window that shows one line of text (the function of the key
// under the pointer, the function just assigned) and hides itself as soon
// as the pointer moves over it.
#pragma once

#include "platform/dui/window/WindowImplBase.h"

class CPopTipWnd : public DuiLib::WindowImplBase {
public:
    // Sets the text of the label "displaytext" when it exists.
    void SetTipText(const DuiLib::CDuiString& text);

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"PopTipWnd"; }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"poptip.xml"); }
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam,
                                     bool& bHandled) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
};
