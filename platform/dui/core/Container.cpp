#include "platform/dui/core/Container.h"

#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace DuiLib {
namespace {
bool Is(LPCTSTR a, LPCTSTR b) {
    return win::EqualsNoCase(a, b);
}
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}
} // namespace

const ControlTag<CContainerUI> kContainerTag(L"Container");
const ControlTag<CScrollBarUI> kScrollBarTag(L"ScrollBar");

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    RemoveAll();
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const {
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    if (Is(name, L"Container"))
        return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    const int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, control);
    NeedUpdate();
    return true;
}

int CContainerUI::GetCount() const {
    return static_cast<int>(m_items.size());
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount())
        return false;
    m_items.insert(m_items.begin() + index, control);
    if (m_pManager)
        m_pManager->InitControls(control, this);
    else
        control->SetManager(nullptr, this, false);
    if (IsVisible())
        NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (!control)
        return false;
    m_items.erase(m_items.begin() + index);
    if (!doNotDestroy && m_bAutoDestroy) {
        if (m_bDelayedDestroy && m_pManager)
            m_pManager->AddDelayedCleanup(control);
        else
            delete control;
    }
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    items.swap(m_items);
    if (m_bAutoDestroy) {
        for (CControlUI* c : items) {
            if (m_bDelayedDestroy && m_pManager)
                m_pManager->AddDelayedCleanup(c);
            else
                delete c;
        }
    }
    SetScrollPos(SIZE{0, 0}, false);
    NeedUpdate();
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
            if (win::LOWORD(event.wParam) == 0)
                LineUp();
            else
                LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() &&
            m_pHorizontalScrollBar->IsEnabled()) {
            if (win::LOWORD(event.wParam) == 0)
                LineLeft();
            else
                LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    for (CControlUI* c : m_items)
        c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* c : m_items)
        c->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool enable) {
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(enable);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(enable);
    CControlUI::SetMouseEnabled(enable);
}

void CContainerUI::SetInset(RECT inset) {
    m_rcInset = inset;
    NeedUpdate();
}
void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}
void CContainerUI::SetChildAlign(UINT align) {
    m_iChildAlign = align;
    NeedUpdate();
}
void CContainerUI::SetChildVAlign(UINT align) {
    m_iChildVAlign = align;
    NeedUpdate();
}

int CContainerUI::FindSelectable(int index, bool forward) const {
    if (GetCount() == 0)
        return -1;
    index = Clamp(index, 0, GetCount() - 1);
    auto selectable = [&](int i) {
        CControlUI* c = GetItemAt(i);
        return c && c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < GetCount(); ++i)
            if (selectable(i))
                return i;
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (selectable(i))
            return i;
    return -1;
}

RECT CContainerUI::InnerRect(RECT rc) const {
    rc = DeflateRect(rc, m_rcInset);
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetThickness();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetThickness();
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

RECT CContainerUI::GetClientPos() const {
    return InnerRect(m_rcItem);
}

RECT CContainerUI::PlaceChild(CControlUI* child, const RECT& area) {
    const RECT pad = child->GetPadding();
    RECT rc{area.left + pad.left, area.top + pad.top, area.right - pad.right, area.bottom - pad.bottom};
    const int availW = std::max(0, static_cast<int>(rc.right - rc.left));
    const int availH = std::max(0, static_cast<int>(rc.bottom - rc.top));
    // Children of a plain container take their fixed size or the whole area.
    int w = child->GetFixedWidth() == 0 ? availW : child->GetFixedWidth();
    int h = child->GetFixedHeight() == 0 ? availH : child->GetFixedHeight();
    w = std::min(std::max(w, child->GetMinWidth()), child->GetMaxWidth());
    h = std::min(std::max(h, child->GetMinHeight()), child->GetMaxHeight());
    int x = rc.left;
    int y = rc.top;
    if (m_iChildAlign & DT_CENTER)
        x += (availW - w) / 2;
    else if (m_iChildAlign & DT_RIGHT)
        x = rc.right - w;
    if (m_iChildVAlign & DT_VCENTER)
        y += (availH - h) / 2;
    else if (m_iChildVAlign & DT_BOTTOM)
        y = rc.bottom - h;
    RECT out{x, y, x + w, y + h};
    child->SetPos(out, false);
    return out;
}

void CContainerUI::SetFloatPos(int index) {
    CControlUI* child = GetItemAt(index);
    if (!child || !child->IsVisible() || !child->IsFloat())
        return;
    const SIZE xy = child->GetFixedXY();
    SIZE sz{child->GetFixedWidth(), child->GetFixedHeight()};
    sz.cx = std::min(std::max(static_cast<int>(sz.cx), child->GetMinWidth()), child->GetMaxWidth());
    sz.cy = std::min(std::max(static_cast<int>(sz.cy), child->GetMinHeight()), child->GetMaxHeight());
    RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + sz.cx,
            m_rcItem.top + xy.cy + sz.cy};
    child->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    if (m_items.empty()) {
        ProcessScrollBar(rc, 0, 0);
        return;
    }
    const RECT inner = InnerRect(rc);
    int cyRequired = 0;
    int cxRequired = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = m_items[static_cast<std::size_t>(i)];
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        RECT placed = PlaceChild(child, inner);
        cyRequired = std::max(cyRequired, static_cast<int>(placed.bottom - inner.top));
        cxRequired = std::max(cxRequired, static_cast<int>(placed.right - inner.left));
    }
    (void)cxRequired;
    ProcessScrollBar(rc, 0, 0);
}

void CContainerUI::Move(SIZE offset, bool needInvalidate) {
    CControlUI::Move(offset, needInvalidate);
    for (CControlUI* c : m_items)
        c->Move(offset, false);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->Move(offset, false);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->Move(offset, false);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT rcTemp{};
    if (!win::IntersectRect(&rcTemp, rcPaint, m_rcItem))
        return true;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    if (!m_items.empty()) {
        RECT inner = InnerRect(m_rcItem);
        RECT innerPaint{};
        const bool innerVisible = win::IntersectRect(&innerPaint, rcTemp, inner);
        for (CControlUI* child : m_items) {
            if (!child->IsVisible())
                continue;
            RECT childPaint{};
            if (child->IsFloat()) {
                if (!win::IntersectRect(&childPaint, rcTemp, child->GetPos()))
                    continue;
                if (!child->DoPaint(hDC, rcTemp, stopControl))
                    return false;
            } else {
                if (!innerVisible || !win::IntersectRect(&childPaint, innerPaint, child->GetPos()))
                    continue;
                CRenderClip childClip;
                CRenderClip::GenerateClip(hDC, innerPaint, childClip);
                if (!child->DoPaint(hDC, innerPaint, stopControl))
                    return false;
            }
        }
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->DoPaint(hDC, rcTemp);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        m_pHorizontalScrollBar->DoPaint(hDC, rcTemp);
    return true;
}

void CContainerUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    if (Is(name, L"inset")) {
        RECT rc{};
        if (ParseRect(v, rc))
            SetInset(rc);
    } else if (Is(name, L"mousechild")) {
        SetMouseChildEnabled(ParseBool(v));
    } else if (Is(name, L"vscrollbar")) {
        EnableScrollBar(ParseBool(v), m_pHorizontalScrollBar != nullptr);
    } else if (Is(name, L"hscrollbar")) {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, ParseBool(v));
    } else if (Is(name, L"vscrollbarstyle")) {
        m_sVerticalScrollBarStyle = value;
        if (m_pVerticalScrollBar)
            m_pVerticalScrollBar->ApplyAttributeList(value);
    } else if (Is(name, L"hscrollbarstyle")) {
        m_sHorizontalScrollBarStyle = value;
        if (m_pHorizontalScrollBar)
            m_pHorizontalScrollBar->ApplyAttributeList(value);
    } else if (Is(name, L"childpadding")) {
        int n = 0;
        if (ParseInt(v, n))
            SetChildPadding(n);
    } else if (Is(name, L"childalign")) {
        if (v == L"left")
            SetChildAlign(DT_LEFT);
        else if (v == L"center")
            SetChildAlign(DT_CENTER);
        else if (v == L"right")
            SetChildAlign(DT_RIGHT);
    } else if (Is(name, L"childvalign")) {
        if (v == L"top")
            SetChildVAlign(DT_TOP);
        else if (v == L"vcenter" || v == L"center")
            SetChildVAlign(DT_VCENTER);
        else if (v == L"bottom")
            SetChildVAlign(DT_BOTTOM);
    } else if (Is(name, L"scrollstepsize")) {
        int n = 0;
        if (ParseInt(v, n))
            SetScrollStepSize(n);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    for (CControlUI* c : m_items)
        c->SetManager(manager, this, init);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(manager, this, init);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    const bool hitTest = (flags & UIFIND_HITTEST) != 0;
    const POINT* pt = static_cast<const POINT*>(data);
    if (hitTest) {
        if (!win::PtInRect(m_rcItem, *pt))
            return nullptr;
        if (!m_bMouseChildEnabled) {
            CControlUI* r = nullptr;
            if (m_pVerticalScrollBar)
                r = m_pVerticalScrollBar->FindControl(proc, data, flags);
            if (!r && m_pHorizontalScrollBar)
                r = m_pHorizontalScrollBar->FindControl(proc, data, flags);
            if (!r)
                r = CControlUI::FindControl(proc, data, flags);
            return r;
        }
    }
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* r = CControlUI::FindControl(proc, data, flags))
            return r;
    }
    if (m_pVerticalScrollBar)
        if (CControlUI* r = m_pVerticalScrollBar->FindControl(proc, data, flags))
            return r;
    if (m_pHorizontalScrollBar)
        if (CControlUI* r = m_pHorizontalScrollBar->FindControl(proc, data, flags))
            return r;
    const RECT inner = InnerRect(m_rcItem);
    auto visit = [&](CControlUI* child) -> CControlUI* {
        if (hitTest && !child->IsFloat() && !win::PtInRect(inner, *pt))
            return nullptr;
        return child->FindControl(proc, data, flags);
    };
    if (flags & UIFIND_TOP_FIRST) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI* r = visit(*it))
                return r;
    } else {
        for (CControlUI* child : m_items)
            if (CControlUI* r = visit(child))
                return r;
    }
    if (!(flags & UIFIND_ME_FIRST))
        return CControlUI::FindControl(proc, data, flags);
    return nullptr;
}

bool CContainerUI::SetSubControlText(LPCTSTR name, LPCTSTR text) {
    CControlUI* c = FindSubControl(name);
    if (!c)
        return false;
    c->SetText(text);
    return true;
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR name) {
    if (m_pManager)
        return m_pManager->FindSubControlByName(this, name);
    struct Finder {
        static CControlUI* Proc(CControlUI* c, LPVOID data) {
            return c->GetName() == CDuiString(static_cast<LPCTSTR>(data)) ? c : nullptr;
        }
    };
    return FindControl(&Finder::Proc, const_cast<wchar_t*>(name), UIFIND_ALL);
}

SIZE GetScrollBarsPos(const CScrollBarUI* vertical, const CScrollBarUI* horizontal) {
    SIZE sz{};
    if (vertical && vertical->IsVisible())
        sz.cy = vertical->GetScrollPos();
    if (horizontal && horizontal->IsVisible())
        sz.cx = horizontal->GetScrollPos();
    return sz;
}

SIZE GetScrollBarsRange(const CScrollBarUI* vertical, const CScrollBarUI* horizontal) {
    SIZE sz{};
    if (vertical && vertical->IsVisible())
        sz.cy = vertical->GetScrollRange();
    if (horizontal && horizontal->IsVisible())
        sz.cx = horizontal->GetScrollRange();
    return sz;
}

SIZE MoveScrollBars(CScrollBarUI* vertical, CScrollBarUI* horizontal, SIZE pos) {
    SIZE moved{};
    if (vertical && vertical->IsVisible()) {
        const int old = vertical->GetScrollPos();
        vertical->SetScrollPos(pos.cy);
        moved.cy = vertical->GetScrollPos() - old;
    }
    if (horizontal && horizontal->IsVisible()) {
        const int old = horizontal->GetScrollPos();
        horizontal->SetScrollPos(pos.cx);
        moved.cx = horizontal->GetScrollPos() - old;
    }
    return moved;
}

SIZE CContainerUI::GetScrollPos() const {
    return GetScrollBarsPos(m_pVerticalScrollBar, m_pHorizontalScrollBar);
}

SIZE CContainerUI::GetScrollRange() const {
    return GetScrollBarsRange(m_pVerticalScrollBar, m_pHorizontalScrollBar);
}

void CContainerUI::SetScrollPos(SIZE pos, bool msg) {
    const SIZE moved = MoveScrollBars(m_pVerticalScrollBar, m_pHorizontalScrollBar, pos);
    const int dx = moved.cx;
    const int dy = moved.cy;
    if (dx == 0 && dy == 0)
        return;
    for (CControlUI* c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        c->Move(SIZE{-dx, -dy}, false);
    }
    Invalidate();
    if (msg && m_pManager && m_pVerticalScrollBar)
        m_pManager->SendNotify(this, DUI_MSGTYPE_SCROLL, static_cast<WPARAM>(GetScrollPos().cy));
}

int CContainerUI::GetScrollStepSize() const {
    if (m_nScrollStepSize > 0)
        return m_nScrollStepSize;
    return 8;
}

SIZE CContainerUI::GetScrollLineSize() const {
    const int step = GetScrollStepSize();
    return SIZE{step, step};
}

SIZE CContainerUI::GetScrollPageSize() const {
    const RECT in = InnerRect(m_rcItem);
    return SIZE{std::max(1, static_cast<int>(in.right - in.left)),
                std::max(1, static_cast<int>(in.bottom - in.top))};
}

void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
    if (enableVertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetManager(m_pManager, this, false);
        if (!m_sVerticalScrollBarStyle.IsEmpty())
            m_pVerticalScrollBar->ApplyAttributeList(m_sVerticalScrollBarStyle);
    } else if (!enableVertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (enableHorizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetVisible(false);
        m_pHorizontalScrollBar->SetManager(m_pManager, this, false);
        if (!m_sHorizontalScrollBarStyle.IsEmpty())
            m_pHorizontalScrollBar->ApplyAttributeList(m_sHorizontalScrollBarStyle);
    } else if (!enableHorizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    NeedUpdate();
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    RECT inner{rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
               rc.bottom - m_rcInset.bottom};
    if (m_pVerticalScrollBar) {
        const int height = inner.bottom - inner.top -
                           ((m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
                                ? m_pHorizontalScrollBar->GetThickness()
                                : 0);
        const bool need = cyRequired > height;
        const bool was = m_pVerticalScrollBar->IsVisible();
        if (need) {
            m_pVerticalScrollBar->SetVisible(true);
            m_pVerticalScrollBar->SetScrollRange(cyRequired - height);
            m_pVerticalScrollBar->SetLineSize(GetScrollStepSize());
            const int t = m_pVerticalScrollBar->GetThickness();
            m_pVerticalScrollBar->SetPos(RECT{inner.right - t, inner.top, inner.right, inner.top + height},
                                         false);
        } else {
            m_pVerticalScrollBar->SetScrollPos(0);
            m_pVerticalScrollBar->SetScrollRange(0);
            m_pVerticalScrollBar->SetVisible(false);
        }
        // Showing or hiding the bar changes the room for the children.
        if (was != need)
            SetPos(m_rcItem, false);
    }
    if (m_pHorizontalScrollBar) {
        const int width = inner.right - inner.left -
                          ((m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
                               ? m_pVerticalScrollBar->GetThickness()
                               : 0);
        const bool need = cxRequired > width;
        const bool was = m_pHorizontalScrollBar->IsVisible();
        if (need) {
            m_pHorizontalScrollBar->SetVisible(true);
            m_pHorizontalScrollBar->SetScrollRange(cxRequired - width);
            const int t = m_pHorizontalScrollBar->GetThickness();
            m_pHorizontalScrollBar->SetPos(
                RECT{inner.left, inner.bottom - t, inner.left + width, inner.bottom}, false);
        } else {
            m_pHorizontalScrollBar->SetScrollPos(0);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetVisible(false);
        }
        if (was != need)
            SetPos(m_rcItem, false);
    }
}

// ---------------------------------------------------------------------------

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
    m_nRange = std::max(0, range);
    if (m_nScrollPos > m_nRange)
        m_nScrollPos = m_nRange;
}

void CScrollBarUI::SetScrollPos(int pos) {
    m_nScrollPos = Clamp(pos, 0, m_nRange);
}

RECT CScrollBarUI::GetThumbRect() const {
    RECT rc = m_rcItem;
    const int length = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    const int thumb = std::max(m_nThickness, length * length / std::max(1, length + m_nRange));
    const int travel = length - thumb;
    const int offset = m_nRange > 0 ? travel * m_nScrollPos / m_nRange : 0;
    if (m_bHorizontal)
        return RECT{rc.left + offset, rc.top, rc.left + offset + thumb, rc.bottom};
    return RECT{rc.left, rc.top + offset, rc.right, rc.top + offset + thumb};
}

void CScrollBarUI::DoEvent(TEventUI& event) {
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
        m_pOwner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    int n = 0;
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
    if (!win::IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    if (m_dwTrackColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwTrackColor);
    RECT thumb = GetThumbRect();
    if (!m_sThumbImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, thumb, m_rcPaint, m_sThumbImage);
    else if (m_dwThumbColor)
        CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
    return true;
}

} // namespace DuiLib
