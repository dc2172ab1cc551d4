#include "mouse/ui/MousePageHelpers.h"

#include <string>

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/Window.h"
#include "shell/uikit/PopColorWnd.h"

using namespace DuiLib;

namespace {

void SetVisible(CPaintManagerUI* pm, const std::wstring& name, int value) {
    if (CControlUI* control = pm->FindControl(name.c_str()))
        control->SetVisible(value != 0);
}

void SetSlider(CPaintManagerUI* pm, const wchar_t* name, int visible, int maximum) {
    if (auto* slider = static_cast<CSliderUI*>(pm->FindControl(name))) {
        slider->SetVisible(visible != 0);
        slider->SetMaxValue(maximum);
    }
}

} // namespace

void ShowDpiLevelControls(CPaintManagerUI* pm, int level, bool on) {
    for (const wchar_t* prefix : {L"chk_MouseAdv_SelDPI", L"btn_MouseAdv_Color"}) {
        const std::wstring name = prefix + std::to_wstring(level);
        if (CControlUI* control = pm->FindControl(name.c_str()))
            control->SetEnabled(on);
    }
}

void ShowLedColorControls(const LedModeTable& table, CPaintManagerUI* pm, int mode,
                          const CDuiString& imageFolder) {
    const auto it = table.find(mode);
    if (it == table.end() || !pm)
        return;
    const LedModeEntry& e = it->second;
    const CDuiString picture(imageFolder.str() + e.LedGif.str());
    for (const wchar_t* name : {L"gif_key2", L"gif_light2"})
        if (CControlUI* control = pm->FindControl(name))
            control->SetBkImage(picture);

    SetVisible(pm, L"label_MouseLed_ColText", e.LedColorTextEn);
    for (int i = 0; i < kLedModeColours; ++i) {
        SetVisible(pm, L"btn_MouseLed_ColVal" + std::to_wstring(i), e.LedColor[static_cast<std::size_t>(i)]);
        SetVisible(pm, L"chk_MouseLed_ColEn" + std::to_wstring(i), e.LedColorEn[static_cast<std::size_t>(i)]);
    }
    SetVisible(pm, L"label_MouseLed_BrightText", e.LedBrightTextEn);
    SetSlider(pm, L"slider_MouseLed_BrightVal", e.LedBrightSliderEn, e.LedBrightMax);
    SetVisible(pm, L"label_MouseLed_BrightValText", e.LedBrightEn);
    SetVisible(pm, L"label_MouseLed_SpeedText", e.LedSpeedTextEn);
    SetSlider(pm, L"slider_MouseLed_SpeedVal", e.LedSpeedSliderEn, e.LedSpeedMax);
    SetVisible(pm, L"label_MouseLed_SpeedValText", e.LedSpeedEn);
    SetVisible(pm, L"label_MouseLed_SymmeText", e.LedSymmeTextEn);
    SetVisible(pm, L"Chk_MouseLed_SymnetryVal", e.LedSymmeEn);
    SetVisible(pm, L"label_MouseLed_DirtectText", e.LedDirtectTextEn);
    SetVisible(pm, L"opt_MouseLed_BackwardVal", e.LedBackwardValEn);
    SetVisible(pm, L"opt_MouseLed_PositiveVal", e.LedPositiveValEn);
    SetVisible(pm, L"opt_MouseLed_TwowayVal", e.LedTwowayValEn);
    SetVisible(pm, L"opt_MouseLed_CoverVal", e.LedCoverValEn);
}
