// CComboUI: shows the selected item's text; a click opens the drop-down
// window ("predropdown", then "dropdown") that lists the items; choosing one
// selects it ("itemselect", wParam new index, lParam old) and closes the
// window. The drop-down window has the class "ComboWnd"; its list layout is
// named after the combo with "_list" appended and takes the combo's virtual
// window name.
#pragma once

#include "platform/dui/controls/List.h"
#include "platform/dui/core/StateImages.h"

namespace DuiLib {

class CComboWnd;

class CComboUI : public TStateImagesUI<CContainerUI>, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;

    CDuiString GetText() const override;
    void SetEnabled(bool enable = true) override;
    bool Activate() override;
    void DoInit() override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    bool IsDropped() const { return m_pWindow != nullptr; }
    // Closes the drop-down window if it is open.
    void CloseDropDown();
    HWND GetDropDownWindow() const;
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
    CDuiString GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }

    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc) {
        m_rcTextPadding = rc;
        Invalidate();
    }

    void SetPos(RECT rc, bool needInvalidate = true) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    friend class CComboWnd;
    void DropDownClosed();

    CComboWnd* m_pWindow = nullptr;
    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
    SIZE m_szDropBox{0, 150};
    CDuiString m_sDropBoxAttributes;
    RECT m_rcTextPadding{4, 0, 4, 0};
    UINT m_uButtonState = 0;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
};

} // namespace DuiLib
