/*
 * Implements the base control: it keeps a control's place, size rules, state, colours and text,
 * turns skin attributes into calls of its setters, and paints itself in layers. Setters that
 * change only looks call Invalidate, which asks the manager to repaint m_rcItem; setters that
 * change size rules call NeedParentUpdate so the parent lays out again. SetManager hands the
 * control to a manager's name index, and SetName and the destructor keep that index in step while
 * IsAlive accepts the manager. Events not handled here pass up the parent chain.
 */
#include "platform/dui/core/Control.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/core/ResourceManager.h"
#include "platform/win/Text.h"

#include <cairo.h>

namespace DuiLib {
// Registers CControlUI with the factory under the skin tag "Control" during static initialization.
const ControlTag<CControlUI> kControlTag(L"Control");

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // ReapObjects is called only while CPaintManagerUI::IsAlive accepts m_pManager; a manager that
    // IsAlive rejects is left untouched.
    if (m_pManager && CPaintManagerUI::IsAlive(m_pManager))
        m_pManager->ReapObjects(this);
}

CDuiString CControlUI::GetName() const {
    return m_sName;
}
void CControlUI::SetName(LPCTSTR name) {
    const CDuiString newName(name);
    // Setting the same name again returns early, so the manager's name index is not touched.
    if (newName == m_sName)
        return;
    // The old name has to be removed while m_sName still holds it, since RemoveNamedControl is
    // given that name; the control is added again only after the new name is stored.
    const bool indexed = m_pManager && CPaintManagerUI::IsAlive(m_pManager);
    if (indexed)
        m_pManager->RemoveNamedControl(this, m_sName);
    m_sName = newName;
    if (indexed)
        m_pManager->AddNamedControl(this);
}
LPCTSTR CControlUI::GetClass() const {
    return L"ControlUI";
}

LPVOID CControlUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Control"))
        return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const {
    return 0;
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const {
    return m_pManager;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Only a change to a different manager removes the name from the old one; the new manager,
    // whenever it is non-null, gets AddNamedControl even if it is the same as before.
    if (m_pManager != manager && m_pManager && CPaintManagerUI::IsAlive(m_pManager))
        m_pManager->RemoveNamedControl(this, m_sName);
    m_pManager = manager;
    if (m_pManager)
        m_pManager->AddNamedControl(this);
    m_pParent = parent;
    // Init runs only for a control that has a parent, and Init itself runs DoInit at most once.
    if (init && m_pParent)
        Init();
}

CControlUI* CControlUI::GetParent() const {
    return m_pParent;
}

CDuiString CControlUI::GetText() const {
    return m_sText;
}

void CControlUI::SetText(LPCTSTR text) {
    // The raw argument is kept as the text id so ReloadText can resolve it again; only the
    // resolved string is shown and compared, so an unchanged result skips the repaint.
    m_sTextId = text;
    CDuiString shown = CResourceManager::GetInstance()->ResolveText(text, GetClass(), m_pManager);
    if (m_sText == shown)
        return;
    m_sText = shown;
    Invalidate();
}

void CControlUI::ReloadText() {
    // A control whose text was never set keeps its current text.
    if (m_sTextId.IsEmpty())
        return;
    CDuiString shown = CResourceManager::GetInstance()->ResolveText(m_sTextId, GetClass(), m_pManager);
    if (m_sText == shown)
        return;
    m_sText = shown;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
    if (m_dwBackColor == color)
        return;
    m_dwBackColor = color;
    Invalidate();
}
void CControlUI::SetBkColor2(DWORD color) {
    m_dwBackColor2 = color;
    Invalidate();
}
void CControlUI::SetBkImage(LPCTSTR image) {
    if (m_sBkImage == CDuiString(image))
        return;
    m_sBkImage = image;
    Invalidate();
}
void CControlUI::SetBorderColor(DWORD color) {
    m_dwBorderColor = color;
    Invalidate();
}
void CControlUI::SetFocusBorderColor(DWORD color) {
    m_dwFocusBorderColor = color;
    Invalidate();
}
void CControlUI::SetBorderSize(int size) {
    m_nBorderSize = size;
    Invalidate();
}
void CControlUI::SetBorderRound(SIZE round) {
    m_cxyBorderRound = round;
    Invalidate();
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify) {
    // Passes m_rcItem and m_rcPaint, the latter set by DoPaint for the current paint pass.
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

const RECT& CControlUI::GetPos() const {
    return m_rcItem;
}

RECT CControlUI::GetRelativePos() const {
    // Without a parent the absolute rectangle is returned. Example: item (110,60,210,90) in a
    // parent at (100,50,...) gives (10,10,110,40).
    if (!m_pParent)
        return m_rcItem;
    RECT p = m_pParent->GetPos();
    return RECT{m_rcItem.left - p.left, m_rcItem.top - p.top, m_rcItem.right - p.left,
                m_rcItem.bottom - p.top};
}

RECT CControlUI::GetClientPos() const {
    return m_rcItem;
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    // An inverted rectangle collapses to zero width or height: (50,0,40,10) becomes (50,0,50,10).
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    // Invalidate runs with the old rectangle here and with the new one after the assignment, so
    // both the area left and the area entered are repainted.
    if (needInvalidate)
        Invalidate();
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    // Only a float control without floatalign or fractional float records its place: a parent at
    // (100,50) and rc (110,60,210,90) store offset (10,10) and fixed size (100,30), so the next
    // layout puts it back there.
    if (m_bFloat && m_pParent && !m_uFloatAlign && !m_bFloatPercent) {
        // A float control keeps its place relative to the parent.
        RECT p = m_pParent->GetPos();
        m_cXY = SIZE{rc.left - p.left, rc.top - p.top};
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    if (needInvalidate)
        Invalidate();
}

void CControlUI::PlaceOnly(RECT rc) {
    // Same clamping as SetPos, but with no Invalidate and no float bookkeeping.
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    m_rcItem = rc;
    m_bUpdateNeeded = true;
}

void CControlUI::Move(SIZE offset, bool needInvalidate) {
    // Shifts m_rcItem without changing its size or the stored float offset; the two Invalidate
    // calls repaint the old and the new area.
    RECT rc = m_rcItem;
    win::OffsetRect(&rc, offset.cx, offset.cy);
    if (needInvalidate)
        Invalidate();
    m_rcItem = rc;
    if (needInvalidate)
        Invalidate();
}

int CControlUI::GetWidth() const {
    return m_rcItem.right - m_rcItem.left;
}
int CControlUI::GetHeight() const {
    return m_rcItem.bottom - m_rcItem.top;
}
int CControlUI::GetX() const {
    return m_rcItem.left;
}
int CControlUI::GetY() const {
    return m_rcItem.top;
}
RECT CControlUI::GetPadding() const {
    return m_rcPadding;
}
void CControlUI::SetPadding(RECT padding) {
    m_rcPadding = padding;
    NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const {
    return m_cXY;
}
void CControlUI::SetFixedXY(SIZE xy) {
    m_cXY = xy;
    NeedParentUpdate();
}
int CControlUI::GetFixedWidth() const {
    return m_cxyFixed.cx;
}
void CControlUI::SetFixedWidth(int cx) {
    // A negative width is ignored and leaves the old value; zero is accepted.
    if (cx < 0)
        return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const {
    return m_cxyFixed.cy;
}
void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMinWidth() const {
    return m_cxyMin.cx;
}
void CControlUI::SetMinWidth(int cx) {
    if (cx < 0)
        return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const {
    return m_cxyMax.cx;
}
void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0)
        return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMinHeight() const {
    return m_cxyMin.cy;
}
void CControlUI::SetMinHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const {
    return m_cxyMax.cy;
}
void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0)
        return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE available) {
    (void)available;
    // The available size is not used; the base control asks only for its fixed size.
    return m_cxyFixed;
}

CDuiString CControlUI::GetToolTip() const {
    return m_sToolTip;
}
void CControlUI::SetToolTip(LPCTSTR text) {
    m_sToolTip = text;
}

CDuiString CControlUI::GetVirtualWnd() const {
    // An empty name falls back to the nearest ancestor with a non-empty one; with none on the
    // chain the result is empty.
    if (!m_sVirtualWnd.IsEmpty())
        return m_sVirtualWnd;
    return m_pParent ? m_pParent->GetVirtualWnd() : CDuiString();
}

bool CControlUI::IsVisible() const {
    return m_bVisible && m_bInternVisible;
}

void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible)
        return;
    // Effective visibility before the change, which also depends on m_bInternVisible; a parent
    // update happens only when that combined value flips, so toggling m_bVisible while internal
    // visibility is off relays nothing out.
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    // Any change of m_bVisible drops the focus flag, in both directions; the manager's focus is
    // cleared only when hiding the control that holds it.
    if (m_bFocused)
        m_bFocused = false;
    if (!visible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
    // Unlike SetVisible this asks for no layout or repaint; it only stores the flag and drops the
    // manager's focus when hiding.
    m_bInternVisible = visible;
    if (!visible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const {
    return m_bEnabled;
}
void CControlUI::SetEnabled(bool enable) {
    if (m_bEnabled == enable)
        return;
    m_bEnabled = enable;
    Invalidate();
}
bool CControlUI::IsMouseEnabled() const {
    return m_bMouseEnabled;
}
void CControlUI::SetMouseEnabled(bool enable) {
    m_bMouseEnabled = enable;
}
bool CControlUI::IsKeyboardEnabled() const {
    return m_bKeyboardEnabled;
}
void CControlUI::SetKeyboardEnabled(bool enable) {
    m_bKeyboardEnabled = enable;
}
bool CControlUI::IsFocused() const {
    return m_bFocused;
}
void CControlUI::SetFocus() {
    if (m_pManager)
        m_pManager->SetFocus(this, false);
}
void CControlUI::SetFloatAlign(UINT align) {
    m_uFloatAlign = align;
    NeedParentUpdate();
}

void CControlUI::SetFloatPercent(const TPercentInfo& percent) {
    m_floatPercent = percent;
    m_bFloatPercent = true;
    NeedParentUpdate();
}

bool CControlUI::IsFloat() const {
    return m_bFloat;
}
void CControlUI::SetFloat(bool isFloat) {
    if (m_bFloat == isFloat)
        return;
    m_bFloat = isFloat;
    NeedParentUpdate();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    // Each flag filters this control before proc is asked: UIFIND_VISIBLE and UIFIND_ENABLED test
    // state, and UIFIND_HITTEST reads data as a POINT and requires mouse input to be enabled and
    // the point inside m_rcItem.
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((flags & UIFIND_HITTEST) != 0) {
        if (!m_bMouseEnabled)
            return nullptr;
        const POINT* pt = static_cast<const POINT*>(data);
        if (!win::PtInRect(m_rcItem, *pt))
            return nullptr;
    }
    return proc(this, data);
}

void CControlUI::Invalidate() {
    // A control that is not effectively visible requests no repaint of its area.
    if (!IsVisible())
        return;
    if (m_pManager)
        m_pManager->Invalidate(m_rcItem);
}

bool CControlUI::IsUpdateNeeded() const {
    return m_bUpdateNeeded;
}

void CControlUI::NeedUpdate() {
    // Returns early while hidden, so m_bUpdateNeeded stays unchanged for a hidden control.
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
    // The parent re-lays out its children; without a parent the control marks itself. The manager
    // can receive NeedUpdate twice on this path, once through NeedUpdate and once below.
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::Init() {
    // m_bInited makes DoInit run at most once however often SetManager calls Init.
    if (m_bInited)
        return;
    m_bInited = true;
    DoInit();
}
void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event) {
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        // The "cursor" attribute's shape; the arrow without one.
        if (m_nCursor && m_pManager)
            m_pManager->SetCursor(m_nCursor);
        return;
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    // Timer, mouse-enter and mouse-leave events become notifications carrying the event's wParam
    // and lParam; without a manager they are dropped and do not go to the parent.
    case UIEVENT_TIMER:
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSEENTER:
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_MOUSEENTER, event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_MOUSELEAVE, event.wParam, event.lParam);
        return;
    default:
        break;
    }
    // Unhandled events go up to the parent (scroll wheel, keys, ...).
    if (m_pParent)
        m_pParent->DoEvent(event);
}

CDuiString CControlUI::GetCustomAttribute(LPCTSTR name) const {
    // An unknown name yields an empty string, the same as a stored empty value.
    auto it = m_mCustomAttrs.find(CDuiString(name));
    return it == m_mCustomAttrs.end() ? CDuiString() : it->second;
}

void CControlUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // A null value reaches the parsers as an empty string; setters that take value directly still
    // receive the original pointer.
    std::wstring_view v = value ? value : L"";
    if (Is(name, L"pos")) {
        // Example: "10,20,110,50" stores offset (10,20) and fixed size (100,30); a float control
        // in a parent at (100,50) is placed at once at (110,70,210,100). A rectangle that fails to
        // parse changes nothing.
        RECT rc{};
        if (!ParseRect(v, rc))
            return;
        m_cXY = SIZE{rc.left, rc.top};
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
        m_rcFloatPos = rc;
        m_bSetPos = true;
        if (m_pParent && m_bFloat) {
            RECT p = m_pParent->GetPos();
            SetPos(RECT{p.left + rc.left, p.top + rc.top, p.left + rc.right, p.top + rc.bottom});
        }
        NeedParentUpdate();
    } else if (Is(name, L"padding")) {
        RECT rc{};
        if (ParseRect(v, rc))
            SetPadding(rc);
    } else if (Is(name, L"bkcolor") || Is(name, L"bkcolor1")) {
        DWORD c = 0;
        if (ParseColor(v, c))
            SetBkColor(c);
    } else if (Is(name, L"bkcolor2")) {
        DWORD c = 0;
        if (ParseColor(v, c))
            SetBkColor2(c);
    } else if (Is(name, L"bordercolor")) {
        DWORD c = 0;
        if (ParseColor(v, c))
            SetBorderColor(c);
    } else if (Is(name, L"focusbordercolor")) {
        DWORD c = 0;
        if (ParseColor(v, c))
            SetFocusBorderColor(c);
    } else if (Is(name, L"bordersize")) {
        // A single number sets a uniform size; four numbers are kept in m_rcBorderSize while only
        // the left value becomes m_nBorderSize, which PaintBorder uses.
        int n = 0;
        RECT rc{};
        if (ParseInt(v, n))
            SetBorderSize(n);
        else if (ParseRect(v, rc)) {
            m_rcBorderSize = rc;
            SetBorderSize(rc.left);
        }
    } else if (Is(name, L"borderround")) {
        SIZE sz{};
        if (ParseSize(v, sz))
            SetBorderRound(sz);
    } else if (Is(name, L"bkimage")) {
        SetBkImage(value);
    } else if (Is(name, L"width")) {
        int n = 0;
        if (ParseInt(v, n))
            SetFixedWidth(n);
    } else if (Is(name, L"height")) {
        int n = 0;
        if (ParseInt(v, n))
            SetFixedHeight(n);
    } else if (Is(name, L"minwidth")) {
        int n = 0;
        if (ParseInt(v, n))
            SetMinWidth(n);
    } else if (Is(name, L"minheight")) {
        int n = 0;
        if (ParseInt(v, n))
            SetMinHeight(n);
    } else if (Is(name, L"maxwidth")) {
        int n = 0;
        if (ParseInt(v, n))
            SetMaxWidth(n);
    } else if (Is(name, L"maxheight")) {
        int n = 0;
        if (ParseInt(v, n))
            SetMaxHeight(n);
    } else if (Is(name, L"name")) {
        SetName(value);
    } else if (Is(name, L"text")) {
        SetText(value);
    } else if (Is(name, L"tooltip")) {
        SetToolTip(value);
    } else if (Is(name, L"userdata")) {
        SetUserData(value);
    } else if (Is(name, L"tag")) {
        int n = 0;
        if (ParseInt(v, n))
            SetTag(static_cast<UINT_PTR>(n));
    } else if (Is(name, L"enabled")) {
        SetEnabled(ParseBool(v));
    } else if (Is(name, L"mouse")) {
        SetMouseEnabled(ParseBool(v));
    } else if (Is(name, L"keyboard")) {
        SetKeyboardEnabled(ParseBool(v));
    } else if (Is(name, L"visible")) {
        SetVisible(ParseBool(v));
    } else if (Is(name, L"float")) {
        TPercentInfo percent;
        // A value with a comma is tried as four fractions; if ParsePercent rejects it, the value
        // is read as a boolean instead.
        if (v.find(L',') != std::wstring_view::npos && ParsePercent(v, percent)) {
            SetFloatPercent(percent);
            SetFloat(true);
        } else {
            SetFloat(ParseBool(v));
        }
    } else if (Is(name, L"floatalign")) {
        // Words are split on commas and spaces, and the appended comma flushes the last word.
        // Unknown words, "left" and "top" among them, add nothing, so "right, bottom" gives
        // DT_RIGHT | DT_BOTTOM and an empty value resets the alignment to 0.
        UINT align = 0;
        std::wstring word;
        for (wchar_t ch : std::wstring(v) + L",") {
            if (ch == L',' || ch == L' ') {
                if (word == L"center")
                    align |= DT_CENTER;
                else if (word == L"right")
                    align |= DT_RIGHT;
                else if (word == L"vcenter")
                    align |= DT_VCENTER;
                else if (word == L"bottom")
                    align |= DT_BOTTOM;
                word.clear();
            } else {
                word += ch;
            }
        }
        SetFloatAlign(align);
    } else if (Is(name, L"shortcut")) {
        // Only the first character becomes the shortcut; an empty value leaves the current one.
        if (!v.empty())
            SetShortcut(v.front());
    } else if (Is(name, L"menu")) {
        m_bMenuUsed = ParseBool(v);
    } else if (Is(name, L"virtualwnd")) {
        SetVirtualWnd(value);
    } else if (Is(name, L"cursor")) {
        // Any value other than "hand" or "ibeam", an empty one included, sets the arrow.
        if (v == L"hand")
            SetCursor(IDC_HAND);
        else if (v == L"ibeam")
            SetCursor(IDC_IBEAM);
        else
            SetCursor(IDC_ARROW);
    } else if (Is(name, L"tooltipwidth")) {
        int n = 0;
        if (ParseInt(v, n))
            SetToolTipWidth(n);
    } else {
        // Unknown names are stored for GetCustomAttribute; a repeated name replaces the earlier
        // value.
        m_mCustomAttrs[CDuiString(name)] = CDuiString(value);
    }
}

CControlUI* CControlUI::ApplyAttributeList(LPCTSTR list) {
    // A null list changes nothing; the control is returned so calls can chain.
    if (!list)
        return this;
    std::wstring_view text = list;
    // A style name registered with the manager stands for its list.
    if (m_pManager && text.find(L'=') == std::wstring_view::npos) {
        CDuiString style = m_pManager->GetStyle(list);
        if (!style.IsEmpty())
            return ApplyAttributeList(style);
    }
    // Pairs are applied in list order through the virtual SetAttribute, so a later pair for the
    // same name overrides an earlier one.
    for (auto& [name, value] : ParseAttributeList(text))
        SetAttribute(name, value);
    return this;
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // m_rcPaint becomes the part of the control inside rcPaint and is used by the layers below. No
    // overlap returns true: nothing is drawn here, but the caller may go on.
    if (!win::IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    // Reaching stopControl returns false before any layer is drawn, telling the caller to stop
    // painting.
    if (stopControl == this)
        return false;
    // With a rounded corner the four inner layers paint while clip exists; in both branches the
    // border is painted after that scope.
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
        CRenderClip clip;
        CRenderClip::GenerateRoundClip(hDC, m_rcPaint, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                       clip);
        PaintBkColor(hDC);
        PaintBkImage(hDC);
        PaintStatusImage(hDC);
        PaintText(hDC);
    } else {
        PaintBkColor(hDC);
        PaintBkImage(hDC);
        PaintStatusImage(hDC);
        PaintText(hDC);
    }
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
    // A colour of 0 means no background. With a second colour the gradient covers the whole
    // m_rcItem; a single colour fills only m_rcPaint.
    if (m_dwBackColor == 0)
        return;
    if (m_dwBackColor2 != 0)
        CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true);
    else
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (m_sBkImage.IsEmpty())
        return;
    DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC hDC) {
    (void)hDC;
}
void CControlUI::PaintText(HDC hDC) {
    (void)hDC;
}

void CControlUI::PaintBorder(HDC hDC) {
    // The focus colour wins only when focused and non-zero; a size of 0 or below, or a resulting
    // colour of 0, draws no border.
    DWORD color = (m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
    if (m_nBorderSize <= 0 || color == 0)
        return;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                     color);
    else
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

} // namespace DuiLib
