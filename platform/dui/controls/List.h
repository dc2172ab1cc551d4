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

// The text colour of a row by its state from the list's "item..." colours
// (disabled, selected, hot, else the item colour; the manager's default text
// colour when that is unset).
DWORD ListItemTextColor(const TListInfoUI& info, CPaintManagerUI* manager, bool enabled, bool selected,
                        bool hot);

// Applies a list's "item..." attributes to its list information.
bool SetListInfoAttribute(TListInfoUI& info, LPCTSTR name, LPCTSTR value);

// A list owner's bookkeeping of its rows (a list, a combo). AsListItem: the
// row interface of a control, or null. NumberListRows: the rows from `from`
// on learn their index. ListRowAdded: the row now at index gets its owner,
// the selected index follows its row and the rows are numbered again.
// ListRowRemoved: the row at index left; the selection is cleared when it
// was that row, else it follows its row.
IListItemUI* AsListItem(CControlUI* control);
void NumberListRows(const IContainerUI& rows, int from);
void ListRowAdded(const IContainerUI& rows, CControlUI* owner, int index, int& curSel);
// The same for `count` rows added from index on.
void ListRowsAdded(const IContainerUI& rows, CControlUI* owner, int index, int count, int& curSel);
void ListRowRemoved(const IContainerUI& rows, int index, int& curSel);

// A list may have a header (a "ListHeader" child): it sits above the rows,
// outside the scrolled area, and is no row (GetCount and indexes count rows).
class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    ~CListUI() override;
    CControlUI* GetHeader() const { return m_pHeader; }
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    // Rows in their order at `index`, the list updated once.
    bool AddRowsAt(const std::vector<CControlUI*>& rows, int index);
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int index) override;
    // A row of this list answers from the index it keeps (checked against
    // the row at that place), so finding a row does not walk the list.
    int GetItemIndex(CControlUI* control) const override;

    int GetCurSel() const override { return m_iCurSel; }
    // Selects the row (-1 clears the selection); "itemselect" when notify.
    bool SelectItem(int index, bool notify = true);
    bool SelectItem(int index, bool takeFocus, bool triggerEvent) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    void EnsureVisible(int index);
    void Scroll(int dx, int dy);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    // The rows start below the header.
    RECT GetInset() const override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(SIZE offset, bool needInvalidate = true) override;
    // Rows scrolled into view are laid out.
    void SetScrollPos(SIZE pos, bool msg = true) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;

protected:
    bool SetHeader(CControlUI* header);
    int HeaderHeight() const;

    CControlUI* m_pHeader = nullptr;
    // Without a scroll step, a line of a list is a row: the height of its
    // first visible row (and the padding after it).
    SIZE GetScrollLineSize() const override;
    void Reindex(int from);
    // Only the rows in view are laid out (the others take their place, and
    // their layout waits until they are scrolled into view): a change in a
    // list of thousands of rows lays out the few it shows.
    bool LaysOutShownChildrenOnly() const override { return true; }
    void LayOutRowsInView();

    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
};

// What every list row does on top of the control it is (a plain control or
// a horizontal layout): its index and owner list, selection, the hot state,
// "itemactivate" on activation, mouse events handed to the list, the row
// background, and the row height from the list's font.
template <class TBase> class CListItemBaseUI : public TBase, public IListItemUI {
public:
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override;
    void SetVisible(bool visible = true) override;
    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    // The fixed size, or the list font's height plus 8 without a fixed height.
    SIZE EstimateRowSize() const;

    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
};

extern template class CListItemBaseUI<CControlUI>;
extern template class CListItemBaseUI<CHorizontalLayoutUI>;

class CListElementUI : public CListItemBaseUI<CControlUI> {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    bool IsExpanded() const override { return false; }
    bool Expand(bool expand = true) override {
        (void)expand;
        return false;
    }
};

class CListLabelElementUI : public CListElementUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    SIZE EstimateSize(SIZE available) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void DrawItemText(HDC hDC, const RECT& rcItem);
};

class CListContainerElementUI : public CListItemBaseUI<CHorizontalLayoutUI> {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    bool IsExpanded() const override { return m_bExpanded; }
    bool Expand(bool expand = true) override;
    // Without a fixed height a row is as high as its list's font plus 8.
    SIZE EstimateSize(SIZE available) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;

protected:
    bool m_bExpanded = false;
};

} // namespace DuiLib
