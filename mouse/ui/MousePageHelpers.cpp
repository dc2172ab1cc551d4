/*
 * Page helpers that enable a DPI level's controls, show the lighting controls of a mode and place
 * Wrenfold's key popup. The lighting controls come either from led.json's table or from a fixed
 * per-mode layout. Each control is looked up by name and skipped when the skin lacks it, so a
 * layout without some control ignores it. Two private helpers wrap the find-then-set step.
 */
#include "mouse/ui/MousePageHelpers.h"

#include <string>

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/Window.h"
#include "uikit/PopColorWnd.h"

using namespace DuiLib;

namespace {

// Any nonzero table value shows the control, so a 2 in led.json behaves like 1.
void SetVisible(CPaintManagerUI* pm, const std::wstring& name, int value) {
    if (CControlUI* control = pm->FindControl(name.c_str()))
        control->SetVisible(value != 0);
}

// The slider takes both its visibility and its maximum from the mode's entry.
void SetSlider(CPaintManagerUI* pm, const wchar_t* name, int visible, int maximum) {
    if (auto* slider = static_cast<CSliderUI*>(pm->FindControl(name))) {
        slider->SetVisible(visible != 0);
        slider->SetMaxValue(maximum);
    }
}

} // namespace

void ShowDpiLevelControls(CPaintManagerUI* pm, int level, bool on) {
    for (const wchar_t* prefix : {L"chk_MouseAdv_SelDPI", L"btn_MouseAdv_Color"}) {
        // Level 2, for example, gives "chk_MouseAdv_SelDPI2" and "btn_MouseAdv_Color2".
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
    // The two strings are joined as they are, so imageFolder must already end with its path
    // separator.
    const CDuiString picture(imageFolder.str() + e.LedGif.str());
    for (const wchar_t* name : {L"gif_key2", L"gif_light2"})
        if (CControlUI* control = pm->FindControl(name))
            control->SetBkImage(picture);

    SetVisible(pm, L"label_MouseLed_ColText", e.LedColorTextEn);
    // Each colour slot i has a button and a switch, shown separately. A slot whose LedColor is 0
    // hides its button even when its switch shows.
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

FixedLightLayout FixedLightLayoutOf(int mode) {
    FixedLightLayout l;
    switch (mode) {
    case 0:
    case 6:
    case 8:
        l.brightness = l.speed = true;
        break;
    case 1:
        l.colours = l.brightness = l.speed = true;
        break;
    case 11:
        l.colours = l.brightness = l.speed = l.allColours = true;
        break;
    case 2:
    case 9:
        l.brightness = true;
        break;
    case 3:
        l.colours = l.brightness = l.speed = l.symmetry = l.direction = l.twoway = l.cover = true;
        break;
    case 4:
    case 5:
        l.colours = l.brightness = l.speed = l.symmetry = l.direction = l.twoway = true;
        break;
    case 7:
        l.brightness = l.speed = l.symmetry = l.direction = true;
        break;
    case 10:
        l.brightness = l.speed = l.direction = true;
        break;
    case 12:
        l.colours = l.brightness = true;
        break;
    default: // 13 (lights off) and modes outside the table
        break;
    }
    return l;
}

void ShowFixedLightControls(CPaintManagerUI* pm, int mode, const std::vector<bool>& enabled) {
    if (!pm)
        return;
    // FixedLightLayoutOf returns all false for mode 13 and unknown modes, so every control below
    // is hidden for them.
    const FixedLightLayout l = FixedLightLayoutOf(mode);
    const auto show = [&](std::initializer_list<const wchar_t*> names, bool visible) {
        for (const wchar_t* name : names)
            SetVisible(pm, name, visible ? 1 : 0);
    };
    // The row containers are hidden with their controls so that an unused row leaves no gap.
    show({L"label_MouseLed_ColText", L"hor_MouseLed_Colours"}, l.colours);
    for (int i = 0; i < kLedModeColours; ++i) {
        SetVisible(pm, L"btn_MouseLed_ColVal" + std::to_wstring(i), l.colours ? 1 : 0);
        const std::wstring box = L"chk_MouseLed_ColEn" + std::to_wstring(i);
        // With allColours the switches are hidden but still selected below, so every slot reads as
        // on.
        SetVisible(pm, box, l.colours && !l.allColours ? 1 : 0);
        // Selection is set without notification so that no handler reacts. A slot beyond `enabled`
        // reads as off: with 3 states, slots 3 to 6 are unchecked.
        if (auto* option = static_cast<COptionUI*>(pm->FindControl(box.c_str())))
            option->Selected(l.allColours || (static_cast<std::size_t>(i) < enabled.size() &&
                                              enabled[static_cast<std::size_t>(i)]),
                             false);
    }
    show({L"hor_MouseLed_Bright", L"label_MouseLed_BrightText", L"slider_MouseLed_BrightVal",
          L"label_MouseLed_BrightValText"},
         l.brightness);
    show({L"hor_MouseLed_Speed", L"label_MouseLed_SpeedText", L"slider_MouseLed_SpeedVal",
          L"label_MouseLed_SpeedValText"},
         l.speed);
    show({L"hor_MouseLed_Symme", L"label_MouseLed_SymmeText", L"Chk_MouseLed_SymnetryVal"}, l.symmetry);
    show({L"hor_MouseLed_Direct", L"label_MouseLed_DirtectText", L"opt_MouseLed_BackwardVal",
          L"opt_MouseLed_PositiveVal"},
         l.direction);
    // Two-way and cover have no row of their own, so only the option itself is shown or hidden.
    show({L"opt_MouseLed_TwowayVal"}, l.twoway);
    show({L"opt_MouseLed_CoverVal"}, l.cover);
}

win::POINT KeyPopupCorner(const win::RECT& key, const win::RECT& area, int width, int height) {
    constexpr int kGap = 8;
    // The lower bound wins the clamp. When size exceeds high minus low, min gives high minus size,
    // which is below low, so the result is low and the top-left corner stays inside.
    const auto held = [](int at, int size, int low, int high) { return std::max(low, std::min(at, high - size)); };
    // Right of the row, or left of it when the right side has no room.
    const int x = key.right + kGap + width <= area.right ? key.right + kGap : key.left - kGap - width;
    // The top starts at the key's top and moves up when the popup would pass area.bottom. Top 700,
    // height 200 and bottom 800 give min(700,600)=600.
    return win::POINT{held(x, width, area.left, area.right), held(key.top, height, area.top, area.bottom)};
}
