// Buttons: CButtonUI (state images and text colours, "click" on release
// inside), COptionUI (selected state, groups in skin order, "click" before the
// toggle, "selectchanged") and CCheckBoxUI.
#pragma once

#include "platform/dui/controls/Label.h"
#include "platform/dui/core/StateImages.h"

namespace DuiLib {

class CButtonUI : public TStateImagesUI<CLabelUI> {
public:
    CButtonUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;

    bool Activate() override;
    void SetEnabled(bool enable = true) override;
    void DoEvent(TEventUI& event) override;

    CDuiString GetForeImage() const { return m_sForeImage; }
    void SetForeImage(LPCTSTR image);
    CDuiString GetHotForeImage() const { return m_sHotForeImage; }
    void SetHotForeImage(LPCTSTR image);

    void SetHotBkColor(DWORD color);
    DWORD GetHotBkColor() const { return m_dwHotBkColor; }
    // The ground of a disabled button (0: its own ground).
    void SetDisabledBkColor(DWORD color);
    DWORD GetDisabledBkColor() const { return m_dwDisabledBkColor; }
    void SetHotTextColor(DWORD color);
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetPushedTextColor(DWORD color);
    DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
    void SetFocusedTextColor(DWORD color);
    DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
    UINT GetButtonState() const { return m_uButtonState; }

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    DWORD StateTextColor() const;
    // The state image and the fore image, without the hot background colour.
    void PaintStateAndForeImages(HDC hDC);

    UINT m_uButtonState = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwDisabledBkColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    CDuiString m_sHotForeImage;
    CDuiString m_sPushedForeImage;
};

class COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    bool Activate() override;
    void SetEnabled(bool enable = true) override;

    CDuiString GetSelectedImage() const { return m_sSelectedImage; }
    void SetSelectedImage(LPCTSTR image);
    CDuiString GetSelectedHotImage() const { return m_sSelectedHotImage; }
    void SetSelectedHotImage(LPCTSTR image);
    void SetSelectedTextColor(DWORD color);
    DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
    void SetSelectedBkColor(DWORD color);
    DWORD GetSelectBkColor() const { return m_dwSelectedBkColor; }
    DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }

    // A tab layout (by name) whose page this option shows when selected.
    void SetBindTabLayoutName(LPCTSTR name) { m_sBindTabLayoutName = name; }
    CDuiString GetBindTabLayoutName() const { return m_sBindTabLayoutName; }
    void SetBindTabLayoutIndex(int index) { m_iBindTabIndex = index; }
    int GetBindTabLayoutIndex() const { return m_iBindTabIndex; }

    CDuiString GetGroup() const { return m_sGroupName; }
    void SetGroup(LPCTSTR groupName = nullptr);
    bool IsSelected() const { return m_bSelected; }
    // Selecting an option of a group deselects the others first; selecting
    // an option that is already selected changes nothing. A selected option
    // bound to a tab layout shows its page there.
    virtual void Selected(bool select, bool sendNotify = true);

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

protected:
    void ShowBoundTabPage();

    bool m_bSelected = false;
    CDuiString m_sGroupName;
    CDuiString m_sBindTabLayoutName;
    int m_iBindTabIndex = -1;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;
    CDuiString m_sSelectedImage;
    CDuiString m_sSelectedHotImage;
};

class CCheckBoxUI : public COptionUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    void SetCheck(bool check, bool sendNotify = true) { Selected(check, sendNotify); }
    bool GetCheck() const { return IsSelected(); }
};

} // namespace DuiLib
