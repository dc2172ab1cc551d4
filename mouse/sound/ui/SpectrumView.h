// CSpectrumViewUI: the bars of the sound spectrum ("SpectrumView" in the
// skins). Each value is one pillar: a back pillar over the full height and
// the pillar itself rising from the bottom in proportion to the largest
// value; a shadow image lies over the bottom strip. Without values it shows
// 106 back pillars.
//
// Attributes besides the control's own: "shadowimage", "shadowimageheight",
// "pillarimage", "pillarimagewidth", "backpillarimage", "pillarSpacing",
// "showhtml", "showtext" (true only for exactly "true"), "font" (integers
// in base 10).
#pragma once

#include <vector>

#include "platform/dui/core/Control.h"

class CSpectrumViewUI : public DuiLib::CControlUI {
public:
    // "SpectrumView".
    DuiLib::LPCTSTR GetClass() const override;
    // "SpectrumView": this control; other names go to the plain control.
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR name) override;
    void SetAttribute(DuiLib::LPCTSTR name, DuiLib::LPCTSTR value) override;
    bool DoPaint(DuiLib::HDC hDC, const DuiLib::RECT& rcPaint,
                 DuiLib::CControlUI* stopControl = nullptr) override;

    // Replaces the values; repaints the control's own rectangle when the
    // pillars it shows change.
    void SetValues(std::vector<float> values);
    const std::vector<float>& GetValues() const { return m_Values; }

    const DuiLib::CDuiString& GetShadowImage() const { return m_sShadowImage; }
    int GetShadowImageHeight() const { return m_nShadowImageHeight; }
    const DuiLib::CDuiString& GetPillarImage() const { return m_sPillarImage; }
    int GetPillarImageWidth() const { return m_nPillarImageWidth; }
    const DuiLib::CDuiString& GetBackPillarImage() const { return m_sBackPillarImage; }
    bool IsShowHtml() const { return m_bShowHtml; }
    bool IsShowText() const { return m_bShowText; }
    int GetFont() const { return m_iFont; }
    int GetPillarSpacing() const { return m_nPillarSpacing; }

private:
    // Pillar i's column (full height of the control).
    DuiLib::RECT Column(int index) const;
    // The top row of each pillar the values show (the columns inside the
    // control).
    std::vector<int> PillarTops(const std::vector<float>& values) const;
    void DrawPart(DuiLib::HDC hDC, const DuiLib::TDrawInfo& image, const DuiLib::RECT& dest);

    std::vector<float> m_Values;
    DuiLib::CDuiString m_sShadowImage;
    int m_nShadowImageHeight = 0;
    DuiLib::CDuiString m_sPillarImage;
    int m_nPillarImageWidth = 0;
    DuiLib::CDuiString m_sBackPillarImage;
    // The three images as parsed once (they are drawn up to 109 times a frame).
    DuiLib::TDrawInfo m_ShadowDraw;
    DuiLib::TDrawInfo m_PillarDraw;
    DuiLib::TDrawInfo m_BackPillarDraw;
    bool m_bShowHtml = false;
    bool m_bShowText = true;
    int m_iFont = -1;
    int m_nPillarSpacing = 1;
};

// Registers "CSpectrumViewUI" with the control factory (skins name it
// "SpectrumView") and lets the sound engine show its spectrum in the
// control of that name. Brisling's start-up calls it.
void RegisterSpectrumView();
