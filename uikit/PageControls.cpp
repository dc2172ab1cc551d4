/*
 * Wraps paint-manager lookups by name for the lighting pages. Each helper acts only when both the
 * paint manager and the named control exist. Check boxes go through OptionOf and sliders through
 * their "Slider" interface, so a name that belongs to another kind of control changes nothing.
 */
#include "uikit/PageControls.h"

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Slider.h"

using namespace DuiLib;

namespace pagecontrols {

void SetVisible(CPaintManagerUI* pm, const std::wstring& name, bool visible) {
    if (CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr)
        control->SetVisible(visible);
}

void SetVisible(CPaintManagerUI* pm, std::initializer_list<const wchar_t*> names, bool visible) {
    // Each name is looked up on its own, so a missing name does not stop the rest.
    for (const wchar_t* name : names)
        SetVisible(pm, name, visible);
}

void SetEnabled(CPaintManagerUI* pm, const std::wstring& name, bool enabled) {
    if (CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr)
        control->SetEnabled(enabled);
}

void SetSwatchEnabled(CPaintManagerUI* pm, const std::wstring& name, bool enabled) {
    CControlUI* swatch = pm ? pm->FindControl(name.c_str()) : nullptr;
    if (!swatch)
        return;
    // The off image is set on every call, so it applies even to swatches whose skin has none. It
    // shows only while the control is disabled.
    swatch->SetAttribute(L"disabledimage", L"Home/LightShow/swatch_off.png");
    swatch->SetEnabled(enabled);
}

void SetCheck(CPaintManagerUI* pm, const std::wstring& name, bool checked) {
    // Notify false keeps the page's own handlers from reacting to a change made in code.
    if (COptionUI* option = OptionOf(pm ? pm->FindControl(name.c_str()) : nullptr))
        option->Selected(checked, false);
}

bool IsChecked(CPaintManagerUI* pm, const std::wstring& name) {
    const COptionUI* option = OptionOf(pm ? pm->FindControl(name.c_str()) : nullptr);
    return option && option->IsSelected();
}

void SetText(CPaintManagerUI* pm, const std::wstring& name, const std::wstring& text) {
    if (CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr)
        control->SetText(text.c_str());
}

int LevelOf(CControlUI* control) {
    auto* slider = control ? static_cast<CSliderUI*>(control->GetInterface(L"Slider")) : nullptr;
    // A control that is not a slider counts as level 1.
    if (!slider)
        return 1;
    // A value below 1 is written back to the slider and then read again, so caller and slider
    // agree: 0 gives 1, and 5 stays 5.
    if (slider->GetValue() < 1)
        slider->SetValue(1);
    return slider->GetValue();
}

void ShowLevel(CPaintManagerUI* pm, const wchar_t* sliderName, const wchar_t* label, int value, int maximum) {
    CControlUI* control = pm ? pm->FindControl(sliderName) : nullptr;
    if (auto* slider = control ? static_cast<CSliderUI*>(control->GetInterface(L"Slider")) : nullptr) {
        // The maximum is set before the value, so the value is placed against the new range.
        if (maximum > 0)
            slider->SetMaxValue(maximum);
        slider->SetValue(value);
    }
    // The label is written even when the slider is missing, and it shows the value as given.
    SetText(pm, label, std::to_wstring(value));
}

int TrailingDigit(const CDuiString& name) {
    const std::wstring& text = name.str();
    // Only the last character counts: "slot12" gives 2 and "slot" gives -1.
    if (text.empty() || text.back() < L'0' || text.back() > L'9')
        return -1;
    return text.back() - L'0';
}

} // namespace pagecontrols
