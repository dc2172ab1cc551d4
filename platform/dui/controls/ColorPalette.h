// CColorPaletteUI: a hue/saturation field above a brightness bar. Pressing
// or dragging picks a colour ("colorchanged" on release); GetSelectColor
// gives it as 0xFFRRGGBB.
#pragma once

#include "platform/dui/core/Control.h"

namespace DuiLib {

class CColorPaletteUI : public CControlUI {
public:
    CColorPaletteUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    DWORD GetSelectColor() const;
    void SetSelectColor(DWORD color);
    int GetPalletHeight() const { return m_nPalletHeight; }
    void SetPalletHeight(int height);
    int GetBarHeight() const { return m_nBarHeight; }
    void SetBarHeight(int height);
    void SetThumbImage(LPCTSTR image) {
        m_sThumbImage = image;
        Invalidate();
    }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkImage(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

    // Colour of hue (0-359), saturation and brightness (0-255).
    static DWORD HsbToRgb(int hue, int saturation, int brightness);
    // The hue circle across `columns` pixel columns: the hue a column shows
    // and picks, and the column that shows a hue. A column whose share of the
    // circle holds a multiple of 60 degrees takes that hue, so the pure
    // colours (red, yellow, green, cyan, blue, magenta) can be picked at any
    // width.
    static int HueAtColumn(int column, int columns);
    static int ColumnOfHue(int hue, int columns);

private:
    RECT PalletRect() const;
    RECT BarRect() const;
    void PickAt(POINT pt, bool inPallet);

    int m_nPalletHeight = 200;
    int m_nBarHeight = 10;
    int m_nHue = 0;
    int m_nSaturation = 255;
    int m_nBrightness = 255;
    UINT m_uButtonState = 0;
    bool m_bDragPallet = false;
    CDuiString m_sThumbImage;
};

} // namespace DuiLib
