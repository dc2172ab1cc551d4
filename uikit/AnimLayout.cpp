/*
 * Plays an effect by drawing the layout into an off-screen bitmap, handing that bitmap to the
 * library's effect object, and painting the bitmap instead of the children while the effect runs.
 * The constructor takes the effect object from the process's manager. StartEffect captures the
 * image and starts the effect. The library then calls OnUiEffectDraw for each frame, which
 * repaints at once, and OnUiEffectEnd, which drops the image and returns to normal painting. The
 * bitmap and its drawing context live from a successful StartEffect until the end, a failure or
 * destruction.
 */
#include "uikit/AnimLayout.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/EffectLibrary.h"

using namespace DuiLib;

namespace {
// The frame rate handed to the library.
constexpr int kEffectFrameRate = 30;
} // namespace

// Load runs on every construction. GetAnimation may give null, and then HasEffect is false and
// StartEffect refuses.
AnimLayout::AnimLayout() {
    m_pEffectManager = &IUiEffectManagerImpl::Instance();
    m_pEffectManager->Load();
    m_pEffect = m_pEffectManager->GetAnimation();
}

// Pending animations are cleared before the effect object goes back to the manager that gave it.
AnimLayout::~AnimLayout() {
    if (m_pEffect) {
        m_pEffect->ClearAllAnimation();
        m_pEffectManager->ReleaseAnimation(&m_pEffect);
    }
    ReleaseOffscreen();
}

LPCTSTR AnimLayout::GetClass() const {
    return L"AnimLayoutUI";
}

LPVOID AnimLayout::GetInterface(LPCTSTR name) {
    if (name && win::EqualsNoCase(name, L"AnimLayout"))
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// All attributes go to the vertical layout; this class adds none of its own.
void AnimLayout::SetAttribute(LPCTSTR name, LPCTSTR value) {
    CVerticalLayoutUI::SetAttribute(name, value);
}

// The drawing context belongs to the bitmap, so it is only forgotten here, never freed, before the
// bitmap goes.
void AnimLayout::ReleaseOffscreen() {
    m_hMemDC = nullptr;
    m_pOffscreen.reset();
}

// Pixels are 4 bytes with alpha at byte 3, and rows are stepped by the stride. For example,
// {10,0,0,0} becomes {10,0,0,255}, while {0,0,0,0} stays transparent. MarkDirty is needed because
// the bits were written directly.
void AnimLayout::FixOpaqueAlpha(CBitmapUI& bitmap) {
    BYTE* bits = bitmap.GetBits();
    if (!bits)
        return;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        BYTE* p = bits + static_cast<std::size_t>(y) * bitmap.GetStride();
        for (int x = 0; x < bitmap.GetWidth(); ++x, p += 4)
            if (p[3] == 0 && (p[0] | p[1] | p[2]) != 0)
                p[3] = 255;
    }
    bitmap.MarkDirty();
}

bool AnimLayout::StartEffect(int effect, bool direction) {
    if (m_bAnimating || !m_pEffect || !m_pManager)
        return false;
    // An empty item rect, such as one 0 wide, cannot be captured.
    const RECT rc = m_rcItem;
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    auto bitmap = CRenderEngine::GenerateBitmap(m_pManager, this, rc);
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 || !bitmap->GetBits())
        return false;
    FixOpaqueAlpha(*bitmap);
    // Any image from an earlier effect is released before the new one takes its place.
    ReleaseOffscreen();
    m_pOffscreen = std::move(bitmap);
    m_hMemDC = m_pOffscreen->GetDC();

    UiEffectParam param;
    param.owner = this;
    param.bitmap = m_pOffscreen.get();
    param.dc = m_hMemDC;
    param.bits = m_pOffscreen->GetBits();
    param.width = m_pOffscreen->GetWidth();
    param.height = m_pOffscreen->GetHeight();
    param.stride = m_pOffscreen->GetStride();
    param.effect = effect;
    param.show = direction;
    param.frameRate = kEffectFrameRate;
    // On refusal the image is dropped and m_bAnimating stays false, so DoPaint keeps the plain
    // layout path.
    if (!m_pEffect->AppendAnimation(param)) {
        ReleaseOffscreen();
        return false;
    }
    // Set before Animation is called, so a frame drawn during that call already paints the image.
    m_bAnimating = true;
    m_pEffect->Animation(this, 0);
    return true;
}

void AnimLayout::OnUiEffectBegin(std::intptr_t key, int effect) {
    (void)key;
    (void)effect;
}

// A zero `finished` leaves the effect running and the image in use.
void AnimLayout::OnUiEffectEnd(std::intptr_t finished) {
    if (!finished)
        return;
    m_bAnimating = false;
    ReleaseOffscreen();
    Invalidate();
}

// UpdateWindow paints the new frame at once instead of waiting for the next queued paint.
void AnimLayout::OnUiEffectDraw() {
    Invalidate();
    if (m_pManager && m_pManager->GetPaintWindow())
        win::UpdateWindow(m_pManager->GetPaintWindow());
}

bool AnimLayout::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    if (!m_bAnimating || !m_pOffscreen)
        return CVerticalLayoutUI::DoPaint(hDC, rcPaint, stopControl);
    RECT clip{};
    // Nothing of the layout lies in the area to paint, so there is nothing to draw.
    if (!win::IntersectRect(&clip, rcPaint, m_rcItem))
        return true;
    // The library writes new pixels into the image between frames.
    CRenderEngine::DrawBitmap(hDC, *m_pOffscreen, POINT{m_rcItem.left, m_rcItem.top}, clip);
    return true;
}
