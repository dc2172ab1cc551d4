/*
 * Implements the label and the wrapped-text controls and registers them with the control factory
 * under the tags "Label" and "Text". Each setter stores its field and repaints the control.
 * SetAutoCalcWidth instead asks the parent for a new layout. SetAttribute turns markup attributes
 * into those setter calls and passes unknown names to CControlUI. PaintText picks a colour with
 * LabelTextColor and draws with DrawLabelText, as plain or html text, inside the rectangle shrunk
 * by the text padding. CTextUI begins word-wrapped and measures its height by laying the text out
 * on a scratch cairo surface.
 */
#include "platform/dui/controls/Label.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/core/ScreenFontOptions.h"
#include "platform/win/Text.h"

#include <cairo.h>

namespace DuiLib {
const ControlTag<CLabelUI> kLabelTag(L"Label");
const ControlTag<CTextUI> kTextTag(L"Text");

CLabelUI::CLabelUI() = default;

LPCTSTR CLabelUI::GetClass() const {
    return L"LabelUI";
}

LPVOID CLabelUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Label"))
        return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}
void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}
void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}
void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}
void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}
void CLabelUI::SetShowHtml(bool show) {
    m_bShowHtml = show;
    Invalidate();
}
// Only this setter calls NeedParentUpdate: the label's width changes, so the parent has to lay it
// out again, not just repaint it.
void CLabelUI::SetAutoCalcWidth(bool autoCalc) {
    m_bAutoCalcWidth = autoCalc;
    NeedParentUpdate();
}

// The available size is ignored. With autocalcwidth the width is the measured text plus the side
// paddings, for example 60 + 4 + 4 = 68. The height stays the fixed height, or a font height of 16
// gives 20.
SIZE CLabelUI::EstimateSize(SIZE available) {
    (void)available;
    SIZE sz = m_cxyFixed;
    if (!m_pManager)
        return sz;
    if (m_bAutoCalcWidth) {
        SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, m_sText, m_iFont, m_uTextStyle);
        sz.cx = text.cx + m_rcTextPadding.left + m_rcTextPadding.right;
    }
    // Without a fixed height a label is one line of its font high.
    if (sz.cy == 0)
        sz.cy = m_pManager->GetFontInfo(m_iFont)->iHeight + 4;
    return sz;
}

void CLabelUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    int n = 0;
    RECT rc{};
    // The alignment is applied to a copy of the style and then stored through SetTextStyle, so the
    // change also triggers a repaint.
    if (Is(name, L"align")) {
        UINT s = m_uTextStyle;
        ApplyAlign(v, s);
        SetTextStyle(s);
    } else if (Is(name, L"valign")) {
        UINT s = m_uTextStyle;
        ApplyVAlign(v, s);
        SetTextStyle(s);
    } else if (Is(name, L"endellipsis")) {
        SetTextStyle(ParseBool(v) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
    } else if (Is(name, L"noprefix")) {
        SetTextStyle(ParseBool(v) ? (m_uTextStyle | DT_NOPREFIX) : (m_uTextStyle & ~DT_NOPREFIX));
    } else if (Is(name, L"multiline") || Is(name, L"wordbreak")) {
        // Both names flip the same two flags in opposite directions, so DT_SINGLELINE and
        // DT_WORDBREAK are never both left set by this attribute.
        if (ParseBool(v))
            SetTextStyle((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK);
        else
            SetTextStyle((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
    } else if (Is(name, L"font")) {
        // A value that does not parse leaves the current font, colour or padding unchanged. The
        // boolean attributes below are always stored.
        if (ParseInt(v, n))
            SetFont(n);
    } else if (Is(name, L"textcolor")) {
        if (ParseColor(v, c))
            SetTextColor(c);
    } else if (Is(name, L"disabledtextcolor")) {
        if (ParseColor(v, c))
            SetDisabledTextColor(c);
    } else if (Is(name, L"textpadding")) {
        if (ParseRect(v, rc))
            SetTextPadding(rc);
    } else if (Is(name, L"showhtml")) {
        SetShowHtml(ParseBool(v));
    } else if (Is(name, L"autocalcwidth")) {
        SetAutoCalcWidth(ParseBool(v));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CLabelUI::DrawLabelText(HDC hDC, LPCTSTR text, DWORD color) {
    // A null or empty text draws nothing at all, not even an html frame.
    if (!text || !*text)
        return;
    RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
    if (m_bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, color, m_iFont, m_uTextStyle);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, m_uTextStyle);
}

// A colour of 0 counts as unset and is replaced by the manager's default. Without a manager, 0 is
// returned as it is.
DWORD CLabelUI::LabelTextColor() const {
    if (!IsEnabled()) {
        if (m_dwDisabledTextColor == 0 && m_pManager)
            return m_pManager->GetDefaultDisabledColor();
        return m_dwDisabledTextColor;
    }
    if (m_dwTextColor == 0 && m_pManager)
        return m_pManager->GetDefaultFontColor();
    return m_dwTextColor;
}

void CLabelUI::PaintText(HDC hDC) {
    DrawLabelText(hDC, m_sText, LabelTextColor());
}

CTextUI::CTextUI() {
    m_uTextStyle = DT_WORDBREAK;
}
LPCTSTR CTextUI::GetClass() const {
    return L"TextUI";
}
LPVOID CTextUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Text"))
        return this;
    return CLabelUI::GetInterface(name);
}

SIZE CTextUI::EstimateSize(SIZE available) {
    // Falls back to one-line label sizing when the height is fixed, there is no manager, or the
    // text is single-line.
    if (m_cxyFixed.cy != 0 || !m_pManager || (m_uTextStyle & DT_SINGLELINE))
        return CLabelUI::EstimateSize(available);
    // The wrap width is the fixed width, or else the offered width, minus both side paddings. For
    // example, 200 - 10 - 10 = 180.
    const int width =
        (m_cxyFixed.cx > 0 ? m_cxyFixed.cx : available.cx) - m_rcTextPadding.left - m_rcTextPadding.right;
    if (width <= 0 || m_sText.IsEmpty())
        return CLabelUI::EstimateSize(available);
    // The 1x1 surface only gives cairo a context to measure in. Nothing drawn on it is kept, and
    // both objects are destroyed after the measurement.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    UseScreenFontOptions(cr); // the fonts the screen draws with
    // The huge bottom lets the text wrap without limit. With DT_CALCRECT the draw call reports the
    // text's height back through rc.bottom.
    RECT rc{0, 0, width, 0x7FFF};
    if (m_bShowHtml)
        CRenderEngine::DrawHtmlText(cr, m_pManager, rc, m_sText, 0, m_iFont, m_uTextStyle | DT_CALCRECT);
    else
        CRenderEngine::DrawText(cr, m_pManager, rc, m_sText, 0, m_iFont, m_uTextStyle | DT_CALCRECT);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Keeps the fixed width, which is 0 if none is set. The height is the wrapped text plus the
    // top and bottom padding, for example 54 + 4 + 4 = 62.
    return SIZE{m_cxyFixed.cx, rc.bottom + m_rcTextPadding.top + m_rcTextPadding.bottom};
}

} // namespace DuiLib
