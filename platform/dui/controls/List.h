// Lists: CListUI (rows stacked vertically, one selected row, scrolling),
// rows CListLabelElementUI (a text row) and CListContainerElementUI (a row
// holding controls, usually built from a sub-skin). A press on a row sends
// "itemclick" (sender: the row) and then selects it: "itemselect" (sender:
// the list, wParam new index, lParam old). A right press sends "itemrclick",
// a double click "itemactivate".
#pragma once

#include "platform/dui/core/Layout.h"

namespace DuiLib {

struct TListInfoUI {
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding{4, 0, 4, 0};
    DWORD dwTextColor = 0;
    DWORD dwBkColor = 0;
    DWORD dwSelectedTextColor = 0;
    DWORD dwSelectedBkColor = 0xFFC1E3FF;
    DWORD dwHotTextColor = 0;
    DWORD dwHotBkColor = 0xFFE9F5FF;
    DWORD dwDisabledTextColor = 0xFFA7A6AA;
    DWORD dwDisabledBkColor = 0;
    DWORD dwLineColor = 0;
    CDuiString sBkImage;
    CDuiString sSelectedImage;
    CDuiString sHotImage;
    CDuiString sDisabledImage;
    bool bShowHtml = false;
    bool bAlternateBk = false;
};

class IListOwnerUI {
public:
    virtual ~IListOwnerUI() = default;
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus, bool triggerEvent) = 0;
    virtual void DoEvent(TEventUI& event) = 0;
};

class IListItemUI {
public:
    virtual ~IListItemUI() = default;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true, bool triggerEvent = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool expand = true) = 0;
};

// Applies a list's "item..." attributes to its list information.
bool SetListInfoAttribute(TListInfoUI& info, LPCTSTR name, LPCTSTR value);

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int index) override;

    int GetCurSel() const override { return m_iCurSel; }
    // Selects the row (-1 clears the selection); "itemselect" when notify.
    bool SelectItem(int index, bool notify = true);
    bool SelectItem(int index, bool takeFocus, bool triggerEvent) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    void EnsureVisible(int index);
    void Scroll(int dx, int dy);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

protected:
    void Reindex(int from);

    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
};

class CListElementUI : public CControlUI, public IListItemUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override;
    bool IsExpanded() const override { return false; }
    bool Expand(bool expand = true) override {
        (void)expand;
        return false;
    }
    void SetVisible(bool visible = true) override;
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
};

class CListLabelElementUI : public CListElementUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    SIZE EstimateSize(SIZE available) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void DrawItemText(HDC hDC, const RECT& rcItem);
};

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override;
    bool IsExpanded() const override { return m_bExpanded; }
    bool Expand(bool expand = true) override;
    void SetVisible(bool visible = true) override;
    bool Activate() override;
    // Without a fixed height a row is as high as its list's font plus 8.
    SIZE EstimateSize(SIZE available) override;
    void DoEvent(TEventUI& event) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    bool m_bExpanded = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
};

} // namespace DuiLib
