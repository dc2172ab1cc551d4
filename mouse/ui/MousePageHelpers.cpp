#include "mouse/ui/MousePageHelpers.h"

#include <string>

#include "mouse/ui/PopColorWnd.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/Window.h"

using namespace DuiLib;

namespace {

COptionUI* OptionOf(CControlUI* control) {
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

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

int GetSelectedOptionIndex(CPaintManagerUI* pm, const wchar_t* group) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    if (!options)
        return -1;
    for (std::size_t i = 0; i < options->size(); ++i)
        if (COptionUI* option = OptionOf((*options)[i]); option && option->IsSelected())
            return static_cast<int>(i);
    return -1;
}

void SetSelectedOptionIndex(CPaintManagerUI* pm, const wchar_t* group, int position) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    if (!options || position < 0 || position >= static_cast<int>(options->size()))
        return;
    if (COptionUI* option = OptionOf((*options)[static_cast<std::size_t>(position)]))
        option->Selected(true, true);
}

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

void ShowColorPopup(const CDuiString& deviceFolder, CPaintManagerUI* pm, HWND parent,
                    const CDuiString& buttonName) {
    CControlUI* button = pm ? pm->FindControl(buttonName) : nullptr;
    const std::uint32_t colour = button ? button->GetBkColor() : 0;
    auto* picker = new CPopColorWnd;
    picker->SetResultTag(1);
    if (!picker->Create(parent, L"PopColorWnd", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 100,
                        100, 800, 572))
        return; // the window deleted itself
    picker->SetCurrentColour(colour);
    picker->SetTargetName(buttonName);
    picker->SetDeviceFolder(deviceFolder);
    picker->CenterWindow();
    picker->ShowModal();
}
