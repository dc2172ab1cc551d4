/*
 * Gives the container class its identity and implements a scroll bar that paints its own track and
 * thumb and turns clicks and drags into scroll calls on its owner. The bar keeps a range and a
 * position. GetThumbRect derives the thumb from them and from m_rcItem, and both painting and
 * mouse handling rely on it, so m_rcItem must hold the bar's placed rectangle first. During a drag
 * the bar sets the owner's scroll position, not its own m_nScrollPos.
 */
#include "platform/dui/core/Container.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ContainerImpl.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace DuiLib {
const ControlTag<CContainerUI> kContainerTag(L"Container");
const ControlTag<CScrollBarUI> kScrollBarTag(L"ScrollBar");

// Explicit instantiation compiles the members of TContainerUI<CControlUI> defined at this point in
// this file.
template class TContainerUI<CControlUI>;

LPCTSTR CContainerUI::GetClass() const {
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR name) {
    // Returns the CContainerUI-typed pointer, so a caller casting the result gets that subobject's
    // address; other names go to the template base.
    if (Is(name, L"Container"))
        return static_cast<CContainerUI*>(this);
    return TContainerUI::GetInterface(name);
}

// --- CScrollBarUI ------------------------------------------------------------

CScrollBarUI::CScrollBarUI() = default;

LPCTSTR CScrollBarUI::GetClass() const {
    return L"ScrollBarUI";
}

LPVOID CScrollBarUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ScrollBar"))
        return this;
    return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
    m_bHorizontal = horizontal;
}

void CScrollBarUI::SetScrollRange(int range) {
    // A negative range becomes 0, and the position is pulled back inside: shrinking to 100 with
    // position 300 leaves 100.
    m_nRange = std::max(0, range);
    if (m_nScrollPos > m_nRange)
        m_nScrollPos = m_nRange;
}

void CScrollBarUI::SetScrollPos(int pos) {
    // Clamped into [0, range], so set the range first: with range 0, every position becomes 0.
    m_nScrollPos = std::clamp(pos, 0, m_nRange);
}

RECT CScrollBarUI::GetThumbRect() const {
    RECT rc = m_rcItem;
    const int length = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // Thumb length is length²/(length+range), but never less than the thickness: length 200 with
    // range 600 gives 50, and range 0 gives all 200. The max(1, ...) avoids a zero divisor.
    const int thumb = std::max(m_nThickness, length * length / std::max(1, length + m_nRange));
    const int travel = length - thumb;
    // Scales the position onto the free travel: travel 150 with position 300 of 600 gives 75.
    const int offset = m_nRange > 0 ? travel * m_nScrollPos / m_nRange : 0;
    if (m_bHorizontal)
        return RECT{rc.left + offset, rc.top, rc.left + offset + thumb, rc.bottom};
    return RECT{rc.left, rc.top + offset, rc.right, rc.top + offset + thumb};
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    // With no owner to scroll, the bar acts as a plain control.
    if (!m_pOwner)
        return CControlUI::DoEvent(event);
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN: {
        RECT thumb = GetThumbRect();
        if (win::PtInRect(thumb, event.ptMouse)) {
            m_bDragging = true;
            m_ptLast = event.ptMouse;
            m_nLastPos = m_nScrollPos;
        } else {
            // A click off the thumb pages the owner once toward the side clicked.
            const bool before = m_bHorizontal ? event.ptMouse.x < thumb.left : event.ptMouse.y < thumb.top;
            if (m_bHorizontal)
                before ? m_pOwner->PageLeft() : m_pOwner->PageRight();
            else
                before ? m_pOwner->PageUp() : m_pOwner->PageDown();
        }
        return;
    }
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            const int length = m_bHorizontal ? GetWidth() : GetHeight();
            RECT thumb = GetThumbRect();
            const int thumbLen = m_bHorizontal ? thumb.right - thumb.left : thumb.bottom - thumb.top;
            const int travel = std::max(1, length - thumbLen);
            const int delta = m_bHorizontal ? event.ptMouse.x - m_ptLast.x : event.ptMouse.y - m_ptLast.y;
            SIZE pos = m_pOwner->GetScrollPos();
            // Mouse movement since the press is scaled from travel pixels to range units: with
            // range 600 and travel 150, a 30 px drag adds 120 to the position at the press. Only
            // this bar's axis of the owner's position changes.
            const int target = m_nLastPos + delta * m_nRange / travel;
            if (m_bHorizontal)
                pos.cx = target;
            else
                pos.cy = target;
            m_pOwner->SetScrollPos(pos);
        }
        return;
    case UIEVENT_BUTTONUP:
        m_bDragging = false;
        return;
    case UIEVENT_SCROLLWHEEL:
        // The container the bar belongs to scrolls.
        if (m_pParent)
            m_pParent->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    int n = 0;
    // Width and height both set the thickness, at least 1. A value that fails to parse falls
    // through to CControlUI::SetAttribute under its own name.
    if ((Is(name, L"width") || Is(name, L"height")) && ParseInt(v, n)) {
        m_nThickness = std::max(1, n);
    } else if (Is(name, L"thumbcolor") && ParseColor(v, c)) {
        m_dwThumbColor = c;
    } else if ((Is(name, L"bkcolor") || Is(name, L"trackcolor")) && ParseColor(v, c)) {
        m_dwTrackColor = c;
    } else if (Is(name, L"thumbnormalimage") || Is(name, L"thumbimage")) {
        m_sThumbImage = value;
    } else if (Is(name, L"linesize") && ParseInt(v, n)) {
        m_nLineSize = n;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    (void)stopControl;
    // m_rcPaint becomes the visible part of the bar; a bar outside the paint area draws nothing.
    if (!win::IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    if (m_dwTrackColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwTrackColor);
    RECT thumb = GetThumbRect();
    // A thumb image wins over the thumb colour, and a colour of 0 is not drawn.
    if (!m_sThumbImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, thumb, m_rcPaint, m_sThumbImage);
    else if (m_dwThumbColor)
        CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
    return true;
}

} // namespace DuiLib
