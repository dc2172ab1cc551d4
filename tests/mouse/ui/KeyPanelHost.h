// A window that hosts the key panel as the main window and the mouse page do:
// the panel's skin, every notification routed to the panel, the captured
// keys handed to its recorder, and the results it reports kept in order.
#pragma once

#include "uikit/UiKitTestSupport.h"

#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "mouse/ui/PopMouseKey.h"
#include "uikit/BrislingMessages.h"

namespace keypaneltest {

using namespace DuiLib;

class PanelHostWindow : public WindowImplBase {
public:
    PanelHostWindow(std::wstring skin, PopMouseKey& panel) : m_skin(std::move(skin)), m_panel(panel) {}
    std::vector<LPARAM> results; // lParam of each WM_POPSET_VALUE
    CPaintManagerUI& PM() { return m_pm; }

    void Notify(TNotifyUI& msg) override {
        if (msg.sType != L"windowinit")
            m_panel.Notify(msg);
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"KeyPanelHostWnd"; }
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == brisling::WM_HOOK_KEYDOWN || uMsg == brisling::WM_HOOK_KEYUP) {
            m_panel.ShowRecordKey(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam),
                                  uMsg == brisling::WM_HOOK_KEYDOWN ? 256 : 257);
            bHandled = true;
        } else if (uMsg == brisling::WM_POPSET_VALUE) {
            results.push_back(lParam);
            bHandled = true;
        }
        return 0;
    }
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }

private:
    std::wstring m_skin;
    PopMouseKey& m_panel;
};

// The item of a function list that carries a code; null when none does.
inline CControlUI* FunctionItem(CPaintManagerUI* pm, const wchar_t* list, int code) {
    CListUI* l = keypanel::List(pm, list);
    for (int i = 0; l && i < l->GetCount(); ++i)
        if (keypages::ItemCode(l->GetItemAt(i)->GetName()) == code)
            return l->GetItemAt(i);
    return nullptr;
}

// Clicks the middle of a control of a window and runs until idle.
inline void ClickOn(CHeadlessHost& host, HWND hwnd, CControlUI* c) {
    ASSERT_NE(c, nullptr);
    c->GetManager()->UpdateLayout();
    const RECT rc = c->GetPos();
    host.Click(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    host.RunUntilIdle();
}

// The key panel's skin (with the recorder or the gun page) in a window.
inline std::wstring PanelSkin(const wchar_t* kind) {
    return std::wstring(LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,340"><Font id="0" name="DejaVu Sans" size="13" default="true"/>
<VerticalLayout bkcolor="#FF15171C" inset="8,8,8,8">
<Include source="MouseKey/KeyPanel)") +
           kind + LR"(.xml"/>
<HorizontalLayout name="led_colours" height="1">
<Button name="btn_MouseLed_ColVal0" bkcolor="#FFFF0000"/><Button name="btn_MouseLed_ColVal1" bkcolor="#FF00FF00"/>
<Button name="btn_MouseLed_ColVal2" bkcolor="#FF0000FF"/><Button name="btn_MouseLed_ColVal3" bkcolor="#FFFFFF00"/>
<Button name="btn_MouseLed_ColVal4" bkcolor="#FF00FFFF"/><Button name="btn_MouseLed_ColVal5" bkcolor="#FFFF00FF"/>
<Button name="btn_MouseLed_ColVal6" bkcolor="#FFFFFFFF"/>
</HorizontalLayout></VerticalLayout></Window>)";
}

} // namespace keypaneltest
