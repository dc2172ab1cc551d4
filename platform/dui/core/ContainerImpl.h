// The member definitions of TContainerUI. Included by the file that
// instantiates the template for a control class (Container.cpp for
// CControlUI); not by users of containers.
#pragma once

#include "platform/dui/core/Container.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <tuple>

namespace DuiLib {

// With auto-destroy set, the children are deleted here directly and never through the manager's
// delayed clean-up, whatever the delayed-destroy flag says; without it they are not deleted. The
// scroll bars are always deleted here.
template <class TBase> TContainerUI<TBase>::~TContainerUI() {
    // The children go with the container, at once.
    std::vector<CControlUI*> items;
    // The list is emptied before any child is deleted, so the container lists no child while that
    // child is being torn down.
    items.swap(m_items);
    if (m_bAutoDestroy)
        for (CControlUI* c : items)
            delete c;
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

// A null name is compared as an empty string, and the match ignores case; any other name is
// answered by the base class.
template <class TBase> LPVOID TContainerUI<TBase>::GetInterface(LPCTSTR name) {
    if (win::EqualsNoCase(name ? name : L"", L"IContainer"))
        return static_cast<IContainerUI*>(this);
    return TBase::GetInterface(name);
}

// --- items -------------------------------------------------------------------

template <class TBase> CControlUI* TContainerUI<TBase>::GetItemAt(int index) const {
    // An index out of range, including any index into an empty container, gives nullptr rather
    // than failing.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

template <class TBase> int TContainerUI<TBase>::GetItemIndex(CControlUI* control) const {
    // A linear search by pointer; the result is -1 when the control is not a direct child.
    auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

template <class TBase> bool TContainerUI<TBase>::SetItemIndex(CControlUI* control, int index) {
    const int from = GetItemIndex(control);
    // The target must be an existing position (0 to count-1), because it is the index the control
    // ends up at: with [a, b, c], moving a to 2 erases it to give [b, c] and inserts at 2 to give
    // [b, c, a]. An index equal to the count is rejected.
    if (from < 0 || index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, control);
    // A layout pass is requested even when the index does not change.
    this->NeedUpdate();
    return true;
}

template <class TBase> int TContainerUI<TBase>::GetCount() const {
    return static_cast<int>(m_items.size());
}

template <class TBase> bool TContainerUI<TBase>::Add(CControlUI* control) {
    // Appending is an insertion at the count, the one position past the last child that AddRangeAt
    // accepts.
    return AddAt(control, GetCount());
}

template <class TBase> bool TContainerUI<TBase>::AddAt(CControlUI* control, int index) {
    // A null control is rejected here, before the one-element span over the local pointer is
    // built.
    return control && AddRangeAt(std::span<CControlUI* const>(&control, 1), index);
}

template <class TBase>
bool TContainerUI<TBase>::AddRangeAt(std::span<CControlUI* const> controls, int index) {
    // The checks come before any change, so a bad index or a single null anywhere in the range
    // leaves the container untouched and adds none of the controls. The index may equal the count
    // (append), and duplicates are not checked.
    if (index < 0 || index > GetCount() ||
        std::find(controls.begin(), controls.end(), nullptr) != controls.end())
        return false;
    // The whole range is inserted first, so each control is already a child when it is initialised
    // below.
    m_items.insert(m_items.begin() + index, controls.begin(), controls.end());
    for (CControlUI* control : controls) {
        // With a manager, the control is initialised under it with this container as parent;
        // without one, only the parent link is set, and SetManager passes the manager down later.
        if (m_pManager)
            m_pManager->InitControls(control, this);
        else
            control->SetManager(nullptr, this, false);
        // A child added to a hidden container starts hidden, matching what SetVisible and
        // SetInternVisible give the existing children.
        if (!this->IsVisible())
            control->SetInternVisible(false);
    }
    // No relayout is requested for a hidden container or for an empty range.
    if (this->IsVisible() && !controls.empty())
        this->NeedUpdate();
    return true;
}

template <class TBase> void TContainerUI<TBase>::DestroyChild(CControlUI* control) {
    // Names are unregistered first, whatever the flags, so lookups by name stop finding the
    // removed subtree even when the control itself survives.
    if (m_pManager)
        m_pManager->RemoveNamedSubtree(control);
    // Without auto-destroy, the removed control is not deleted here.
    if (!m_bAutoDestroy)
        return;
    // Delayed deletion needs a manager to hand the control to; without one, the control is deleted
    // at once even when delayed-destroy is set.
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(control);
    else
        delete control;
}

template <class TBase> bool TContainerUI<TBase>::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    // When the control is not a direct child, nothing is removed.
    if (index < 0)
        return false;
    return RemoveAt(index, doNotDestroy);
}

template <class TBase> bool TContainerUI<TBase>::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    // This also covers an out-of-range index, since GetItemAt returns nullptr then.
    if (!control)
        return false;
    m_items.erase(m_items.begin() + index);
    // A control that is kept still loses its names in the manager, as a destroyed one does through
    // DestroyChild, so both paths unregister the names once.
    if (doNotDestroy && m_pManager)
        m_pManager->RemoveNamedSubtree(control);
    if (!doNotDestroy)
        DestroyChild(control);
    // Unlike AddRangeAt, this requests the update even when the container is hidden.
    this->NeedUpdate();
    return true;
}

template <class TBase> void TContainerUI<TBase>::RemoveAll() {
    // The list is swapped out first so that m_items is empty while the children are destroyed.
    // Every child goes through DestroyChild, so there is no option here to keep the children.
    std::vector<CControlUI*> items;
    items.swap(m_items);
    for (CControlUI* c : items)
        DestroyChild(c);
    // This resets the visible bars to 0 without a "scroll" notification; since m_items is already
    // empty, no child is moved by it.
    SetScrollPos(SIZE{0, 0}, false);
    this->NeedUpdate();
}

// --- state passed to the children ------------------------------------------

template <class TBase> void TContainerUI<TBase>::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        // A low word of 0 in wParam means up; any other value scrolls down.
        const bool up = win::LOWORD(event.wParam) == 0;
        // A notch is the scroll step when the skin names one, else a few lines.
        const int lines = GetScrollStepSize() > 0 ? 1 : kWheelLines;
        // The vertical bar takes the wheel when both bars are usable; the horizontal bar takes it
        // only when the vertical one is missing, hidden or disabled.
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
            for (int i = 0; i < lines; ++i)
                up ? LineUp() : LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() &&
            m_pHorizontalScrollBar->IsEnabled()) {
            for (int i = 0; i < lines; ++i)
                up ? LineLeft() : LineRight();
            return;
        }
    }
    // When no bar takes the wheel, and for every other event, the base class handles the event.
    TBase::DoEvent(event);
}

template <class TBase> void TContainerUI<TBase>::SetVisible(bool visible) {
    // When the state does not change, the children are not touched.
    if (this->m_bVisible == visible)
        return;
    TBase::SetVisible(visible);
    // The children get what IsVisible reports after the change, not the argument, so they follow
    // the state the container itself reports.
    for (CControlUI* c : m_items)
        c->SetInternVisible(this->IsVisible());
}

template <class TBase> void TContainerUI<TBase>::SetInternVisible(bool visible) {
    // There is no early return here, so the children are reset on every call.
    TBase::SetInternVisible(visible);
    for (CControlUI* c : m_items)
        c->SetInternVisible(this->IsVisible());
}

template <class TBase> void TContainerUI<TBase>::SetMouseEnabled(bool enable) {
    // The scroll bars follow the container's mouse state; the children do not, since the
    // mouse-child flag in FindControl governs them.
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(enable);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(enable);
    TBase::SetMouseEnabled(enable);
}

template <class TBase>
void TContainerUI<TBase>::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // The children and the scroll bars get the manager before the container itself does, each with
    // this container as parent.
    for (CControlUI* c : m_items)
        c->SetManager(manager, this, init);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(manager, this, init);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(manager, this, init);
    TBase::SetManager(manager, parent, init);
}

// --- settings ----------------------------------------------------------------

template <class TBase> RECT TContainerUI<TBase>::GetInset() const {
    // The inset is stored unscaled; without a manager, the design-pixel values are returned as
    // they are.
    if (!m_pManager)
        return m_rcInset;
    return RECT{m_pManager->ScaleValue(m_rcInset.left), m_pManager->ScaleValue(m_rcInset.top),
                m_pManager->ScaleValue(m_rcInset.right), m_pManager->ScaleValue(m_rcInset.bottom)};
}

template <class TBase> void TContainerUI<TBase>::SetInset(RECT inset) {
    // The inset is kept in design pixels, and GetInset scales it on each read.
    m_rcInset = inset;
    this->NeedUpdate();
}

template <class TBase> int TContainerUI<TBase>::GetChildPadding() const {
    // This follows the same scaling rule as GetInset.
    return m_pManager ? m_pManager->ScaleValue(m_iChildPadding) : m_iChildPadding;
}

template <class TBase> void TContainerUI<TBase>::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    this->NeedUpdate();
}

template <class TBase> void TContainerUI<TBase>::SetChildAlign(UINT align) {
    m_iChildAlign = align;
    this->NeedUpdate();
}

template <class TBase> void TContainerUI<TBase>::SetChildVAlign(UINT align) {
    m_iChildVAlign = align;
    this->NeedUpdate();
}

template <class TBase> int TContainerUI<TBase>::FindSelectable(int index, bool forward) const {
    const int count = GetCount();
    if (count == 0)
        return -1;
    // For example, with 5 children an index of 7 starts the search at 4, and an index of -2 starts
    // it at 0.
    index = std::clamp(index, 0, count - 1);
    auto selectable = [this](int i) {
        CControlUI* c = GetItemAt(i);
        // A child qualifies only if it has the "ListItem" interface and is visible and enabled.
        return c && c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i)
            if (selectable(i))
                return i;
        // The forward search does not wrap: when nothing qualifies at or after the index, the
        // result is -1.
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (selectable(i))
            return i;
    // When nothing qualifies at or before the index, a forward search from 0 finds the first
    // selectable child after it; for example, starting from 2 with only child 4 selectable, it
    // returns 4.
    return FindSelectable(0, true);
}

template <class TBase> void TContainerUI<TBase>::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // A null name or value is treated as an empty string. Names are compared ignoring case, but
    // the alignment values below must match exactly, case included.
    const std::wstring_view n = name ? name : L"";
    const std::wstring_view v = value ? value : L"";
    auto is = [&](const wchar_t* attribute) { return win::EqualsNoCase(n, attribute); };
    // A scroll bar style is a style of the manager by that name, else the
    // attribute list itself.
    auto style = [&](CScrollBarUI* bar) {
        if (!bar)
            return;
        const CDuiString named = m_pManager ? m_pManager->GetStyle(value) : CDuiString();
        // A style the manager holds under that name wins; an empty result means the value is
        // itself an attribute list.
        bar->ApplyAttributeList(named.IsEmpty() ? value : named.GetData());
    };
    int number = 0;
    if (is(L"inset")) {
        RECT rc{};
        if (ParseRect(v, rc))
            SetInset(rc);
    } else if (is(L"mousechild")) {
        SetMouseChildEnabled(ParseBool(v));
    } else if (is(L"vscrollbar")) {
        // The other bar is kept as it is by passing whether it already exists.
        EnableScrollBar(ParseBool(v), m_pHorizontalScrollBar != nullptr);
    } else if (is(L"hscrollbar")) {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, ParseBool(v));
    } else if (is(L"vscrollbarstyle")) {
        // The style is stored even when the bar does not exist yet; EnableScrollBar applies it
        // when it creates the bar, so "vscrollbarstyle" may come before or after "vscrollbar".
        m_sVerticalScrollBarStyle = value;
        style(m_pVerticalScrollBar);
    } else if (is(L"hscrollbarstyle")) {
        m_sHorizontalScrollBarStyle = value;
        style(m_pHorizontalScrollBar);
    } else if (is(L"childpadding")) {
        // A number that fails to parse leaves the padding unchanged.
        if (ParseInt(v, number))
            SetChildPadding(number);
    } else if (is(L"childalign")) {
        // Values not recognised are ignored, and the current alignment stays.
        if (v == L"left")
            SetChildAlign(DT_LEFT);
        else if (v == L"center")
            SetChildAlign(DT_CENTER);
        else if (v == L"right")
            SetChildAlign(DT_RIGHT);
    } else if (is(L"childvalign")) {
        if (v == L"top")
            SetChildVAlign(DT_TOP);
        else if (v == L"vcenter")
            SetChildVAlign(DT_VCENTER);
        else if (v == L"bottom")
            SetChildVAlign(DT_BOTTOM);
    } else if (is(L"scrollstepsize")) {
        // SetScrollStepSize ignores 0 and negative values, so this attribute cannot clear a step
        // once one is set.
        if (ParseInt(v, number))
            SetScrollStepSize(number);
    } else {
        // Any attribute that is not a container attribute is handled by the base class.
        TBase::SetAttribute(name, value);
    }
}

// --- layout ------------------------------------------------------------------

template <class TBase> RECT TContainerUI<TBase>::InnerRect(RECT rc) const {
    // The inset is scaled through GetInset. For example, rc from 0 to 100 across, with an inset of
    // 10 on each side and a visible vertical bar 12 thick, gives 10 to 78.
    rc = DeflateRect(rc, GetInset());
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetThickness();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetThickness();
    // The area is clamped so it becomes empty rather than inverted: a width of 20 with insets of
    // 10 gives 10 to 10, and the bar would take right down to -2, so right is set back to 10.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

template <class TBase> RECT TContainerUI<TBase>::GetClientPos() const {
    // The client area is the inner area, so the scroll bars and the inset are excluded.
    return InnerRect(m_rcItem);
}

template <class TBase> RECT TContainerUI<TBase>::PlaceChild(CControlUI* child, const RECT& area) {
    // The padding shrinks the area on each side before sizing and alignment.
    const RECT pad = child->GetPadding();
    RECT rc{area.left + pad.left, area.top + pad.top, area.right - pad.right, area.bottom - pad.bottom};
    const int availW = std::max(0, static_cast<int>(rc.right - rc.left));
    const int availH = std::max(0, static_cast<int>(rc.bottom - rc.top));
    // Children of a plain container take their fixed size or the whole area.
    int w = child->GetFixedWidth() == 0 ? availW : child->GetFixedWidth();
    int h = child->GetFixedHeight() == 0 ? availH : child->GetFixedHeight();
    // The max is applied after the min, so a max below the min wins: a min of 50 and a max of 30
    // give 30. The size may exceed the area, since it is not clamped to it.
    w = std::min(std::max(w, child->GetMinWidth()), child->GetMaxWidth());
    h = std::min(std::max(h, child->GetMinHeight()), child->GetMaxHeight());
    int x = rc.left;
    int y = rc.top;
    // DT_LEFT and DT_TOP are 0, so no flag means the left or top edge. When centred, a child 40
    // wide in an area 100 wide gets x = left + 30; a child wider than the area overhangs both
    // sides equally.
    if (m_iChildAlign & DT_CENTER)
        x += (availW - w) / 2;
    else if (m_iChildAlign & DT_RIGHT)
        x = rc.right - w;
    // The vertical alignment follows the same rules as the horizontal one, using the available
    // height.
    if (m_iChildVAlign & DT_VCENTER)
        y += (availH - h) / 2;
    else if (m_iChildVAlign & DT_BOTTOM)
        y = rc.bottom - h;
    // The rectangle is returned so that SetPos can measure how far the content extends.
    RECT out{x, y, x + w, y + h};
    // Each child is placed without its own invalidation.
    child->SetPos(out, false);
    return out;
}

template <class TBase> void TContainerUI<TBase>::SetFloatPos(int index) {
    CControlUI* child = GetItemAt(index);
    // A child that is missing, hidden or not floating is left where it is.
    if (!child || !child->IsVisible() || !child->IsFloat())
        return;
    // Floating children are placed against the whole control rectangle, not the inner area, and
    // they ignore the scroll position.
    const RECT& p = m_rcItem;
    const int width = p.right - p.left;
    const int height = p.bottom - p.top;
    if (child->HasFloatPercent()) {
        // Each edge at its fraction of the parent plus its "pos" value.
        const TPercentInfo& f = child->GetFloatPercent();
        const RECT pos = child->GetFloatPos();
        auto at = [](int origin, int size, double fraction, int offset) {
            // The fraction part is truncated toward zero: with the parent's left at 0 and a width
            // of 201, a fraction of 0.5 and a pos of 10 give 0 + 100 + 10 = 110.
            return origin + static_cast<int>(size * fraction) + offset;
        };
        RECT rc{at(p.left, width, f.left, pos.left), at(p.top, height, f.top, pos.top),
                at(p.left, width, f.right, pos.right), at(p.top, height, f.bottom, pos.bottom)};
        // This keeps the rectangle from inverting when the offsets cross.
        rc.right = std::max(rc.right, rc.left);
        rc.bottom = std::max(rc.bottom, rc.top);
        child->SetPos(rc, false);
        return;
    }
    const SIZE xy = child->GetFixedXY();
    // Without percentages, the size is the fixed size alone, clamped to the min and max; a fixed
    // size of 0 does not fill the parent.
    SIZE sz{child->GetFixedWidth(), child->GetFixedHeight()};
    sz.cx = std::min(std::max(static_cast<int>(sz.cx), child->GetMinWidth()), child->GetMaxWidth());
    sz.cy = std::min(std::max(static_cast<int>(sz.cy), child->GetMinHeight()), child->GetMaxHeight());
    // The offset counts from the edge (or the centre) the control aligns to.
    const UINT align = child->GetFloatAlign();
    // By default, the offsets count from the top-left corner.
    int x = p.left + xy.cx;
    int y = p.top + xy.cy;
    // Offsets for right alignment count inward from the right edge: a parent from 0 to 200, a
    // width of 50 and an offset of 10 give x = 140. Offsets for centring are added to the centred
    // position.
    if (align & DT_CENTER)
        x = p.left + (width - sz.cx) / 2 + xy.cx;
    else if (align & DT_RIGHT)
        x = p.right - sz.cx - xy.cx;
    if (align & DT_VCENTER)
        y = p.top + (height - sz.cy) / 2 + xy.cy;
    else if (align & DT_BOTTOM)
        y = p.bottom - sz.cy - xy.cy;
    child->SetPos(RECT{x, y, x + sz.cx, y + sz.cy}, false);
}

template <class TBase> void TContainerUI<TBase>::SetPos(RECT rc, bool needInvalidate) {
    // The base call stores the new rectangle first, because InnerRect, SetFloatPos and
    // ProcessScrollBar all read it.
    TBase::SetPos(rc, needInvalidate);
    if (m_items.empty()) {
        // With no children, a required size of 0 hides any bar and resets its position.
        ProcessScrollBar(rc, 0, 0);
        return;
    }
    // The children lie in the inner area moved by the scroll position; what
    // they need beyond it is what the scroll bars let the user reach.
    const RECT inner = InnerRect(rc);
    const SIZE scroll = GetScrollPos();
    RECT area = inner;
    // The area is shifted by the scroll position, so the children land where the bars have
    // scrolled to.
    win::OffsetRect(&area, -scroll.cx, -scroll.cy);
    int cxRequired = 0;
    int cyRequired = 0;
    // Every non-floating child gets the same whole area, so the children overlap; PlaceChild is
    // virtual, so a derived class can place them another way.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = m_items[static_cast<std::size_t>(i)];
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            // Floating children are placed here but do not count toward the content size.
            SetFloatPos(i);
            continue;
        }
        const RECT placed = PlaceChild(child, area);
        const RECT pad = child->GetPadding();
        // The extent is measured from the unscrolled origin, so it does not change with scrolling:
        // with area.left at -30 (scrolled by 30), a child ending at 170 with a right padding of 5
        // needs 170 + 5 + 30 = 205.
        cxRequired = std::max(cxRequired, static_cast<int>(placed.right + pad.right - area.left));
        cyRequired = std::max(cyRequired, static_cast<int>(placed.bottom + pad.bottom - area.top));
    }
    // This may call SetPos again when a bar appears or disappears.
    ProcessScrollBar(rc, cxRequired, cyRequired);
}

template <class TBase> void TContainerUI<TBase>::Move(SIZE offset, bool needInvalidate) {
    TBase::Move(offset, needInvalidate);
    // The children, floating ones included, and the bars all move by the same offset, and only the
    // container itself may invalidate.
    for (CControlUI* c : m_items)
        c->Move(offset, false);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->Move(offset, false);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->Move(offset, false);
}

template <class TBase>
bool TContainerUI<TBase>::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT rcTemp{};
    // When no part of the container lies in the paint rectangle, the result is true, so painting
    // goes on elsewhere.
    if (!win::IntersectRect(&rcTemp, rcPaint, m_rcItem))
        return true;
    CRenderClip clip;
    // Everything drawn below stays inside the container's part of the paint rectangle.
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    // A false result from any paint call is returned at once and stops the rest of the painting.
    if (!TBase::DoPaint(hDC, rcPaint, stopControl))
        return false;
    if (!m_items.empty()) {
        RECT inner = InnerRect(m_rcItem);
        RECT innerPaint{};
        // When innerVisible is false, no non-floating child can be drawn, but floating children
        // still are.
        const bool innerVisible = win::IntersectRect(&innerPaint, rcTemp, inner);
        for (CControlUI* child : m_items) {
            if (!child->IsVisible())
                continue;
            RECT childPaint{};
            // Floating children are clipped only to the container, so they may draw over the inset
            // and the scroll bar areas.
            if (child->IsFloat()) {
                if (!win::IntersectRect(&childPaint, rcTemp, child->GetPos()))
                    continue;
                if (!child->DoPaint(hDC, rcTemp, stopControl))
                    return false;
            } else {
                // Non-floating children are clipped to the inner area, so the parts scrolled out
                // of it do not draw over the inset.
                if (!innerVisible || !win::IntersectRect(&childPaint, innerPaint, child->GetPos()))
                    continue;
                CRenderClip childClip;
                // Each child gets its own clip, and innerPaint is passed to it as its paint
                // rectangle.
                CRenderClip::GenerateClip(hDC, innerPaint, childClip);
                if (!child->DoPaint(hDC, innerPaint, stopControl))
                    return false;
            }
        }
    }
    // The bars are drawn last, above the children, and their return values are not checked.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->DoPaint(hDC, rcTemp);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        m_pHorizontalScrollBar->DoPaint(hDC, rcTemp);
    return true;
}

template <class TBase>
CControlUI* TContainerUI<TBase>::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    // A hidden or disabled container hides its whole subtree from searches that ask for visible or
    // enabled controls.
    if ((flags & UIFIND_VISIBLE) && !this->IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !this->IsEnabled())
        return nullptr;
    const bool hitTest = (flags & UIFIND_HITTEST) != 0;
    // The pointer is read only when hit-testing, where data is the point.
    const POINT* pt = static_cast<const POINT*>(data);
    if (hitTest) {
        if (!win::PtInRect(m_rcItem, *pt))
            return nullptr;
        // With mouse-child disabled, a hit goes to a scroll bar or to the container itself, never
        // to a child.
        if (!m_bMouseChildEnabled) {
            CControlUI* r = nullptr;
            if (m_pVerticalScrollBar)
                r = m_pVerticalScrollBar->FindControl(proc, data, flags);
            if (!r && m_pHorizontalScrollBar)
                r = m_pHorizontalScrollBar->FindControl(proc, data, flags);
            if (!r)
                r = TBase::FindControl(proc, data, flags);
            return r;
        }
    }
    // With ME_FIRST, the container itself is checked before its parts; otherwise it is checked
    // last.
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* r = TBase::FindControl(proc, data, flags))
            return r;
    }
    // The bars are searched before the children, since they are drawn over them.
    if (m_pVerticalScrollBar)
        if (CControlUI* r = m_pVerticalScrollBar->FindControl(proc, data, flags))
            return r;
    if (m_pHorizontalScrollBar)
        if (CControlUI* r = m_pHorizontalScrollBar->FindControl(proc, data, flags))
            return r;
    const RECT inner = InnerRect(m_rcItem);
    auto visit = [&](CControlUI* child) -> CControlUI* {
        // A non-floating child is hit only inside the inner area, so a part scrolled under the
        // inset or under a bar does not take the mouse; floating children are tried anywhere in
        // the container.
        if (hitTest && !child->IsFloat() && !win::PtInRect(inner, *pt))
            return nullptr;
        return child->FindControl(proc, data, flags);
    };
    // TOP_FIRST searches from the last child, the one painted on top, back to the first.
    if (flags & UIFIND_TOP_FIRST) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI* r = visit(*it))
                return r;
    } else {
        for (CControlUI* child : m_items)
            if (CControlUI* r = visit(child))
                return r;
    }
    // With ME_FIRST, the container was already checked above.
    if (!(flags & UIFIND_ME_FIRST))
        return TBase::FindControl(proc, data, flags);
    return nullptr;
}

template <class TBase> bool TContainerUI<TBase>::SetSubControlText(LPCTSTR name, LPCTSTR text) {
    // The result is false when no descendant has that name.
    CControlUI* c = FindSubControl(name);
    if (!c)
        return false;
    c->SetText(text);
    return true;
}

template <class TBase> CControlUI* TContainerUI<TBase>::FindSubControl(LPCTSTR name) {
    // With a manager, the lookup goes through the manager.
    if (m_pManager)
        return m_pManager->FindSubControlByName(this, name);
    struct Finder {
        // Names are compared with CDuiString's ==; this search covers the container itself and its
        // scroll bars as well as the children.
        static CControlUI* Proc(CControlUI* c, LPVOID data) {
            return c->GetName() == CDuiString(static_cast<LPCTSTR>(data)) ? c : nullptr;
        }
    };
    // The name is passed as the callback's data, and the cast only removes const for the LPVOID
    // parameter.
    return FindControl(&Finder::Proc, const_cast<wchar_t*>(name), UIFIND_ALL);
}

// --- scrolling -----------------------------------------------------------------

template <class TBase> SIZE TContainerUI<TBase>::GetScrollPos() const {
    SIZE sz{};
    // A hidden bar counts as 0, whatever position it holds.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        sz.cy = m_pVerticalScrollBar->GetScrollPos();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        sz.cx = m_pHorizontalScrollBar->GetScrollPos();
    return sz;
}

template <class TBase> SIZE TContainerUI<TBase>::GetScrollRange() const {
    // This follows the same rule as GetScrollPos.
    SIZE sz{};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        sz.cy = m_pVerticalScrollBar->GetScrollRange();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        sz.cx = m_pHorizontalScrollBar->GetScrollRange();
    return sz;
}

template <class TBase> void TContainerUI<TBase>::SetScrollPos(SIZE pos, bool msg) {
    SIZE moved{};
    // There is one pass per axis, each with the bar, its target and where to record how far the
    // bar moved.
    for (auto [bar, target, delta] : {std::tuple{m_pVerticalScrollBar, pos.cy, &moved.cy},
                                      std::tuple{m_pHorizontalScrollBar, pos.cx, &moved.cx}}) {
        // A missing or hidden bar is skipped, so that axis does not move.
        if (!bar || !bar->IsVisible())
            continue;
        const int old = bar->GetScrollPos();
        // The move is read back from the bar after setting it, so the children shift by what the
        // bar accepted, not by what was requested.
        bar->SetScrollPos(target);
        *delta = bar->GetScrollPos() - old;
    }
    // When nothing moved, there is no child move, no repaint and no notification.
    if (moved.cx == 0 && moved.cy == 0)
        return;
    for (CControlUI* c : m_items) {
        // Floating children stay where they are, since they are anchored to the container rather
        // than to the content.
        if (!c->IsVisible() || c->IsFloat())
            continue;
        c->Move(SIZE{-moved.cx, -moved.cy}, false);
    }
    this->Invalidate();
    if (msg && m_pManager && m_pVerticalScrollBar) {
        const int line = std::max(1, static_cast<int>(GetScrollLineSize().cy));
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL,
                               static_cast<WPARAM>((line + m_pVerticalScrollBar->GetScrollPos()) / line));
    }
}

template <class TBase> void TContainerUI<TBase>::SetScrollStepSize(int size) {
    // Zero and negative values leave the step as it is.
    if (size > 0)
        m_nScrollStepSize = size;
}

template <class TBase> int TContainerUI<TBase>::GetScrollStepSize() const {
    // The step is kept in design pixels and scaled on each read.
    return m_pManager ? m_pManager->ScaleValue(m_nScrollStepSize) : m_nScrollStepSize;
}

template <class TBase> SIZE TContainerUI<TBase>::GetScrollLineSize() const {
    const int step = GetScrollStepSize();
    // A set step gives the same line size on both axes.
    if (step > 0)
        return SIZE{step, step};
    // A line of text of the window's default font, with some room.
    const TFontInfo* font = m_pManager ? m_pManager->GetDefaultFontInfo() : nullptr;
    // For example, a default font height of 14 gives {8, 22}; with no manager or no font, the
    // result is {8, 8}.
    return SIZE{8, (font ? font->iHeight : 0) + 8};
}

template <class TBase> SIZE TContainerUI<TBase>::GetScrollPageSize() const {
    const RECT in = InnerRect(m_rcItem);
    // Each axis is at least 1, even for an empty inner area.
    return SIZE{std::max(1, static_cast<int>(in.right - in.left)),
                std::max(1, static_cast<int>(in.bottom - in.top))};
}

template <class TBase> void TContainerUI<TBase>::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    auto enable = [this](CScrollBarUI*& bar, bool on, bool horizontal, const CDuiString& style) {
        // A new bar starts hidden, and ProcessScrollBar shows it when the content needs it. Its
        // owner is this container, so the bar's commands scroll here.
        if (on && !bar) {
            bar = new CScrollBarUI;
            bar->SetHorizontal(horizontal);
            bar->SetOwner(this);
            bar->SetVisible(false);
            // The bar is attached without init, with this container as parent.
            bar->SetManager(m_pManager, this, false);
            // The style stored from "vscrollbarstyle" or "hscrollbarstyle" is applied here.
            if (!style.IsEmpty())
                bar->ApplyAttributeList(style);
        } else if (!on && bar) {
            // Disabling deletes the bar, so its position and the attributes applied to it are
            // lost; the stored style string is kept for when the bar is created again.
            delete bar;
            bar = nullptr;
        }
    };
    enable(m_pVerticalScrollBar, enableVertical, false, m_sVerticalScrollBarStyle);
    enable(m_pHorizontalScrollBar, enableHorizontal, true, m_sHorizontalScrollBarStyle);
    // A relayout is requested on every call, even when nothing changed.
    this->NeedUpdate();
}

template <class TBase> void TContainerUI<TBase>::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    // The inner area comes from the inset only, without InnerRect's bar subtraction, so a bar's
    // own visibility does not shrink the room it measures.
    const RECT inset = GetInset();
    const RECT inner{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                     rc.bottom - inset.bottom};
    if (m_pVerticalScrollBar) {
        // This is the room for the content, less a visible horizontal bar: an inner height of 200
        // with a horizontal bar 12 thick gives 188, and content of 300 then gives a range of 112.
        const int height = inner.bottom - inner.top -
                           ((m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
                                ? m_pHorizontalScrollBar->GetThickness()
                                : 0);
        // Content exactly as tall as the room needs no bar.
        const bool need = cyRequired > height;
        const bool was = m_pVerticalScrollBar->IsVisible();
        if (need) {
            m_pVerticalScrollBar->SetVisible(true);
            m_pVerticalScrollBar->SetScrollRange(cyRequired - height);
            m_pVerticalScrollBar->SetLineSize(GetScrollLineSize().cy);
            const int t = m_pVerticalScrollBar->GetThickness();
            // The bar fills the right edge inside the inset and stops above a visible horizontal
            // bar.
            m_pVerticalScrollBar->SetPos(RECT{inner.right - t, inner.top, inner.right, inner.top + height},
                                         false);
        } else {
            // The position goes to 0 before the range and the visibility change, so a bar shown
            // again starts at the top.
            m_pVerticalScrollBar->SetScrollPos(0);
            m_pVerticalScrollBar->SetScrollRange(0);
            m_pVerticalScrollBar->SetVisible(false);
        }
        // Showing or hiding the bar changes the room for the children.
        if (was != need)
            SetPos(m_rcItem, false);
    }
    if (m_pHorizontalScrollBar) {
        // The width follows the rule of the vertical block, using the vertical bar's visibility as
        // it was just set above.
        const int width = inner.right - inner.left -
                          ((m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
                               ? m_pVerticalScrollBar->GetThickness()
                               : 0);
        // Content exactly as wide as the room needs no bar; for example, a content width of 300 in
        // a width of 250 gives a range of 50.
        const bool need = cxRequired > width;
        const bool was = m_pHorizontalScrollBar->IsVisible();
        if (need) {
            m_pHorizontalScrollBar->SetVisible(true);
            m_pHorizontalScrollBar->SetScrollRange(cxRequired - width);
            m_pHorizontalScrollBar->SetLineSize(GetScrollLineSize().cx);
            const int t = m_pHorizontalScrollBar->GetThickness();
            m_pHorizontalScrollBar->SetPos(
                RECT{inner.left, inner.bottom - t, inner.left + width, inner.bottom}, false);
        } else {
            // The position is reset to 0 first, as for the vertical bar, so a bar shown again
            // starts at the left.
            m_pHorizontalScrollBar->SetScrollPos(0);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetVisible(false);
        }
        // The nested SetPos places the children again for the changed room and repeats this check
        // with the bar already in its new state.
        if (was != need)
            SetPos(m_rcItem, false);
    }
}

} // namespace DuiLib
