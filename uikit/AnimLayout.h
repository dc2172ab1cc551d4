// AnimLayout: a vertical layout that can play an effect of the effect
// library over an off-screen image of itself (the notification popup's
// slide). While an effect runs it paints that image; afterwards, or when
// the library is absent, it paints as a plain vertical layout.
#pragma once

#include "platform/dui/core/Layout.h"
#include "platform/dui/core/Render.h"
#include "platform/effect/UiEffect.h"

#include <memory>

class IUiEffectManagerImpl;

class AnimLayout : public DuiLib::CVerticalLayoutUI, public IUIEffectCallBack {
public:
    AnimLayout();
    ~AnimLayout() override;

    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR name) override;
    void SetAttribute(DuiLib::LPCTSTR name, DuiLib::LPCTSTR value) override;
    bool DoPaint(DuiLib::HDC hDC, const DuiLib::RECT& rcPaint,
                 DuiLib::CControlUI* stopControl = nullptr) override;

    // Plays effect `effect` (direction true: the content appears). False
    // while an effect runs, without an effect object, or when the layout
    // cannot be drawn into an image.
    bool StartEffect(int effect, bool direction);
    bool IsAnimating() const { return m_bAnimating; }
    bool HasEffect() const { return m_pEffect != nullptr; }

    // A pixel whose alpha is 0 while a colour byte is not becomes opaque.
    static void FixOpaqueAlpha(DuiLib::CBitmapUI& bitmap);

    // IUIEffectCallBack.
    void OnUiEffectBegin(std::intptr_t key, int effect) override;
    void OnUiEffectEnd(std::intptr_t finished) override;
    void OnUiEffectDraw() override;

private:
    void ReleaseOffscreen();

    bool m_bAnimating = false;
    DuiLib::HDC m_hMemDC = nullptr;                   // drawing context on the off-screen image (owned by it)
    std::unique_ptr<DuiLib::CBitmapUI> m_pOffscreen;  // the layout drawn into an image
    IUiEffectManagerImpl* m_pEffectManager = nullptr; // the process's loader
    IUIEffect* m_pEffect = nullptr;                   // from the library; null without it
};
