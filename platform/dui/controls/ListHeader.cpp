/*
 * Registers the list header row and header item controls under "ListHeader" and "ListHeaderItem"
 * and implements both. The header row is a horizontal layout that takes 24 as its height when its
 * own estimate gives none. A header item is a label with an optional separator band at its right
 * edge. Over that band it shows the resize cursor, and a press there starts a drag in which mouse
 * moves set the item's fixed width. The release that ends a drag sends nothing, while any other
 * release inside the item sends "headerclick".
 */
#include "platform/dui/controls/ListHeader.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace DuiLib {
namespace {
// Height used when the horizontal layout estimates a height of zero.
constexpr int kDefaultHeaderHeight = 24;
} // namespace

const ControlTag<CListHeaderUI> kListHeaderTag(L"ListHeader");
const ControlTag<CListHeaderItemUI> kListHeaderItemTag(L"ListHeaderItem");

LPCTSTR CListHeaderUI::GetClass() const {
    return L"ListHeaderUI";
}

LPVOID CListHeaderUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ListHeader"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
    SIZE sz = CHorizontalLayoutUI::EstimateSize(available);
    if (sz.cy == 0)
        sz.cy = kDefaultHeaderHeight;
    return sz;
}

LPCTSTR CListHeaderItemUI::GetClass() const {
    return L"ListHeaderItemUI";
}

LPVOID CListHeaderItemUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ListHeaderItem"))
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetControlFlags() const {
    // A disabled item, or one without a separator, asks for no set-cursor events.
    return IsEnabled() && m_iSepWidth > 0 ? UIFLAG_SETCURSOR : 0;
}

bool CListHeaderItemUI::OnSeparator(POINT pt) const {
    // The band is the last m_iSepWidth pixels of the item, half-open: with right 200 and sepwidth
    // 4, x runs from 196 to 199.
    return m_iSepWidth > 0 && pt.x >= m_rcItem.right - m_iSepWidth && pt.x < m_rcItem.right &&
           pt.y >= m_rcItem.top && pt.y < m_rcItem.bottom;
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (m_pManager && IsEnabled() && OnSeparator(event.ptMouse))
            m_pManager->SetCursor(IDC_SIZEWE);
        else
            CLabelUI::DoEvent(event);
        return;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled() && OnSeparator(event.ptMouse)) {
            m_bDragging = true;
            // The grab offset keeps the edge under the same point of the pointer: a press at x 198
            // on right 200 keeps 2, so a move to 250 on left 100 sets width 152.
            m_iGrabOffset = m_rcItem.right - event.ptMouse.x;
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            // The edge follows the pointer (the column keeps at least its minimum).
            const int width = std::max(static_cast<int>(event.ptMouse.x + m_iGrabOffset - m_rcItem.left),
                                       std::max(GetMinWidth(), m_iSepWidth));
            // Moves that leave the width the same set nothing.
            if (width != GetFixedWidth())
                SetFixedWidth(width);
        }
        return;
    case UIEVENT_BUTTONUP:
        // A release that ends a drag is swallowed, so resizing never counts as a header click.
        if (m_bDragging) {
            m_bDragging = false;
            return;
        }
        if (IsEnabled() && m_pManager && win::PtInRect(m_rcItem, event.ptMouse))
            m_pManager->SendNotify(this, DUI_MSGTYPE_HEADERCLICK);
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    int n = 0;
    if (Is(name, L"sepwidth")) {
        // A negative or unparsable value leaves the width unchanged; 0 turns the separator off.
        if (ParseInt(value ? value : L"", n) && n >= 0)
            m_iSepWidth = n;
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
