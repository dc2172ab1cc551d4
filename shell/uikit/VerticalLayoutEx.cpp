/*
 * A container control that is also an option. It keeps its own ordered list of children and lays
 * each visible one out in its inner rectangle, which is the item rect less the scaled inset. It
 * passes the paint manager, visibility, enabling, painting and hit tests on to the children, and
 * answers the "Option" interface so an option group can hold it. Children added while a manager is
 * set are initialised through that manager. Removed children are kept, deleted or handed to the
 * manager's delayed cleanup, depending on the auto-destroy and delayed-destroy flags. Scrolling
 * goes through the scroll bar members, and CreateUiKitControl builds the control for the
 * "VerticalLayoutEx" tag.
 */
#include "shell/uikit/VerticalLayoutEx.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cwchar>

using namespace DuiLib;

namespace {
// Compares names without regard to case; a null name compares as the empty string.
bool Is(LPCTSTR a, LPCTSTR b) {
    return win::EqualsNoCase(a ? a : L"", b);
}
} // namespace

CVerticalLayoutExUI::CVerticalLayoutExUI() = default;

CVerticalLayoutExUI::~CVerticalLayoutExUI() {
    // The children go with the control, at once.
    m_bDelayedDestroy = false;
    RemoveAll();
}

// --- items -------------------------------------------------------------------

CControlUI* CVerticalLayoutExUI::GetItemAt(int index) const {
    return static_cast<CControlUI*>(m_items.GetAt(index));
}

int CVerticalLayoutExUI::GetItemIndex(CControlUI* control) const {
    return m_items.Find(control);
}

// Moves an existing child so it ends up at the index, which must already be a valid position. For
// A, B, C, moving A to 2 removes it (leaving B, C) and inserts it at 2, giving B, C, A.
bool CVerticalLayoutExUI::SetItemIndex(CControlUI* control, int index) {
    const int from = m_items.Find(control);
    if (from < 0 || index < 0 || index >= m_items.GetSize())
        return false;
    m_items.Remove(from);
    m_items.InsertAt(index, control);
    NeedUpdate();
    return true;
}

int CVerticalLayoutExUI::GetCount() const {
    return m_items.GetSize();
}

bool CVerticalLayoutExUI::Add(CControlUI* control) {
    return AddAt(control, m_items.GetSize());
}

bool CVerticalLayoutExUI::AddAt(CControlUI* control, int index) {
    // The index may equal the count, which appends, as Add does.
    if (!control || index < 0 || index > m_items.GetSize())
        return false;
    if (!m_items.InsertAt(index, control))
        return false;
    // With a manager, the child is initialised through it with this control as parent. Without
    // one, the child gets this control as parent and no manager.
    if (m_pManager)
        m_pManager->InitControls(control, this);
    else
        control->SetManager(nullptr, this, false);
    // A child added to a hidden container is marked internally invisible at once, because
    // SetVisible and SetInternVisible only pass visibility on when they are called.
    if (IsVisible())
        NeedUpdate();
    else
        control->SetInternVisible(false);
    return true;
}

void CVerticalLayoutExUI::DestroyChild(CControlUI* control) {
    // While auto-destroy is off, removed children are left alone. Otherwise they go to the
    // manager's delayed cleanup when delayed destruction is on and a manager is set, or are
    // deleted at once.
    if (!m_bAutoDestroy)
        return;
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(control);
    else
        delete control;
}

bool CVerticalLayoutExUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = m_items.Find(control);
    if (index < 0)
        return false;
    // With doNotDestroy set, the child is only detached and stays with the caller.
    return RemoveAt(index, doNotDestroy);
}

bool CVerticalLayoutExUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (!control)
        return false;
    m_items.Remove(index);
    if (!doNotDestroy)
        DestroyChild(control);
    NeedUpdate();
    return true;
}

void CVerticalLayoutExUI::RemoveAll() {
    // The children are copied out and the list is emptied before any child is destroyed, so
    // m_items is never walked while children are being released.
    const int count = m_items.GetSize();
    std::vector<CControlUI*> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back(GetItemAt(i));
    m_items.Empty();
    for (CControlUI* c : items)
        DestroyChild(c);
    NeedUpdate();
}

// --- settings ------------------------------------------------------------------

RECT CVerticalLayoutExUI::GetInset() const {
    // Insets are stored unscaled. With a manager, each side goes through ScaleValue, so the same
    // skin value grows with the display scale.
    if (!m_pManager)
        return m_rcInset;
    return RECT{m_pManager->ScaleValue(m_rcInset.left), m_pManager->ScaleValue(m_rcInset.top),
                m_pManager->ScaleValue(m_rcInset.right), m_pManager->ScaleValue(m_rcInset.bottom)};
}

void CVerticalLayoutExUI::SetInset(RECT inset) {
    m_rcInset = inset;
    NeedUpdate();
}

int CVerticalLayoutExUI::GetChildPadding() const {
    // Stored unscaled, like the inset.
    return m_pManager ? m_pManager->ScaleValue(m_iChildPadding) : m_iChildPadding;
}

void CVerticalLayoutExUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

UINT CVerticalLayoutExUI::GetChildAlign() const {
    return static_cast<UINT>(m_iChildAlign);
}

void CVerticalLayoutExUI::SetChildAlign(UINT align) {
    m_iChildAlign = static_cast<int>(align);
    NeedUpdate();
}

UINT CVerticalLayoutExUI::GetChildVAlign() const {
    return static_cast<UINT>(m_iChildVAlign);
}

void CVerticalLayoutExUI::SetChildVAlign(UINT align) {
    m_iChildVAlign = static_cast<int>(align);
    NeedUpdate();
}

bool CVerticalLayoutExUI::IsAutoDestroy() const {
    return m_bAutoDestroy;
}
void CVerticalLayoutExUI::SetAutoDestroy(bool autoDestroy) {
    m_bAutoDestroy = autoDestroy;
}
bool CVerticalLayoutExUI::IsDelayedDestroy() const {
    return m_bDelayedDestroy;
}
void CVerticalLayoutExUI::SetDelayedDestroy(bool delayed) {
    m_bDelayedDestroy = delayed;
}
bool CVerticalLayoutExUI::IsMouseChildEnabled() const {
    return m_bMouseChildEnabled;
}
void CVerticalLayoutExUI::SetMouseChildEnabled(bool enable) {
    m_bMouseChildEnabled = enable;
}

// Finds a visible, enabled list item, starting from the clamped index and moving in the given
// direction; returns -1 when there are no children. If a backward search finds nothing at or
// before the index, it falls back to a forward search from 0. For example, with only item 3
// selectable and index 1, positions 1 and 0 fail and the forward search returns 3.
int CVerticalLayoutExUI::FindSelectable(int index, bool forward) const {
    const int count = GetCount();
    if (count == 0)
        return -1;
    index = std::clamp(index, 0, count - 1);
    auto selectable = [this](int i) {
        CControlUI* c = GetItemAt(i);
        return c && c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i)
            if (selectable(i))
                return i;
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (selectable(i))
            return i;
    return FindSelectable(0, true);
}

// --- scrolling -----------------------------------------------------------------

SIZE CVerticalLayoutExUI::GetScrollPos() const {
    return GetScrollBarsPos(m_pVerticalScrollBar, m_pHorizontalScrollBar);
}

SIZE CVerticalLayoutExUI::GetScrollRange() const {
    return GetScrollBarsRange(m_pVerticalScrollBar, m_pHorizontalScrollBar);
}

void CVerticalLayoutExUI::SetScrollPos(SIZE pos, bool msg) {
    // MoveScrollBars reports how far the bars actually moved. The visible, non-floating children
    // are shifted the opposite way by that amount, and floating children keep their place.
    const SIZE moved = MoveScrollBars(m_pVerticalScrollBar, m_pHorizontalScrollBar, pos);
    const int dx = moved.cx;
    const int dy = moved.cy;
    if (dx == 0 && dy == 0)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = GetItemAt(i);
        if (!c->IsVisible() || c->IsFloat())
            continue;
        c->Move(SIZE{-dx, -dy}, false);
    }
    Invalidate();
    // The notification carries the line the view now starts on, counted from 1. With a 20-pixel
    // line, position 0 gives 1 and position 40 gives 3.
    if (msg && m_pManager && m_pVerticalScrollBar) {
        const int line = std::max(1, VerticalLineSize());
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL,
                               static_cast<WPARAM>((line + m_pVerticalScrollBar->GetScrollPos()) / line));
    }
}

void CVerticalLayoutExUI::SetScrollStepSize(int size) {
    // Zero or negative sizes are ignored and leave the current step size.
    if (size > 0)
        m_nScrollStepSize = size;
}

int CVerticalLayoutExUI::GetScrollStepSize() const {
    return m_pManager ? m_pManager->ScaleValue(m_nScrollStepSize) : m_nScrollStepSize;
}

// A positive step size wins. Otherwise a line is the default font height plus 8, so a 12-pixel
// font gives 20; without a manager or font information the line is 8.
int CVerticalLayoutExUI::VerticalLineSize() const {
    if (GetScrollStepSize() > 0)
        return GetScrollStepSize();
    if (!m_pManager)
        return 8;
    const TFontInfo* font = m_pManager->GetDefaultFontInfo();
    return (font ? font->iHeight : 0) + 8;
}

int CVerticalLayoutExUI::HorizontalLineSize() const {
    return GetScrollStepSize() > 0 ? GetScrollStepSize() : 8;
}

SIZE CVerticalLayoutExUI::GetScrollLineSize() const {
    return SIZE{HorizontalLineSize(), VerticalLineSize()};
}

// The page size is the item size less the scaled inset and the thickness of any visible scroll
// bar. For example, 300 by 200 with an inset of 10 on each side and an 8-pixel vertical bar gives
// 272 by 180.
SIZE CVerticalLayoutExUI::GetScrollPageSize() const {
    const RECT inset = GetInset();
    int cx = m_rcItem.right - m_rcItem.left - inset.left - inset.right;
    int cy = m_rcItem.bottom - m_rcItem.top - inset.top - inset.bottom;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        cx -= m_pVerticalScrollBar->GetThickness();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        cy -= m_pHorizontalScrollBar->GetThickness();
    return SIZE{cx, cy};
}

CScrollBarUI* CVerticalLayoutExUI::GetVerticalScrollBar() const {
    return m_pVerticalScrollBar;
}
CScrollBarUI* CVerticalLayoutExUI::GetHorizontalScrollBar() const {
    return m_pHorizontalScrollBar;
}

// A floating child sits at its fixed x and y, measured from this control's top-left corner, with
// its fixed size clamped to its minimum and maximum. A maximum below the minimum counts as the
// minimum, so a fixed width of 50 with a minimum of 60 gives 60.
void CVerticalLayoutExUI::SetFloatPos(int index) {
    CControlUI* child = GetItemAt(index);
    if (!child || !child->IsVisible() || !child->IsFloat())
        return;
    const SIZE xy = child->GetFixedXY();
    const int cx = std::clamp(child->GetFixedWidth(), child->GetMinWidth(),
                              std::max(child->GetMinWidth(), child->GetMaxWidth()));
    const int cy = std::clamp(child->GetFixedHeight(), child->GetMinHeight(),
                              std::max(child->GetMinHeight(), child->GetMaxHeight()));
    const RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + cx,
                  m_rcItem.top + xy.cy + cy};
    child->SetPos(rc, false);
}

void CVerticalLayoutExUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    // The control has no scroll bars of its own; styles wait for one.
    (void)rc;
    (void)cxRequired;
    (void)cyRequired;
}

// --- control -------------------------------------------------------------------

LPCTSTR CVerticalLayoutExUI::GetClass() const {
    return L"ContainerUI";
}

LPVOID CVerticalLayoutExUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    // Both names return the option base, so a cast through GetInterface sees this control as a
    // COptionUI.
    if (Is(name, L"COptionUI") || Is(name, L"CVerticalLayoutExUI"))
        return static_cast<COptionUI*>(this);
    // The UI library finds the members of an option group by this name.
    if (Is(name, L"Option"))
        return static_cast<COptionUI*>(this);
    return CControlUI::GetInterface(name);
}

void CVerticalLayoutExUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // The children get the manager, with this control as their parent, before the control itself
    // does.
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetManager(manager, this, init);
    COptionUI::SetManager(manager, parent, init);
}

RECT CVerticalLayoutExUI::InnerRect() const {
    // A negative width or height left after the inset is clamped to zero. A 10-pixel-wide item
    // with an inset of 8 on each side gets an inner rect of width 0.
    RECT rc = DeflateRect(m_rcItem, GetInset());
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

RECT CVerticalLayoutExUI::GetClientPos() const {
    return InnerRect();
}

void CVerticalLayoutExUI::SetPos(RECT rc, bool needInvalidate) {
    // Each visible non-floating child is placed at the inner rect's top-left corner, and the inner
    // width and height are clamped to the child's minimum and maximum. An inner width of 200 and a
    // child maximum of 150 give 150.
    COptionUI::SetPos(rc, needInvalidate);
    if (GetCount() == 0)
        return;
    const RECT inner = InnerRect();
    const int width = inner.right - inner.left;
    const int height = inner.bottom - inner.top;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        const int w = std::min(std::max(width, child->GetMinWidth()),
                               std::max(child->GetMinWidth(), child->GetMaxWidth()));
        const int h = std::min(std::max(height, child->GetMinHeight()),
                               std::max(child->GetMinHeight(), child->GetMaxHeight()));
        child->SetPos(RECT{inner.left, inner.top, inner.left + w, inner.top + h}, false);
    }
}

void CVerticalLayoutExUI::Move(SIZE offset, bool needInvalidate) {
    COptionUI::Move(offset, needInvalidate);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child->IsVisible())
            child->Move(offset, false);
    }
}

void CVerticalLayoutExUI::SetVisible(bool visible) {
    COptionUI::SetVisible(visible);
    // Children follow this control's resulting visibility rather than the argument.
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetInternVisible(IsVisible());
}

void CVerticalLayoutExUI::SetInternVisible(bool visible) {
    COptionUI::SetInternVisible(visible);
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetInternVisible(IsVisible());
}

void CVerticalLayoutExUI::SetEnabled(bool enable) {
    COptionUI::SetEnabled(enable);
    // Each child takes the same enabled state, replacing the one it had.
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetEnabled(enable);
    Invalidate();
}

void CVerticalLayoutExUI::SetMouseEnabled(bool enable) {
    // The scroll bars follow the control's mouse setting.
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(enable);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(enable);
    COptionUI::SetMouseEnabled(enable);
}

// Hit tests stop at points outside the item rect, and with mousechild off only the control itself
// can be found. UIFIND_ME_FIRST tries the control before its children; without it, the control is
// tried after them. UIFIND_TOP_FIRST walks the children from last to first, the reverse of
// painting order, so the child drawn on top is found first.
CControlUI* CVerticalLayoutExUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    const bool hitTest = (flags & UIFIND_HITTEST) != 0;
    const POINT* pt = static_cast<const POINT*>(data);
    if (hitTest && !win::PtInRect(m_rcItem, *pt))
        return nullptr;
    if (hitTest && !m_bMouseChildEnabled)
        return COptionUI::FindControl(proc, data, flags);
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* r = COptionUI::FindControl(proc, data, flags))
            return r;
    }
    const RECT inner = InnerRect();
    auto visit = [&](CControlUI* child) -> CControlUI* {
        // Non-floating children are hit-tested only when the point lies inside the inner rect;
        // floating children may lie outside it.
        if (hitTest && !child->IsFloat() && !win::PtInRect(inner, *pt))
            return nullptr;
        return child->FindControl(proc, data, flags);
    };
    if (flags & UIFIND_TOP_FIRST) {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (CControlUI* r = visit(GetItemAt(i)))
                return r;
    } else {
        for (int i = 0; i < GetCount(); ++i)
            if (CControlUI* r = visit(GetItemAt(i)))
                return r;
    }
    if (!(flags & UIFIND_ME_FIRST))
        return COptionUI::FindControl(proc, data, flags);
    return nullptr;
}

void CVerticalLayoutExUI::DoEvent(TEventUI& event) {
    COptionUI::DoEvent(event);
}

void CVerticalLayoutExUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    const std::wstring_view v = value ? value : L"";
    if (Is(name, L"inset")) {
        RECT rc{};
        if (ParseRect(v, rc))
            SetInset(rc);
    } else if (Is(name, L"mousechild")) {
        // Only the exact value "true" turns mouse-child hit testing on; any other value turns it
        // off.
        SetMouseChildEnabled(v == L"true");
    } else if (Is(name, L"vscrollbar") || Is(name, L"hscrollbar")) {
        // Accepted; the control has no scroll bars.
    } else if (Is(name, L"vscrollbarstyle")) {
        // The value is kept as a style name. An existing bar gets the manager's style of that
        // name, or the value itself as an attribute list when no such style exists.
        m_sVerticalScrollBarStyle = value;
        if (m_pVerticalScrollBar) {
            const CDuiString style = m_pManager ? m_pManager->GetStyle(value) : CDuiString();
            m_pVerticalScrollBar->ApplyAttributeList(style.IsEmpty() ? value : style.GetData());
        }
    } else if (Is(name, L"hscrollbarstyle")) {
        m_sHorizontalScrollBarStyle = value;
        if (m_pHorizontalScrollBar) {
            const CDuiString style = m_pManager ? m_pManager->GetStyle(value) : CDuiString();
            m_pHorizontalScrollBar->ApplyAttributeList(style.IsEmpty() ? value : style.GetData());
        }
    } else if (Is(name, L"childpadding")) {
        int n = 0;
        if (ParseInt(v, n))
            SetChildPadding(n);
    } else if (Is(name, L"childalign")) {
        // Unknown alignment values leave the setting unchanged.
        if (v == L"left")
            SetChildAlign(DT_LEFT);
        else if (v == L"center")
            SetChildAlign(DT_CENTER);
        else if (v == L"right")
            SetChildAlign(DT_RIGHT);
    } else if (Is(name, L"childvalign")) {
        if (v == L"top")
            SetChildVAlign(DT_TOP);
        else if (v == L"vcenter")
            SetChildVAlign(DT_VCENTER);
        else if (v == L"bottom")
            SetChildVAlign(DT_BOTTOM);
    } else if (Is(name, L"scrollstepsize")) {
        int n = 0;
        if (ParseInt(v, n))
            SetScrollStepSize(n);
    } else {
        COptionUI::SetAttribute(name, value);
    }
}

bool CVerticalLayoutExUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT rcTemp{};
    // A paint rect that misses the control is not a failure: the call reports success and paints
    // nothing.
    if (!win::IntersectRect(&rcTemp, rcPaint, m_rcItem))
        return true;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    // A false return means the stop control was reached, so painting ends there and false is
    // passed up.
    if (!COptionUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    if (GetCount() == 0)
        return true;
    RECT innerPaint{};
    if (!win::IntersectRect(&innerPaint, rcTemp, InnerRect()))
        return true;
    CRenderClip childClip;
    // Children are clipped to the inner rect, and any child outside the paint rect is skipped.
    CRenderClip::GenerateClip(hDC, innerPaint, childClip);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child == stopControl)
            return false;
        if (!child->IsVisible())
            continue;
        RECT childPaint{};
        if (!win::IntersectRect(&childPaint, rcPaint, child->GetPos()))
            continue;
        if (!child->DoPaint(hDC, rcPaint, stopControl))
            return false;
    }
    return true;
}

// The comparison is case-sensitive; a null tag or any other tag gives null.
CControlUI* CreateUiKitControl(LPCTSTR tag) {
    if (tag && std::wcscmp(tag, L"VerticalLayoutEx") == 0)
        return static_cast<COptionUI*>(new CVerticalLayoutExUI);
    return nullptr;
}
