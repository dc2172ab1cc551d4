/*
 * Draws the spectrum bars as a DuiLib control. SetAttribute parses each image once into a draw
 * info. SetValues stores the values and repaints only when the visible pillar tops change. DoPaint
 * draws the bottom shadow strip, then a back pillar and a pillar for each column from Column and
 * PillarTops. RegisterSpectrumView adds the control to the factory and installs ShowSpectrum,
 * which hands each frame's values to the control named "SpectrumView". Because pillar tops are
 * worked out from the control's current rectangle, they follow the layout at the time of each
 * call.
 */
#include "mouse/sound/ui/SpectrumView.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "mouse/sound/SoundWave.h"
#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

using namespace DuiLib;

namespace {

// Back pillars shown while there are no values (one per history entry).
constexpr int kEmptyPillars = 106;

// A null value gives 0, and so does text that does not begin with a number.
int Base10(LPCTSTR value) {
    return value ? static_cast<int>(std::wcstol(value, nullptr, 10)) : 0;
}

CControlUI* CreateSpectrumView() {
    return new CSpectrumViewUI;
}

// A frame is dropped when no control has this name. Values go only to a control whose GetInterface
// answers "SpectrumView".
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
    // The plain control sees every attribute first, so its own attributes keep working; the names
    // below are handled here as well.
    CControlUI::SetAttribute(name, value);
    if (Is(name, L"shadowimage")) {
        m_sShadowImage = value;
        m_ShadowDraw = ParseDrawInfo(m_sShadowImage.str());
    } else if (Is(name, L"shadowimageheight"))
        m_nShadowImageHeight = Base10(value);
    else if (Is(name, L"pillarSpacing"))
        m_nPillarSpacing = Base10(value);
    else if (Is(name, L"pillarimage")) {
        m_sPillarImage = value;
        m_PillarDraw = ParseDrawInfo(m_sPillarImage.str());
    } else if (Is(name, L"pillarimagewidth"))
        m_nPillarImageWidth = Base10(value);
    else if (Is(name, L"backpillarimage")) {
        m_sBackPillarImage = value;
        m_BackPillarDraw = ParseDrawInfo(m_sBackPillarImage.str());
    } else if (Is(name, L"showhtml"))
        m_bShowHtml = value && std::wcscmp(value, L"true") == 0;
    else if (Is(name, L"showtext"))
        m_bShowText = value && std::wcscmp(value, L"true") == 0;
    else if (Is(name, L"font"))
        m_iFont = Base10(value);
}

void CSpectrumViewUI::SetValues(std::vector<float> values) {
    // Values that show the same pillars leave the screen as it is.
    const bool same = values.empty() == m_Values.empty() && PillarTops(values) == PillarTops(m_Values);
    m_Values = std::move(values);
    if (!same)
        Invalidate();
}

RECT CSpectrumViewUI::Column(int index) const {
    // A negative width counts as 0. The spacing also comes before the first pillar: with left 0,
    // spacing 1 and width 3, column 0 spans 1..4 and column 1 spans 5..8.
    const int width = std::max(m_nPillarImageWidth, 0);
    const int left = m_rcItem.left + m_nPillarSpacing + index * (width + m_nPillarSpacing);
    return RECT{left, m_rcItem.top, left + width, m_rcItem.bottom};
}

std::vector<int> CSpectrumViewUI::PillarTops(const std::vector<float>& values) const {
    std::vector<int> tops;
    if (values.empty())
        return tops;
    const int height = m_rcItem.bottom - m_rcItem.top;
    // The shadow is limited to the control's height, and max keeps the upper bound from falling
    // below 0.
    const int shadow = std::clamp(m_nShadowImageHeight, 0, std::max(height, 0));
    // The largest value fills the height. Values of zero or below have no
    // height to scale by: with no value above zero every pillar stays low.
    float largest = *std::max_element(values.begin(), values.end()) * 100.0f;
    // The negated test also catches NaN.
    if (!(largest > 0.0f))
        largest = 1.0f;
    const int lowestTop = m_rcItem.bottom - shadow;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The first column that starts at or past the right edge ends the list, so the tops cover
        // only the leading columns that begin inside the control.
        if (Column(static_cast<int>(i)).left >= m_rcItem.right)
            break;
        const float share = values[i] * 100.0f / largest;
        const float top = static_cast<float>(m_rcItem.bottom) - static_cast<float>(height) * share;
        // Each top is kept between the control's top and the top of the shadow strip, so a pillar
        // is always at least as tall as the shadow. A non-finite result takes that lowest top.
        tops.push_back(std::isfinite(top)
                           ? std::clamp(static_cast<int>(top), static_cast<int>(m_rcItem.top), lowestTop)
                           : lowestTop);
    }
    return tops;
}

void CSpectrumViewUI::DrawPart(HDC hDC, const TDrawInfo& image, const RECT& dest) {
    // Images that failed to parse are skipped, and so are empty or inverted rectangles, such as a
    // pillar whose top equals the bottom when the shadow height is 0.
    if (image.bValid && dest.right > dest.left && dest.bottom > dest.top)
        CRenderEngine::DrawImageInfo(hDC, m_pManager, dest, m_rcPaint, image);
}

bool CSpectrumViewUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // When the invalid area misses the control, nothing is drawn and painting goes on. A false
    // from the plain control's painting is passed on unchanged.
    RECT visible{};
    if (!win::IntersectRect(&visible, rcPaint, m_rcItem))
        return true;
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, m_rcPaint, clip);
    const int height = m_rcItem.bottom - m_rcItem.top;
    const int shadow = std::clamp(m_nShadowImageHeight, 0, height);
    DrawPart(hDC, m_ShadowDraw, RECT{m_rcItem.left, m_rcItem.bottom - shadow, m_rcItem.right, m_rcItem.bottom});

    // Without values, the 106 back pillars are drawn whatever the control's width.
    if (m_Values.empty()) {
        for (int i = 0; i < kEmptyPillars; ++i)
            DrawPart(hDC, m_BackPillarDraw, Column(i));
        return true;
    }
    // With values but either pillar image unset, only the shadow is drawn.
    if (m_sPillarImage.IsEmpty() || m_sBackPillarImage.IsEmpty())
        return true;
    const std::vector<int> tops = PillarTops(m_Values);
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const RECT column = Column(static_cast<int>(i));
        // The back pillar is drawn first so that the pillar lies over it.
        DrawPart(hDC, m_BackPillarDraw, column);
        DrawPart(hDC, m_PillarDraw, RECT{column.left, tops[i], column.right, column.bottom});
    }
    return true;
}

// Both registrations are needed: the factory builds the control from skins, and the presenter
// sends the sound engine's frames to it.
void RegisterSpectrumView() {
    CControlFactory::GetInstance()->RegistControl(CDuiString(L"CSpectrumViewUI"), &CreateSpectrumView);
    SetSpectrumPresenter(&ShowSpectrum);
}
