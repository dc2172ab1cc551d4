#include "mouse/sound/ui/SpectrumView.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "mouse/sound/SoundWave.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

using namespace DuiLib;

namespace {

// Back pillars shown while there are no values (one per history entry).
constexpr int kEmptyPillars = 106;

bool Is(LPCTSTR name, LPCTSTR expected) {
    return win::EqualsNoCase(name, expected);
}

int Base10(LPCTSTR value) {
    return value ? static_cast<int>(std::wcstol(value, nullptr, 10)) : 0;
}

CControlUI* CreateSpectrumView() {
    return new CSpectrumViewUI;
}

void ShowSpectrum(CPaintManagerUI* paintManager, const SpectrumFrame& frame) {
    CControlUI* control = paintManager->FindControl(L"SpectrumView");
    if (!control)
        return;
    if (auto* view = static_cast<CSpectrumViewUI*>(control->GetInterface(L"SpectrumView")))
        view->SetValues(frame.values);
}

} // namespace

LPCTSTR CSpectrumViewUI::GetClass() const {
    return L"SpectrumView";
}

LPVOID CSpectrumViewUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"SpectrumView"))
        return this;
    return CControlUI::GetInterface(name);
}

void CSpectrumViewUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    CControlUI::SetAttribute(name, value);
    if (Is(name, L"shadowimage"))
        m_sShadowImage = value;
    else if (Is(name, L"shadowimageheight"))
        m_nShadowImageHeight = Base10(value);
    else if (Is(name, L"pillarSpacing"))
        m_nPillarSpacing = Base10(value);
    else if (Is(name, L"pillarimage"))
        m_sPillarImage = value;
    else if (Is(name, L"pillarimagewidth"))
        m_nPillarImageWidth = Base10(value);
    else if (Is(name, L"backpillarimage"))
        m_sBackPillarImage = value;
    else if (Is(name, L"showhtml"))
        m_bShowHtml = value && std::wcscmp(value, L"true") == 0;
    else if (Is(name, L"showtext"))
        m_bShowText = value && std::wcscmp(value, L"true") == 0;
    else if (Is(name, L"font"))
        m_iFont = Base10(value);
}

void CSpectrumViewUI::SetValues(std::vector<float> values) {
    m_Values = std::move(values);
    Invalidate();
}

RECT CSpectrumViewUI::Column(int index) const {
    const int width = std::max(m_nPillarImageWidth, 0);
    const int left = m_rcItem.left + m_nPillarSpacing + index * (width + m_nPillarSpacing);
    return RECT{left, m_rcItem.top, left + width, m_rcItem.bottom};
}

void CSpectrumViewUI::DrawPart(HDC hDC, const CDuiString& image, const RECT& dest) {
    if (!image.IsEmpty() && dest.right > dest.left && dest.bottom > dest.top)
        CRenderEngine::DrawImageString(hDC, m_pManager, dest, m_rcPaint, image);
}

bool CSpectrumViewUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    RECT visible{};
    if (!win::IntersectRect(&visible, rcPaint, m_rcItem))
        return true;
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, m_rcPaint, clip);
    const int height = m_rcItem.bottom - m_rcItem.top;
    const int shadow = std::clamp(m_nShadowImageHeight, 0, height);
    DrawPart(hDC, m_sShadowImage,
             RECT{m_rcItem.left, m_rcItem.bottom - shadow, m_rcItem.right, m_rcItem.bottom});

    if (m_Values.empty()) {
        for (int i = 0; i < kEmptyPillars; ++i)
            DrawPart(hDC, m_sBackPillarImage, Column(i));
        return true;
    }
    if (m_sPillarImage.IsEmpty() || m_sBackPillarImage.IsEmpty())
        return true;
    // The largest value fills the height. Values of zero or below have no
    // height to scale by: with no value above zero every pillar stays low.
    float largest = *std::max_element(m_Values.begin(), m_Values.end()) * 100.0f;
    if (!(largest > 0.0f))
        largest = 1.0f;
    const int lowestTop = m_rcItem.bottom - shadow;
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        const RECT column = Column(static_cast<int>(i));
        if (column.left >= m_rcItem.right)
            break;
        DrawPart(hDC, m_sBackPillarImage, column);
        const float share = m_Values[i] * 100.0f / largest;
        const float top = static_cast<float>(m_rcItem.bottom) - static_cast<float>(height) * share;
        const int clamped = std::isfinite(top)
                                ? std::clamp(static_cast<int>(top), static_cast<int>(m_rcItem.top), lowestTop)
                                : lowestTop;
        DrawPart(hDC, m_sPillarImage, RECT{column.left, clamped, column.right, column.bottom});
    }
    return true;
}

void RegisterSpectrumView() {
    CControlFactory::GetInstance()->RegistControl(CDuiString(L"CSpectrumViewUI"), &CreateSpectrumView);
    SetSpectrumPresenter(&ShowSpectrum);
}
