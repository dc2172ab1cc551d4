/*
 * Implements the list: a vertical layout of rows plus an optional header, which the list owns and
 * lays out above the rows. Rows get their selection, owner and painting from CListItemBaseUI,
 * built on CControlUI for label rows or CHorizontalLayoutUI for container rows. Shared state is
 * kept in step after every insert, remove or move: the list's m_iCurSel, and each row's owner
 * pointer and stored index, maintained by ListRowsAdded, ListRowRemoved and NumberListRows.
 * Selection runs both ways: the list selects and deselects rows, and a row that selects itself
 * asks its owner to select its index. Row colours and images come from the owner's TListInfoUI,
 * which the item* attributes fill.
 */
#include "platform/dui/controls/List.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace DuiLib {
namespace {
// Background of a row by its state, from the owner's list information.
void PaintRowBk(HDC hDC, CPaintManagerUI* pm, const RECT& rc, const RECT& paint, TListInfoUI* info,
                bool enabled, bool selected, bool hot) {
    // Without list information nothing is drawn. The state is chosen as disabled, then selected,
    // then hot, and an unset (0 or empty) value keeps the normal background. The colour fills only
    // the paint rectangle, the image is drawn over the row clipped to it, and the line is the
    // row's bottom pixel row.
    if (!info)
        return;
    DWORD color = info->dwBkColor;
    CDuiString image = info->sBkImage;
    if (!enabled) {
        if (info->dwDisabledBkColor)
            color = info->dwDisabledBkColor;
        if (!info->sDisabledImage.IsEmpty())
            image = info->sDisabledImage;
    } else if (selected) {
        if (info->dwSelectedBkColor)
            color = info->dwSelectedBkColor;
        if (!info->sSelectedImage.IsEmpty())
            image = info->sSelectedImage;
    } else if (hot) {
        if (info->dwHotBkColor)
            color = info->dwHotBkColor;
        if (!info->sHotImage.IsEmpty())
            image = info->sHotImage;
    }
    if (color)
        CRenderEngine::DrawColor(hDC, paint, color);
    if (!image.IsEmpty())
        CRenderEngine::DrawImageString(hDC, pm, rc, paint, image);
    if (info->dwLineColor)
        CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, 1,
                                info->dwLineColor);
}

// Row events shared by both row kinds.
template <class Row>
bool RowEvent(Row* row, TEventUI& event, UINT& state, IListOwnerUI* owner, CPaintManagerUI* pm) {
    // Returns true when the event is fully handled here, so the base DoEvent is skipped.
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        // A click on an enabled row sends the click notification before selecting the row, so
        // handlers see the click while the old selection is still in place. Clicks on a disabled
        // row are still swallowed.
        if (row->IsEnabled()) {
            if (pm)
                pm->SendNotify(row, event.Type == UIEVENT_BUTTONDOWN ? DUI_MSGTYPE_ITEMCLICK
                                                                     : DUI_MSGTYPE_ITEMRCLICK);
            row->Select();
            row->Invalidate();
        }
        return true;
    case UIEVENT_DBLCLICK:
        if (row->IsEnabled())
            row->Activate();
        return true;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
    case UIEVENT_MOUSEMOVE:
        return true;
    case UIEVENT_MOUSEENTER:
        // Only enabled rows turn hot, but leaving always clears hot. Both cases return false, so
        // the base control also sees enter and leave.
        if (row->IsEnabled())
            state |= UISTATE_HOT;
        row->Invalidate();
        return false;
    case UIEVENT_MOUSELEAVE:
        state &= ~UISTATE_HOT;
        row->Invalidate();
        return false;
    case UIEVENT_KEYDOWN:
    case UIEVENT_SCROLLWHEEL:
        // Keys and the wheel go to the owning list, so arrow keys move the list's selection and
        // the wheel scrolls it even while a row has the focus.
        if (owner) {
            owner->DoEvent(event);
            return true;
        }
        return false;
    default:
        return false;
    }
}
} // namespace

const ControlTag<CListUI> kListTag(L"List");
const ControlTag<CListLabelElementUI> kListLabelElementTag(L"ListLabelElement");
const ControlTag<CListContainerElementUI> kListContainerElementTag(L"ListContainerElement");

// Returns true for every name it knows, even when the value does not parse. It returns false only
// for unknown names, so the caller can pass those on.
bool SetListInfoAttribute(TListInfoUI& info, LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    int n = 0;
    RECT rc{};
    if (Is(name, L"itemfont")) {
        if (ParseInt(v, n))
            info.nFont = n;
    } else if (Is(name, L"itemalign"))
        ApplyAlign(v, info.uTextStyle);
    else if (Is(name, L"itemvalign"))
        ApplyVAlign(v, info.uTextStyle);
    else if (Is(name, L"itemendellipsis"))
        info.uTextStyle =
            ParseBool(v) ? (info.uTextStyle | DT_END_ELLIPSIS) : (info.uTextStyle & ~DT_END_ELLIPSIS);
    else if (Is(name, L"itemtextpadding")) {
        if (ParseRect(v, rc))
            info.rcTextPadding = rc;
    } else if (Is(name, L"itemtextcolor")) {
        if (ParseColor(v, c))
            info.dwTextColor = c;
    } else if (Is(name, L"itembkcolor")) {
        if (ParseColor(v, c))
            info.dwBkColor = c;
    } else if (Is(name, L"itembkimage"))
        info.sBkImage = value;
    else if (Is(name, L"itemselectedtextcolor")) {
        if (ParseColor(v, c))
            info.dwSelectedTextColor = c;
    } else if (Is(name, L"itemselectedbkcolor")) {
        if (ParseColor(v, c))
            info.dwSelectedBkColor = c;
    } else if (Is(name, L"itemselectedimage"))
        info.sSelectedImage = value;
    else if (Is(name, L"itemhottextcolor")) {
        if (ParseColor(v, c))
            info.dwHotTextColor = c;
    } else if (Is(name, L"itemhotbkcolor")) {
        if (ParseColor(v, c))
            info.dwHotBkColor = c;
    } else if (Is(name, L"itemhotimage"))
        info.sHotImage = value;
    else if (Is(name, L"itemdisabledtextcolor")) {
        if (ParseColor(v, c))
            info.dwDisabledTextColor = c;
    } else if (Is(name, L"itemdisabledbkcolor")) {
        if (ParseColor(v, c))
            info.dwDisabledBkColor = c;
    } else if (Is(name, L"itemdisabledimage"))
        info.sDisabledImage = value;
    else if (Is(name, L"itemlinecolor")) {
        if (ParseColor(v, c))
            info.dwLineColor = c;
    } else if (Is(name, L"itemshowhtml"))
        info.bShowHtml = ParseBool(v);
    else if (Is(name, L"alternatebk"))
        info.bAlternateBk = ParseBool(v);
    else
        return false;
    return true;
}

// --- row bookkeeping -----------------------------------------------------------

IListItemUI* AsListItem(CControlUI* control) {
    // Yields null both for a null control and for a control with no ListItem interface.
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

void NumberListRows(const IContainerUI& rows, int from) {
    // Every slot from `from` onwards is numbered with its container position. Controls that are
    // not list items are skipped but still take up a position, so the stored indexes always match
    // GetItemAt.
    for (int i = std::max(0, from); i < rows.GetCount(); ++i)
        if (IListItemUI* item = AsListItem(rows.GetItemAt(i)))
            item->SetIndex(i);
}

void ListRowAdded(const IContainerUI& rows, CControlUI* owner, int index, int& curSel) {
    ListRowsAdded(rows, owner, index, 1, curSel);
}

// Inserting at or before the selection pushes it down. With the selection at 3, adding 2 rows at
// index 1 moves it to 5, while adding them at 4 leaves it at 3.
void ListRowsAdded(const IContainerUI& rows, CControlUI* owner, int index, int count, int& curSel) {
    for (int i = index; i < index + count; ++i)
        if (IListItemUI* item = AsListItem(rows.GetItemAt(i)))
            item->SetOwner(owner);
    if (curSel >= index)
        curSel += count;
    NumberListRows(rows, index);
}

void ListRowRemoved(const IContainerUI& rows, int index, int& curSel) {
    // If the selected row itself is removed, there is no selection. If an earlier row is removed,
    // the selection moves up, for example from 5 to 4 when row 2 is removed.
    if (index == curSel)
        curSel = -1;
    else if (index < curSel)
        --curSel;
    NumberListRows(rows, index);
}

// --- CListUI ------------------------------------------------------------------

CListUI::CListUI() = default;

CListUI::~CListUI() {
    // The header is not one of the layout's items, so the list deletes it itself.
    delete m_pHeader;
}

bool CListUI::SetHeader(CControlUI* header) {
    // The old header's names are taken out of the manager before it is deleted. The new header
    // gets this list as its parent, with or without a manager, and starts hidden if the list is
    // hidden.
    if (m_pHeader && m_pManager)
        m_pManager->RemoveNamedSubtree(m_pHeader);
    delete m_pHeader;
    m_pHeader = header;
    if (m_pManager)
        m_pManager->InitControls(header, this);
    else
        header->SetManager(nullptr, this, false);
    if (!IsVisible())
        header->SetInternVisible(false);
    NeedUpdate();
    return true;
}

int CListUI::HeaderHeight() const {
    if (!m_pHeader || !m_pHeader->IsVisible())
        return 0;
    // Returns 0 without a visible header. Otherwise the header's estimate at the list's width
    // gives the height.
    return m_pHeader->EstimateSize(SIZE{GetWidth(), 0}).cy;
}

RECT CListUI::GetInset() const {
    RECT inset = CVerticalLayoutUI::GetInset();
    // Rows are laid out below the header. For example, an inset top of 2 and a header of 24 make
    // the rows start at 26.
    inset.top += HeaderHeight();
    return inset;
}

void CListUI::SetPos(RECT rc, bool needInvalidate) {
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    if (!m_pHeader || !m_pHeader->IsVisible())
        return;
    // Uses the base inset, without the header height, so the header sits directly under the list's
    // own top inset and spans its width between the side insets.
    const RECT inset = CVerticalLayoutUI::GetInset();
    const int top = rc.top + inset.top;
    m_pHeader->SetPos(RECT{rc.left + inset.left, top, rc.right - inset.right, top + HeaderHeight()}, false);
}

void CListUI::Move(SIZE offset, bool needInvalidate) {
    CVerticalLayoutUI::Move(offset, needInvalidate);
    if (m_pHeader)
        m_pHeader->Move(offset, false);
}

void CListUI::SetScrollPos(SIZE pos, bool msg) {
    CVerticalLayoutUI::SetScrollPos(pos, msg);
    // After a scroll, the rows that have come into view are laid out.
    LayOutRowsInView();
}

void CListUI::LayOutRowsInView() {
    const RECT view = InnerRect(m_rcItem);
    RECT shown{};
    // Only visible, non-floating rows that still need an update and overlap the inner rectangle
    // get SetPos again at their current position. Rows out of view stay pending until scrolled in.
    for (CControlUI* row : m_items)
        if (row->IsVisible() && !row->IsFloat() && row->IsUpdateNeeded() &&
            win::IntersectRect(&shown, row->GetPos(), view))
            row->SetPos(row->GetPos(), false);
}

bool CListUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // A false result from the base means painting stopped at stopControl, so the header is not
    // painted. Otherwise the header is drawn after the rows, over them, clipped to the list.
    if (!CVerticalLayoutUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    if (m_pHeader && m_pHeader->IsVisible()) {
        RECT paint{};
        if (win::IntersectRect(&paint, rcPaint, m_rcItem))
            return m_pHeader->DoPaint(hDC, paint, stopControl);
    }
    return true;
}

void CListUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // The header is given the manager, with this list as its parent, before the list and its rows.
    if (m_pHeader)
        m_pHeader->SetManager(manager, this, init);
    CVerticalLayoutUI::SetManager(manager, parent, init);
}

CControlUI* CListUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    // The header is searched before the rows. For hit tests it is searched only when the point
    // inside data lies within the header's rectangle.
    if (m_pHeader && (!(flags & UIFIND_VISIBLE) || IsVisible())) {
        const bool hitTest = (flags & UIFIND_HITTEST) != 0;
        if (!hitTest || win::PtInRect(m_pHeader->GetPos(), *static_cast<const POINT*>(data)))
            if (CControlUI* found = m_pHeader->FindControl(proc, data, flags))
                return found;
    }
    return CVerticalLayoutUI::FindControl(proc, data, flags);
}

void CListUI::SetVisible(bool visible) {
    CVerticalLayoutUI::SetVisible(visible);
    // Reads IsVisible after the base call, so the header follows the list's actual visibility, not
    // the argument.
    if (m_pHeader)
        m_pHeader->SetInternVisible(IsVisible());
}

void CListUI::SetInternVisible(bool visible) {
    CVerticalLayoutUI::SetInternVisible(visible);
    if (m_pHeader)
        m_pHeader->SetInternVisible(IsVisible());
}

LPCTSTR CListUI::GetClass() const {
    return L"ListUI";
}

LPVOID CListUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"List"))
        return static_cast<CListUI*>(this);
    if (Is(name, L"IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const {
    return UIFLAG_TABSTOP;
}

void CListUI::Reindex(int from) {
    NumberListRows(*this, from);
}

bool CListUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    // A control with the ListHeader interface replaces the header instead of becoming a row, so
    // the selection and the row indexes are left alone.
    if (control && control->GetInterface(L"ListHeader"))
        return SetHeader(control);
    if (!CVerticalLayoutUI::AddAt(control, index))
        return false;
    ListRowAdded(*this, this, index, m_iCurSel);
    return true;
}

bool CListUI::AddRowsAt(const std::vector<CControlUI*>& rows, int index) {
    // The whole batch is checked first: one null or header control rejects all of it before
    // anything is inserted. The rows are then owned and renumbered in one pass.
    for (CControlUI* row : rows)
        if (!row || row->GetInterface(L"ListHeader"))
            return false;
    if (!AddRangeAt(rows, index))
        return false;
    ListRowsAdded(*this, this, index, static_cast<int>(rows.size()), m_iCurSel);
    return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    // A control that is not in this list gives -1 and is reported as not removed.
    if (index < 0)
        return false;
    return RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy))
        return false;
    ListRowRemoved(*this, index, m_iCurSel);
    return true;
}

void CListUI::RemoveAll() {
    // The selection is cleared before the base removes the rows.
    m_iCurSel = -1;
    CVerticalLayoutUI::RemoveAll();
}

int CListUI::GetItemIndex(CControlUI* control) const {
    if (IListItemUI* item = AsListItem(control)) {
        // Every row added here was given this list as its owner, so a row
        // owned elsewhere (or by no list) is not one of ours.
        if (item->GetOwner() != static_cast<const IListOwnerUI*>(this))
            return -1;
        // Fast path: if the row's stored index is 4 and slot 4 holds this control, 4 is returned
        // without asking the container.
        const int at = item->GetIndex();
        if (GetItemAt(at) == control)
            return at;
        // A row taken out of this list keeps its owner and an old index.
    }
    return CVerticalLayoutUI::GetItemIndex(control);
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    // The old position is read before the move. If the moved row was the selected one, the
    // selection follows it. All rows are renumbered, because a move shifts rows on both sides of
    // it.
    const int old = GetItemIndex(control);
    if (!CVerticalLayoutUI::SetItemIndex(control, index))
        return false;
    if (m_iCurSel == old)
        m_iCurSel = index;
    Reindex(0);
    return true;
}

bool CListUI::SelectItem(int index, bool notify) {
    // This overload never takes the focus.
    return SelectItem(index, false, notify);
}

bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
    // Selecting the current index again succeeds without any notification.
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    if (old >= 0) {
        // The old row is deselected without an event, and the list is left with no selection from
        // here on.
        if (IListItemUI* item = AsListItem(GetItemAt(old)))
            item->Select(false, false);
        m_iCurSel = -1;
    }
    if (index < 0) {
        // With a negative index the call just clears the selection. It notifies (wParam -1, lParam
        // the old index) only when something was selected before.
        if (triggerEvent && m_pManager && old >= 0)
            m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(-1), old);
        return true;
    }
    CControlUI* control = GetItemAt(index);
    IListItemUI* item = AsListItem(control);
    // A missing, non-list or disabled row gives false, and the earlier selection stays cleared.
    if (!item || !control->IsEnabled())
        return false;
    // m_iCurSel is set before item->Select, so the row's call back into SelectItem finds the index
    // already current and returns at once.
    m_iCurSel = index;
    item->Select(true, false);
    EnsureVisible(index);
    if (takeFocus)
        control->SetFocus();
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel), old);
    return true;
}

void CListUI::EnsureVisible(int index) {
    CControlUI* c = GetItemAt(index);
    if (!c)
        return;
    // Rows just added or shown may have made the scroll bar appear: the
    // layout is brought up to date before it is looked at.
    if (m_pManager)
        m_pManager->UpdateLayout();
    if (!m_pVerticalScrollBar || !m_pVerticalScrollBar->IsVisible())
        return;
    const RECT inner = GetClientPos();
    const RECT rc = c->GetPos();
    SIZE pos = GetScrollPos();
    // Scrolls by the smallest amount. With the view's top at 100 and the row's top at 80, it
    // scrolls up 20. With the view's bottom at 300 and the row's bottom at 330, it scrolls down
    // 30. A row already fully inside causes no scroll.
    if (rc.top < inner.top)
        pos.cy -= inner.top - rc.top;
    else if (rc.bottom > inner.bottom)
        pos.cy += rc.bottom - inner.bottom;
    else
        return;
    SetScrollPos(pos);
}

SIZE CListUI::GetScrollLineSize() const {
    SIZE line = CVerticalLayoutUI::GetScrollLineSize();
    // A set step size wins. Otherwise one line is the first visible row's height plus the child
    // padding, for example 24 + 2 = 26. A first visible row of height 0 keeps the base line size.
    if (GetScrollStepSize() > 0)
        return line;
    for (CControlUI* row : m_items) {
        if (!row->IsVisible())
            continue;
        if (row->GetHeight() > 0)
            line.cy = row->GetHeight() + GetChildPadding();
        break;
    }
    return line;
}

void CListUI::Scroll(int dx, int dy) {
    SIZE pos = GetScrollPos();
    // Scrolls relative to the current position.
    SetScrollPos(SIZE{pos.cx + dx, pos.cy + dy});
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN) {
        // Up and Down search from the row next to the current selection. Home and End search from
        // the first and last row. The selection takes the focus and sends its notification. Other
        // keys go to the base layout.
        switch (event.chKey) {
        case win::VK_UP:
            SelectItem(FindSelectable(m_iCurSel - 1, false), true, true);
            return;
        case win::VK_DOWN:
            SelectItem(FindSelectable(m_iCurSel + 1, true), true, true);
            return;
        case win::VK_HOME:
            SelectItem(FindSelectable(0, true), true, true);
            return;
        case win::VK_END:
            SelectItem(FindSelectable(GetCount() - 1, false), true, true);
            return;
        default:
            break;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // Any item* or alternatebk attribute changes how rows look, so the list repaints. The header
    // attributes are dropped, and everything else goes to the layout.
    if (SetListInfoAttribute(m_ListInfo, name, value)) {
        Invalidate();
        return;
    }
    if (Is(name, L"header") || Is(name, L"headerbkimage"))
        return; // lists here have no header
    CVerticalLayoutUI::SetAttribute(name, value);
}

// --- rows ----------------------------------------------------------------------

template <class TBase> LPVOID CListItemBaseUI<TBase>::GetInterface(LPCTSTR name) {
    // This is the IListItemUI pointer that AsListItem and the list's bookkeeping rely on.
    if (Is(name, L"ListItem"))
        return static_cast<IListItemUI*>(this);
    return TBase::GetInterface(name);
}

template <class TBase> UINT CListItemBaseUI<TBase>::GetControlFlags() const {
    return UIFLAG_WANTRETURN;
}

template <class TBase> void CListItemBaseUI<TBase>::SetOwner(CControlUI* owner) {
    // A control without the IListOwner interface leaves the row with no owner.
    m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
}

template <class TBase> void CListItemBaseUI<TBase>::SetVisible(bool visible) {
    TBase::SetVisible(visible);
    // A selected row that is hidden gives up its selection and tells the owner to select nothing,
    // with an event, so the list never keeps a hidden row selected.
    if (!this->IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner)
            m_pOwner->SelectItem(-1, false, true);
    }
}

template <class TBase> bool CListItemBaseUI<TBase>::Select(bool select, bool triggerEvent) {
    // Disabled rows refuse. Asking for the current state succeeds without work. Only selecting
    // reports to the owner, with this row's index, which lets the owner deselect the previous row.
    if (!this->IsEnabled())
        return false;
    if (select == m_bSelected)
        return true;
    m_bSelected = select;
    if (select && m_pOwner)
        m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    this->Invalidate();
    return true;
}

template <class TBase> bool CListItemBaseUI<TBase>::Activate() {
    // If the base activation fails, no itemactivate notification is sent.
    if (!CControlUI::Activate())
        return false;
    if (this->m_pManager)
        this->m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

template <class TBase> void CListItemBaseUI<TBase>::DoEvent(TEventUI& event) {
    // While the row ignores the mouse, its mouse events are passed to the list instead.
    if (!this->IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        return;
    }
    if (RowEvent(this, event, m_uButtonState, m_pOwner, this->m_pManager))
        return;
    TBase::DoEvent(event);
}

template <class TBase> void CListItemBaseUI<TBase>::DrawItemBk(HDC hDC, const RECT& rcItem) {
    // The colours come from the owner's list information. A row without an owner draws no state
    // background.
    PaintRowBk(hDC, this->m_pManager, rcItem, this->m_rcPaint, m_pOwner ? m_pOwner->GetListInfo() : nullptr,
               this->IsEnabled(), m_bSelected, (m_uButtonState & UISTATE_HOT) != 0);
}

template <class TBase> SIZE CListItemBaseUI<TBase>::EstimateRowSize() const {
    // A fixed height returns the whole fixed size. Otherwise the height is the list's item font
    // plus 8, for example 14 + 8 = 22, or 20 without a manager. The width is the fixed width, or
    // 0.
    if (this->m_cxyFixed.cy > 0)
        return this->m_cxyFixed;
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    int h = 20;
    if (this->m_pManager)
        h = this->m_pManager->GetFontInfo(info ? info->nFont : -1)->iHeight + 8;
    return SIZE{this->m_cxyFixed.cx, h};
}

// The template's members are defined in this file, so both row bases are instantiated here.
template class CListItemBaseUI<CControlUI>;
template class CListItemBaseUI<CHorizontalLayoutUI>;

// --- CListElementUI -------------------------------------------------------------

LPCTSTR CListElementUI::GetClass() const {
    return L"ListElementUI";
}

LPVOID CListElementUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ListElement"))
        return this;
    return CListItemBaseUI::GetInterface(name);
}

LPCTSTR CListLabelElementUI::GetClass() const {
    return L"ListLabelElementUI";
}

LPVOID CListLabelElementUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ListLabelElement"))
        return this;
    return CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
    (void)available;
    return EstimateRowSize();
}

bool CListLabelElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)stopControl;
    // m_rcPaint keeps the clip that DrawItemBk uses. A row outside the paint area draws nothing
    // but returns true, so painting goes on.
    if (!win::IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    // The state background goes first, then the row's own colour and image, then the text, and the
    // border last so it stays on top.
    DrawItemBk(hDC, m_rcItem);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    DrawItemText(hDC, m_rcItem);
    PaintBorder(hDC);
    return true;
}

DWORD ListItemTextColor(const TListInfoUI& info, CPaintManagerUI* manager, bool enabled, bool selected,
                        bool hot) {
    // A disabled row always takes the disabled colour. Selected and hot colours apply only when
    // they are set. A result of 0 becomes the manager's default font colour.
    DWORD color = info.dwTextColor;
    if (!enabled)
        color = info.dwDisabledTextColor;
    else if (selected && info.dwSelectedTextColor)
        color = info.dwSelectedTextColor;
    else if (hot && info.dwHotTextColor)
        color = info.dwHotTextColor;
    if (color == 0 && manager)
        color = manager->GetDefaultFontColor();
    return color;
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem) {
    if (m_sText.IsEmpty())
        return;
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    TListInfoUI fallback;
    // A row without an owner falls back to default list information.
    if (!info)
        info = &fallback;
    const DWORD color =
        ListItemTextColor(*info, m_pManager, IsEnabled(), m_bSelected, (m_uButtonState & UISTATE_HOT) != 0);
    RECT rc = DeflateRect(rcItem, info->rcTextPadding);
    if (info->bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, info->nFont, info->uTextStyle);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, info->nFont, info->uTextStyle);
}

// --- CListContainerElementUI --------------------------------------------------

LPCTSTR CListContainerElementUI::GetClass() const {
    return L"ListContainerElementUI";
}

LPVOID CListContainerElementUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ListContainerElement"))
        return this;
    return CListItemBaseUI::GetInterface(name);
}

bool CListContainerElementUI::Expand(bool expand) {
    // Only records the flag; nothing is re-laid out or repainted here.
    m_bExpanded = expand;
    return true;
}

SIZE CListContainerElementUI::EstimateSize(SIZE available) {
    (void)available;
    return EstimateRowSize();
}

bool CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // m_rcPaint is set for DrawItemBk. The state background is painted under the children, which
    // the horizontal layout then paints.
    if (!win::IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    DrawItemBk(hDC, m_rcItem);
    return CHorizontalLayoutUI::DoPaint(hDC, rcPaint, stopControl);
}

} // namespace DuiLib
