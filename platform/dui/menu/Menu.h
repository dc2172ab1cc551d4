// Menus from XML: a "Menu" root (CMenuUI, a list) with "MenuElement" items
// (CMenuElementUI: name, text, userdata). CMenuWnd shows a menu as a popup at
// a screen point; choosing an item sends the notification "menu" to the
// receiving paint manager (sender: the item, wParam: the MenuCmd record,
// valid during the call) and posts UIMSG_MENUCLICK to the receiver's window
// with a MenuCmd that the message owns (wParam points to it; its first field
// is the item name). The menu window closes and deletes itself. Clicks on
// other controls of the menu (options, buttons) go to the receiver as
// "click" notifications; the menu stays open.
#pragma once

#include "platform/dui/controls/List.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/window/WindowWnd.h"

#include <map>

namespace DuiLib {

// The message a menu posts to its receiver's window (WM_USER + 3).
constexpr UINT UIMSG_MENUCLICK = win::WM_USER + 3;

enum MenuAlignment {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
};

struct MenuCmd {
    wchar_t szName[256];
    wchar_t szUserData[1024];
    wchar_t szText[1024];
    BOOL bChecked;
};

class CMenuUI : public CListUI {
public:
    CMenuUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    // Width and height the visible items need.
    SIZE GetContentSize();
};

class CMenuElementUI : public CListContainerElementUI {
public:
    CMenuElementUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    SIZE EstimateSize(SIZE available) override;
    // The fixed width, widened to the item's text when that is wider.
    int GetFixedWidth() const override;
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    // The check mark of the item.
    void Selected(bool select, bool notify = true);
    bool IsChecked() const { return m_bChecked; }
    void SetChecked(bool checked) { Selected(checked, false); }
    int GetTextWidth();

private:
    bool m_bChecked = false;
    int m_iFont = -1;
    DWORD m_dwTextColor = 0;
};

class CMenuWnd : public CWindowWnd, public INotifyUI {
public:
    CMenuWnd();
    ~CMenuWnd() override;

    // Builds the menu from xml (a file or XML text) and shows it at point
    // (screen coordinates) by the alignment flags. receiver gets the
    // notifications and the click message; checkInfo names checked items.
    bool Init(CMenuElementUI* owner, LPCTSTR xml, POINT point, CPaintManagerUI* receiver,
              std::map<CDuiString, bool>* checkInfo = nullptr,
              DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top);
    CMenuUI* GetMenuUI() const { return m_pLayout; }
    // Sizes the window to its visible items and places it again.
    void ResizeMenu();
    // Places the shown menu anew at point by the alignment flags.
    void MoveMenu(POINT point, DWORD alignment);
    CPaintManagerUI& GetPaintManager() { return m_pm; }
    void Notify(TNotifyUI& msg) override;
    // Reports the chosen item and closes the menu (items call this).
    void ItemChosen(CMenuElementUI* item);

    // Whether a menu object is still alive (menus delete themselves).
    static bool IsMenuAlive(const CMenuWnd* menu);
    static CMenuWnd* GetMenuOf(CPaintManagerUI* pm);

protected:
    LPCTSTR GetWindowClassName() const override { return L"MenuWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    CPaintManagerUI m_pm;
    CMenuUI* m_pLayout = nullptr;
    CPaintManagerUI* m_pReceiver = nullptr;
    HWND m_hReceiver = nullptr;
    POINT m_ptBase{};
    DWORD m_dwAlignment = 0;
    CDuiString m_sXml;
    std::map<CDuiString, bool> m_checks;
    bool m_bChosen = false;
};

} // namespace DuiLib
