/*
 * A colour picker drawn with cairo. At the top is a palette with hue across the columns and
 * saturation down the rows, at the current brightness. At the bottom is a bar running from black
 * to the full colour. The choice is held as hue (0..359), saturation and brightness (0..255). A
 * press in either area captures the mouse, and PickAt updates hue and saturation or brightness as
 * the pointer moves; release sends "colorchanged" with the RGB value. SetSelectColor converts RGB
 * into the three values, and GetSelectColor converts them back.
 */
#include "platform/dui/controls/ColorPalette.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace DuiLib {
const ControlTag<CColorPaletteUI> kColorPaletteTag(L"ColorPalette");

CColorPaletteUI::CColorPaletteUI() = default;

LPCTSTR CColorPaletteUI::GetClass() const {
    return L"ColorPaletteUI";
}

LPVOID CColorPaletteUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"ColorPalette"))
        return this;
    return CControlUI::GetInterface(name);
}

DWORD CColorPaletteUI::HsbToRgb(int hue, int saturation, int brightness) {
    // The hue wraps into 0..359 even when negative (-30 becomes 330), and h is then its sextant
    // position in [0, 6).
    const double h = ((hue % 360) + 360) % 360 / 60.0;
    const double s = std::clamp(saturation, 0, 255) / 255.0;
    const double v = std::clamp(brightness, 0, 255) / 255.0;
    // The sextant decides which of v, p, q and t goes to each channel. For example, hue 120 with
    // saturation and brightness 255 gives i = 2, f = 0 and p = t = 0, which is (0, 255, 0).
    const int i = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (i) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    default:
        r = v;
        g = p;
        b = q;
        break;
    }
    // Channels are rounded to 0..255, and alpha is forced opaque, giving 0xFFRRGGBB.
    auto c = [](double x) { return static_cast<DWORD>(std::lround(x * 255.0)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

int CColorPaletteUI::HueAtColumn(int column, int columns) {
    if (columns <= 1)
        return 0;
    const int x = std::clamp(column, 0, columns - 1);
    // The column covers the hues [x * 360 / columns, (x + 1) * 360 / columns).
    const int firstPure = (x * 360 + columns - 1) / columns; // smallest hue >= its start
    // Rounds up to a multiple of 60 so that a column containing a pure primary or secondary hue
    // shows exactly that hue. For column 1 of 7, pure = 60, and 60 * 7 = 420 < 720, so the result
    // is 60.
    const int pure = (firstPure + 59) / 60 * 60;
    if (pure < 360 && pure * columns < (x + 1) * 360)
        return pure;
    // Otherwise the hue is the column's centre. With 360 columns, column 10 holds no multiple of
    // 60 and gets lround(10.5) = 11.
    const int middle = static_cast<int>(std::lround((x + 0.5) * 360.0 / columns));
    return std::clamp(middle, 0, 359);
}

int CColorPaletteUI::ColumnOfHue(int hue, int columns) {
    if (columns <= 1)
        return 0;
    const int h = ((hue % 360) + 360) % 360;
    // The result is the column whose span contains the hue, which places the thumb over the column
    // that painted that hue.
    return std::clamp(h * columns / 360, 0, columns - 1);
}

DWORD CColorPaletteUI::GetSelectColor() const {
    return HsbToRgb(m_nHue, m_nSaturation, m_nBrightness);
}

void CColorPaletteUI::SetSelectColor(DWORD color) {
    // Only the low 24 bits are read, so alpha is ignored.
    const double r = ((color >> 16) & 0xFF) / 255.0;
    const double g = ((color >> 8) & 0xFF) / 255.0;
    const double b = (color & 0xFF) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double d = mx - mn;
    double h = 0;
    // A grey (d = 0) keeps hue 0, and its saturation comes out 0.
    if (d > 0) {
        if (mx == r)
            h = 60 * std::fmod((g - b) / d, 6.0);
        else if (mx == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
    }
    // fmod keeps the sign, so magenta (r = b = 1, g = 0) gives -60, which becomes 300.
    if (h < 0)
        h += 360;
    // The % 360 turns a hue that rounds up to 360, such as 359.6, into 0.
    m_nHue = static_cast<int>(std::lround(h)) % 360;
    // Hue is rounded to whole degrees, so GetSelectColor can differ from the set colour by
    // rounding.
    m_nSaturation = mx > 0 ? static_cast<int>(std::lround(d / mx * 255)) : 0;
    m_nBrightness = static_cast<int>(std::lround(mx * 255));
    Invalidate();
}

void CColorPaletteUI::SetPalletHeight(int height) {
    m_nPalletHeight = std::max(1, height);
    Invalidate();
}
void CColorPaletteUI::SetBarHeight(int height) {
    m_nBarHeight = std::max(1, height);
    Invalidate();
}

// The palette runs down from the top and is cut off at the item's bottom, and the bar sits at the
// bottom. If they overlap, a press there picks in the palette, because DoEvent checks it first.
RECT CColorPaletteUI::PalletRect() const {
    return RECT{m_rcItem.left, m_rcItem.top, m_rcItem.right,
                std::min(m_rcItem.bottom, m_rcItem.top + m_nPalletHeight)};
}

RECT CColorPaletteUI::BarRect() const {
    return RECT{m_rcItem.left, m_rcItem.bottom - m_nBarHeight, m_rcItem.right, m_rcItem.bottom};
}

void CColorPaletteUI::PickAt(POINT pt, bool inPallet) {
    if (inPallet) {
        const RECT p = PalletRect();
        // The divisor is the pixel span, at least 1. The top row gives saturation 255 and the row
        // at top + h gives 0; points beyond either end are clamped.
        const int h = std::max(1, static_cast<int>(p.bottom - p.top - 1));
        // Uses the same column-to-hue mapping as the painting, so the hue picked matches the one
        // drawn under the pointer.
        m_nHue = HueAtColumn(static_cast<int>(pt.x - p.left), static_cast<int>(p.right - p.left));
        m_nSaturation = std::clamp(255 - static_cast<int>((pt.y - p.top) * 255 / h), 0, 255);
    } else {
        const RECT b = BarRect();
        const int w = std::max(1, static_cast<int>(b.right - b.left - 1));
        // The left edge gives 0 and the last pixel gives 255; points beyond either end are
        // clamped.
        m_nBrightness = std::clamp(static_cast<int>((pt.x - b.left) * 255 / w), 0, 255);
    }
    Invalidate();
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        if (!IsEnabled())
            return;
        // The area where the press began decides what the whole drag changes, even after the
        // pointer leaves that area.
        m_bDragPallet = win::PtInRect(PalletRect(), event.ptMouse);
        if (m_bDragPallet || win::PtInRect(BarRect(), event.ptMouse)) {
            m_uButtonState |= UISTATE_CAPTURED;
            PickAt(event.ptMouse, m_bDragPallet);
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED)
            PickAt(event.ptMouse, m_bDragPallet);
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~UISTATE_CAPTURED;
            // The release point is picked once more, so the colour sent matches the last pointer
            // position.
            PickAt(event.ptMouse, m_bDragPallet);
            if (m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_COLORCHANGED, GetSelectColor());
        }
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CColorPaletteUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    int n = 0;
    DWORD c = 0;
    if (Is(name, L"palletheight")) {
        if (ParseInt(v, n))
            SetPalletHeight(n);
    } else if (Is(name, L"barheight")) {
        if (ParseInt(v, n))
            SetBarHeight(n);
    } else if (Is(name, L"thumbimage"))
        SetThumbImage(value);
    else if (Is(name, L"selectcolor")) {
        if (ParseColor(v, c))
            SetSelectColor(c);
    } else
        CControlUI::SetAttribute(name, value);
}

void CColorPaletteUI::PaintBkImage(HDC hDC) {
    CControlUI::PaintBkImage(hDC);
    const RECT p = PalletRect();
    const int w = p.right - p.left;
    const int h = p.bottom - p.top;
    if (w <= 0 || h <= 0)
        return;
    // Hue across, saturation down, at the chosen brightness.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Flushing before writing and mark_dirty afterwards are what cairo requires around direct
    // pixel access.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        // Saturation runs from 255 in the top row down to 0 in the bottom row, the same mapping
        // PickAt uses.
        const int sat = 255 - y * 255 / std::max(1, h - 1);
        for (int x = 0; x < w; ++x)
            row[x] = HsbToRgb(HueAtColumn(x, w), sat, m_nBrightness);
    }
    cairo_surface_mark_dirty(s);
    cairo_save(hDC);
    cairo_set_source_surface(hDC, s, p.left, p.top);
    cairo_rectangle(hDC, p.left, p.top, w, h);
    cairo_fill(hDC);
    cairo_restore(hDC);
    cairo_surface_destroy(s);
    // Brightness bar for the chosen hue and saturation.
    const RECT b = BarRect();
    // A horizontal gradient from black to the chosen hue and saturation at full brightness, which
    // spans the colours that brightness 0..255 gives.
    cairo_pattern_t* pat = cairo_pattern_create_linear(b.left, 0, b.right, 0);
    const DWORD full = HsbToRgb(m_nHue, m_nSaturation, 255);
    cairo_pattern_add_color_stop_rgb(pat, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(pat, 1, ((full >> 16) & 0xFF) / 255.0, ((full >> 8) & 0xFF) / 255.0,
                                     (full & 0xFF) / 255.0);
    cairo_set_source(hDC, pat);
    cairo_rectangle(hDC, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_fill(hDC);
    cairo_pattern_destroy(pat);
}

void CColorPaletteUI::PaintStatusImage(HDC hDC) {
    const RECT p = PalletRect();
    const int x = p.left + ColumnOfHue(m_nHue, static_cast<int>(p.right - p.left));
    // The inverse of PickAt's saturation mapping. In a palette 101 pixels tall, 255 marks the top
    // row and 0 marks top + 100.
    const int y = p.top + (255 - m_nSaturation) * std::max(1, static_cast<int>(p.bottom - p.top - 1)) / 255;
    // A 7x7 mark centred on the point, drawn with the thumb image or otherwise as a white
    // one-pixel outline.
    RECT mark{x - 3, y - 3, x + 4, y + 4};
    if (!m_sThumbImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, mark, m_rcPaint, m_sThumbImage);
    else
        CRenderEngine::DrawRect(hDC, mark, 1, 0xFFFFFFFF);
}

} // namespace DuiLib
