/*
 * Implements the progress and slider controls. A progress bar keeps m_nValue clamped to [m_nMin,
 * m_nMax] and paints only the part ValueRect gives for it: the fore colour, then the fore image
 * clipped to that part. The slider adds a thumb. GetThumbRect maps the value to a place on the
 * track, and ValueAt maps a pointer back to a value, snapped to the step. DoEvent uses both on
 * press, drag, release and wheel. It sends "movevaluechanged" while the value follows the pointer
 * (when sendmove is on) and "valuechanged" on release or wheel. Painting draws the progress part
 * first and then the thumb image for the button state.
 */
#include "platform/dui/controls/Slider.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <string>

namespace DuiLib {
namespace {
// Makes a "dest='l,t,r,b'" image modifier that places rc relative to the item's top-left: rc
// {110,5,120,15} in an item at {100,0,...} gives dest='10,5,20,15'.
CDuiString DestModifier(const RECT& rc, const RECT& item) {
    return CDuiString(L"dest='" + std::to_wstring(rc.left - item.left) + L"," +
                      std::to_wstring(rc.top - item.top) + L"," + std::to_wstring(rc.right - item.left) +
                      L"," + std::to_wstring(rc.bottom - item.top) + L"'");
}
} // namespace

const ControlTag<CProgressUI> kProgressTag(L"Progress");
const ControlTag<CSliderUI> kSliderTag(L"Slider");

CProgressUI::CProgressUI() {
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

LPCTSTR CProgressUI::GetClass() const {
    return L"ProgressUI";
}
LPVOID CProgressUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Progress"))
        return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
    m_bHorizontal = horizontal;
    Invalidate();
}
void CProgressUI::SetMinValue(int min) {
    // Raising the minimum pulls the maximum and the value along: with 0..100 and value 50,
    // SetMinValue(150) leaves max 150 and value 150.
    m_nMin = min;
    if (m_nMax < m_nMin)
        m_nMax = m_nMin;
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}
void CProgressUI::SetMaxValue(int max) {
    // The maximum never drops below the minimum; the value is clamped into the new range.
    m_nMax = std::max(max, m_nMin);
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}
void CProgressUI::SetValue(int value) {
    value = std::clamp(value, m_nMin, m_nMax);
    // A value that clamps to the current one causes no repaint.
    if (value == m_nValue)
        return;
    m_nValue = value;
    Invalidate();
}
void CProgressUI::SetForeImage(LPCTSTR image) {
    m_sForeImage = image;
    Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // A null value parses as empty, so the numeric and colour attributes then change nothing.
    std::wstring_view v = value ? value : L"";
    int n = 0;
    DWORD c = 0;
    if (Is(name, L"foreimage"))
        SetForeImage(value);
    else if (Is(name, L"forecolor")) {
        if (ParseColor(v, c))
            SetForeColor(c);
    } else if (Is(name, L"hor"))
        SetHorizontal(ParseBool(v));
    else if (Is(name, L"min")) {
        if (ParseInt(v, n))
            SetMinValue(n);
    } else if (Is(name, L"max")) {
        if (ParseInt(v, n))
            SetMaxValue(n);
    } else if (Is(name, L"value")) {
        if (ParseInt(v, n))
            SetValue(n);
    } else
        CLabelUI::SetAttribute(name, value);
}

RECT CProgressUI::ValueRect() const {
    RECT rc = m_rcItem;
    // The range is at least 1, so min equal to max divides by 1 and gives an empty part.
    // Horizontal: width 200, 0..100, value 25 gives right = left + 50. Vertical parts grow up from
    // the bottom.
    const int range = std::max(1, m_nMax - m_nMin);
    if (m_bHorizontal)
        rc.right = rc.left + (m_rcItem.right - m_rcItem.left) * (m_nValue - m_nMin) / range;
    else
        rc.top = rc.bottom - (m_rcItem.bottom - m_rcItem.top) * (m_nValue - m_nMin) / range;
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC) {
    const RECT part = ValueRect();
    // At the minimum the part is empty and nothing is painted.
    if (win::IsRectEmpty(part))
        return;
    if (m_dwForeColor)
        CRenderEngine::DrawColor(hDC, part, m_dwForeColor);
    if (m_sForeImage.IsEmpty())
        return;
    // The fore image covers the control; only the value's part shows.
    CRenderClip clip;
    // Drawing is clipped to the value part within the area being painted.
    RECT paint{};
    win::IntersectRect(&paint, m_rcPaint, part);
    CRenderClip::GenerateClip(hDC, paint, clip);
    DrawImage(hDC, m_sForeImage);
}

// --- CSliderUI ----------------------------------------------------------------

CSliderUI::CSliderUI() {
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

LPCTSTR CSliderUI::GetClass() const {
    return L"SliderUI";
}
LPVOID CSliderUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Slider"))
        return this;
    return CProgressUI::GetInterface(name);
}
UINT CSliderUI::GetControlFlags() const {
    // An enabled slider asks for set-cursor events so it can show its cursor.
    return IsEnabled() ? UIFLAG_SETCURSOR : 0;
}

void CSliderUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // Disabling drops the captured, pushed and hot bits, so a drag in progress stops and the thumb
    // paints as normal.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CSliderUI::SetThumbSize(SIZE size) {
    m_szThumb = size;
    Invalidate();
}
void CSliderUI::SetThumbImage(LPCTSTR image) {
    // The thumb image setters share the attribute path of the XML attributes, so both repaint the
    // same way.
    SetThumbAttribute(L"thumbnormalimage", image);
}
void CSliderUI::SetThumbHotImage(LPCTSTR image) {
    SetThumbAttribute(L"thumbhotimage", image);
}
void CSliderUI::SetThumbPushedImage(LPCTSTR image) {
    SetThumbAttribute(L"thumbpushedimage", image);
}
bool CSliderUI::SetThumbAttribute(LPCTSTR name, LPCTSTR value) {
    // Names that are not thumb images return false, so SetAttribute can try its other attributes.
    if (!m_thumbImages.SetAttribute(name, value))
        return false;
    Invalidate();
    return true;
}

RECT CSliderUI::GetThumbRect() const {
    // The thumb travels the width less its own width, so it stays inside the control. Width 210,
    // thumb 10, value 50 of 0..100: travel 200 and left = item left + 100, centred vertically.
    const int range = std::max(1, m_nMax - m_nMin);
    if (m_bHorizontal) {
        const int travel = (m_rcItem.right - m_rcItem.left) - m_szThumb.cx;
        const int left = m_rcItem.left + travel * (m_nValue - m_nMin) / range;
        const int top = (m_rcItem.bottom + m_rcItem.top - m_szThumb.cy) / 2;
        return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    }
    // Vertically the thumb sits at the bottom for the minimum and rises with the value.
    const int travel = (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy;
    const int top = m_rcItem.bottom - m_szThumb.cy - travel * (m_nValue - m_nMin) / range;
    const int left = (m_rcItem.right + m_rcItem.left - m_szThumb.cx) / 2;
    return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
}

int CSliderUI::ValueAt(POINT pt) const {
    const int range = m_nMax - m_nMin;
    int value;
    if (m_bHorizontal) {
        // The pointer is measured from the thumb's centre at the minimum, and the division rounds
        // to nearest. Travel 200, range 100, offset 101: (20200 + 200) / 400 = 51.
        const int travel = std::max(1, static_cast<int>((m_rcItem.right - m_rcItem.left) - m_szThumb.cx));
        const int offset = pt.x - m_rcItem.left - m_szThumb.cx / 2;
        value = m_nMin + (offset * range * 2 + travel) / (2 * travel);
    } else {
        const int travel = std::max(1, static_cast<int>((m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy));
        const int offset = m_rcItem.bottom - pt.y - m_szThumb.cy / 2;
        value = m_nMin + (offset * range * 2 + travel) / (2 * travel);
    }
    // A pointer left of the track gives the minimum.
    if (pt.x < m_rcItem.left && m_bHorizontal)
        value = m_nMin;
    // Snaps to the nearest step from the minimum: min 0, step 10, value 47 gives (47 + 5) / 10 *
    // 10 = 50.
    if (m_nStep > 1)
        value = m_nMin + ((value - m_nMin) + m_nStep / 2) / m_nStep * m_nStep;
    // Whatever the pointer, the result lies within the range.
    return std::clamp(value, m_nMin, m_nMax);
}

void CSliderUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go to the parent and the slider ignores them.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        return;
    }
    // Hot state changes reported by TrackHotState repaint the thumb.
    if (TrackHotState(m_uButtonState, event, IsEnabled()))
        Invalidate();
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (m_pManager && IsEnabled())
            m_pManager->SetCursor(GetCursor() ? GetCursor() : IDC_HAND);
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (IsEnabled()) {
            // A press on the thumb captures without changing the value; only a press on the track
            // jumps.
            m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            // A press on the track moves the thumb there at once.
            if (!win::PtInRect(GetThumbRect(), event.ptMouse)) {
                const int v = ValueAt(event.ptMouse);
                if (v != m_nValue) {
                    m_nValue = v;
                    if (m_bSendMove && m_pManager)
                        m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
                }
            }
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            // While captured, each move that changes the value repaints and may notify.
            const int v = ValueAt(event.ptMouse);
            if (v != m_nValue) {
                m_nValue = v;
                Invalidate();
                if (m_bSendMove && m_pManager)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
            // The release takes the value at the pointer and sends "valuechanged" even when the
            // value did not move.
            m_nValue = ValueAt(event.ptMouse);
            Invalidate();
            if (m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (IsEnabled()) {
            // wParam 0 raises the value by one step, any other value lowers it. SetValue clamps,
            // and "valuechanged" is sent even when clamping left the value as it was.
            SetValue(m_nValue + (event.wParam == 0 ? m_nStep : -m_nStep));
            if (m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
        }
        return;
    default:
        CProgressUI::DoEvent(event);
    }
}

void CSliderUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    SIZE sz{};
    int n = 0;
    // Thumb image attributes are tried first.
    if (SetThumbAttribute(name, value))
        return;
    if (Is(name, L"thumbsize")) {
        if (ParseSize(v, sz))
            SetThumbSize(sz);
    } else if (Is(name, L"step")) {
        // Only a positive step is taken, which keeps the division in ValueAt away from zero.
        if (ParseInt(v, n) && n > 0)
            SetChangeStep(n);
    } else if (Is(name, L"sendmove"))
        SetCanSendMove(ParseBool(v));
    else
        CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(HDC hDC) {
    CProgressUI::PaintStatusImage(hDC);
    const RECT thumb = GetThumbRect();
    const CDuiString modify = DestModifier(thumb, m_rcItem);
    // Pushed while the thumb is captured, hot under the pointer.
    const CDuiString& image = m_thumbImages.ForState(m_uButtonState & (UISTATE_PUSHED | UISTATE_HOT));
    // Without an image for the state, no thumb is drawn.
    if (!image.IsEmpty())
        DrawImage(hDC, image, modify);
}

} // namespace DuiLib
