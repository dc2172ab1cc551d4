/*
 * Lays out stacked and tabbed containers. StackChildren places a container's visible, non-floating
 * children one after another along one axis and returns the total length the stack needs. Axis
 * maps main and cross sizes, paddings and limits to the right fields. The vertical and horizontal
 * layouts position floating children first, then stack the rest and pass that length to
 * ProcessScrollBar. The tab layout keeps m_iCurSel on the shown child, hiding the others as
 * children are added, removed or selected, and places visible children over the whole inner rect.
 */
#include "platform/dui/core/Layout.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace DuiLib {
namespace {
// Maps main and cross to height and width for a vertical stack, and to width and height for a
// horizontal one, so one algorithm serves both.
struct Axis {
    bool vertical;
    int Main(SIZE s) const { return vertical ? s.cy : s.cx; }
    int MinMain(CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
    int MaxMain(CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
    int MinCross(CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
    int MaxCross(CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
    int PadBefore(const RECT& p) const { return vertical ? p.top : p.left; }
    int PadAfter(const RECT& p) const { return vertical ? p.bottom : p.right; }
    int CrossBefore(const RECT& p) const { return vertical ? p.left : p.top; }
    int CrossAfter(const RECT& p) const { return vertical ? p.right : p.bottom; }
};

int ClampTo(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// Sums over many children are taken in 64 bits and brought back held to a
// range whose differences and sums still fit an int.
constexpr long long kMaxCoordinate = 1 << 29;
int Held(long long v) {
    return static_cast<int>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate));
}
} // namespace

const ControlTag<CVerticalLayoutUI> kVerticalLayoutTag(L"VerticalLayout");
const ControlTag<CHorizontalLayoutUI> kHorizontalLayoutTag(L"HorizontalLayout");
const ControlTag<CTabLayoutUI> kTabLayoutTag(L"TabLayout");

// Returns the main-axis length of the children, their paddings and the gaps between them. Children
// whose main-axis estimate is 0 stretch to share the space that is left.
int StackChildren(CContainerUI* owner, const std::vector<CControlUI*>& items, RECT inner, bool vertical,
                  int childPadding, UINT align, UINT valign, SIZE scroll, bool shownOnly) {
    (void)owner;
    const Axis ax{vertical};
    const SIZE avail{Held(static_cast<long long>(inner.right) - inner.left),
                     Held(static_cast<long long>(inner.bottom) - inner.top)};
    const int availMain = ax.Main(avail);
    const int availCross = vertical ? avail.cx : avail.cy;

    struct Entry {
        CControlUI* c;
        SIZE est;
        bool adjustable;
        int main;
    };
    std::vector<Entry> entries;
    for (CControlUI* c : items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        entries.push_back(Entry{c, c->EstimateSize(avail), false, 0});
    }
    if (entries.empty())
        return 0;

    // Fixed children take their size; the rest share what is left, and a
    // share outside a child's min/max fixes that child and shares again.
    long long fixedTotal = static_cast<long long>(entries.size() - 1) * childPadding;
    // fixedTotal starts with the gaps between children. Each child's main-axis paddings and each
    // fixed child's clamped estimate are then added.
    for (auto& e : entries) {
        const RECT pad = e.c->GetPadding();
        fixedTotal += static_cast<long long>(ax.PadBefore(pad)) + ax.PadAfter(pad);
        const int m = ax.Main(e.est);
        if (m == 0) {
            e.adjustable = true;
        } else {
            e.main = ClampTo(m, ax.MinMain(e.c), ax.MaxMain(e.c));
            fixedTotal += e.main;
        }
    }
    // Example: availMain 300, childPadding 10, one fixed child of 100 and two stretching ones.
    // fixedTotal = 2*10+100 = 120, and share = (300-120)/2 = 90 each. If one stretching child has
    // min 120, it is fixed at 120, and the other gets 60 on the next pass. Each pass either fixes
    // a child or ends, so the loop stops.
    for (bool changed = true; changed;) {
        changed = false;
        int adjustables = 0;
        for (auto& e : entries)
            adjustables += e.adjustable ? 1 : 0;
        if (adjustables == 0)
            break;
        const int share = Held(std::max(0LL, availMain - fixedTotal) / adjustables);
        for (auto& e : entries) {
            if (!e.adjustable)
                continue;
            const int clamped = ClampTo(share, ax.MinMain(e.c), ax.MaxMain(e.c));
            if (clamped != share) {
                e.adjustable = false;
                e.main = clamped;
                fixedTotal += clamped;
                changed = true;
            }
        }
        // With availMain 301 in that example, share is 90 and remainder is 1, so the last
        // stretching child gets 91.
        if (!changed) {
            // The last adjustable child also takes the remainder.
            const int remainder =
                Held(std::max(0LL, availMain - fixedTotal) - static_cast<long long>(share) * adjustables);
            for (auto& e : entries) {
                if (!e.adjustable)
                    continue;
                e.main = share;
                if (--adjustables == 0)
                    e.main = Held(static_cast<long long>(e.main) + remainder);
            }
        }
    }

    // The total is recomputed from the final sizes, because fixedTotal leaves out the stretching
    // children's shares.
    long long wholeTotal = static_cast<long long>(entries.size() - 1) * childPadding;
    for (auto& e : entries) {
        const RECT pad = e.c->GetPadding();
        wholeTotal += static_cast<long long>(e.main) + ax.PadBefore(pad) + ax.PadAfter(pad);
    }
    const int total = Held(wholeTotal);

    long long pos = vertical ? inner.top : inner.left;
    const int scrollMain = vertical ? scroll.cy : scroll.cx;
    const int scrollCross = vertical ? scroll.cx : scroll.cy;
    // A scrolled stack is shifted back by the scroll position, and main-axis alignment then does
    // not apply. Alignment applies only when the children fit, so centering 200 in 300 starts at
    // +50.
    if (scrollMain > 0) {
        pos -= scrollMain;
    } else if (total < availMain) {
        const UINT mainAlign = vertical ? valign : align;
        if (mainAlign & (vertical ? DT_VCENTER : DT_CENTER))
            pos += (availMain - total) / 2;
        else if (mainAlign & (vertical ? DT_BOTTOM : DT_RIGHT))
            pos += availMain - total;
    }
    for (auto& e : entries) {
        const RECT pad = e.c->GetPadding();
        const int crossRoom =
            Held(static_cast<long long>(availCross) - ax.CrossBefore(pad) - ax.CrossAfter(pad));
        // Across the stack a child takes its fixed size, or the whole room.
        const int fixedCross = vertical ? e.c->GetFixedWidth() : e.c->GetFixedHeight();
        // A fixed cross size of 0 means fill the room less the cross paddings. Either value is
        // then clamped to the child's min and max.
        int cross = fixedCross == 0 ? crossRoom : fixedCross;
        cross = ClampTo(cross, ax.MinCross(e.c), ax.MaxCross(e.c));
        long long crossPos =
            static_cast<long long>(vertical ? inner.left : inner.top) - scrollCross + ax.CrossBefore(pad);
        const UINT crossAlign = vertical ? align : valign;
        if (crossAlign & (vertical ? DT_CENTER : DT_VCENTER))
            crossPos += (static_cast<long long>(crossRoom) - cross) / 2;
        else if (crossAlign & (vertical ? DT_RIGHT : DT_BOTTOM))
            crossPos += static_cast<long long>(crossRoom) - cross;
        const long long start = pos + ax.PadBefore(pad);
        const int a = Held(start), b = Held(start + e.main), c0 = Held(crossPos), c1 = Held(crossPos + cross);
        RECT rc = vertical ? RECT{c0, a, c1, b} : RECT{a, c0, b, c1};
        RECT shown{};
        // Under shownOnly, a child whose rect misses the inner rect gets only PlaceOnly. Every
        // other child, and every child when shownOnly is off, gets SetPos.
        if (shownOnly && !win::IntersectRect(&shown, rc, inner))
            e.c->PlaceOnly(rc);
        else
            e.c->SetPos(rc, false);
        // The next child starts after this one's size, its after-padding and the gap.
        pos = start + e.main + ax.PadAfter(pad) + childPadding;
    }
    return total;
}

LPCTSTR CVerticalLayoutUI::GetClass() const {
    return L"VerticalLayoutUI";
}
LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"VerticalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

// Floating children are placed by SetFloatPos and skipped by StackChildren. The required height
// sets the vertical scroll bar.
void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = InnerRect(rc);
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->IsFloat())
            SetFloatPos(i);
    const int required = StackChildren(this, m_items, inner, true, m_iChildPadding, m_iChildAlign,
                                       m_iChildVAlign, GetScrollPos(), LaysOutShownChildrenOnly());
    ProcessScrollBar(rc, 0, required);
}

LPCTSTR CHorizontalLayoutUI::GetClass() const {
    return L"HorizontalLayoutUI";
}
LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"HorizontalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = InnerRect(rc);
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->IsFloat())
            SetFloatPos(i);
    const int required = StackChildren(this, m_items, inner, false, m_iChildPadding, m_iChildAlign,
                                       m_iChildVAlign, GetScrollPos());
    ProcessScrollBar(rc, required, 0);
}

LPCTSTR CTabLayoutUI::GetClass() const {
    return L"TabLayoutUI";
}
LPVOID CTabLayoutUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"TabLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// Inserting at or before the selection moves m_iCurSel up by one, so it still names the same
// child. A child is shown when its index equals m_iInitSel. Without m_iInitSel, only the first
// visible child added while nothing is selected is shown. Every other child is hidden.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    const int at = GetItemIndex(control);
    if (m_iCurSel >= 0 && at <= m_iCurSel)
        ++m_iCurSel;
    const bool show = m_iInitSel >= 0 ? at == m_iInitSel : (m_iCurSel == -1 && control->IsVisible());
    if (show) {
        if (m_iCurSel >= 0)
            GetItemAt(m_iCurSel)->SetVisible(false);
        m_iCurSel = at;
        control->SetVisible(true);
    } else {
        control->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    // The index is taken before removal. Removing the selected child selects the first remaining
    // one without a notification. Removing an earlier child moves m_iCurSel down by one.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    if (m_iCurSel == index) {
        m_iCurSel = -1;
        if (GetCount() > 0)
            SelectItem(0, false);
    } else if (m_iCurSel > index) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

// Reselecting the current index returns true without a notification. Otherwise each child's
// visibility follows the index and focus is cleared. DUI_MSGTYPE_TABSELECT carries the new index
// in wParam and the old one, possibly -1, in lParam.
bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
    if (index < 0 || index >= GetCount())
        return false;
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        m_items[static_cast<std::size_t>(i)]->SetVisible(i == index);
    NeedParentUpdate();
    if (m_pManager) {
        m_pManager->SetFocus(nullptr);
        if (triggerEvent)
            m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(m_iCurSel),
                                   static_cast<LPARAM>(old));
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent) {
    const int index = GetItemIndex(control);
    return index >= 0 && SelectItem(index, triggerEvent);
}

// Only visible children are positioned, so hidden pages are not laid out.
void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = InnerRect(rc);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = m_items[static_cast<std::size_t>(i)];
        if (!c->IsVisible())
            continue;
        if (c->IsFloat())
            SetFloatPos(i);
        else
            PlaceChild(c, inner);
    }
}

// A selectedid given before any child exists is stored and applied by AddAt as children arrive.
// Given later, it selects at once without a notification, and an out-of-range index is ignored.
void CTabLayoutUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    int n = 0;
    if (Is(name, L"selectedid") && ParseInt(value ? value : L"", n)) {
        if (GetCount() == 0)
            m_iInitSel = n;
        else
            SelectItem(n, false);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
