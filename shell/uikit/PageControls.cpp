/*
 * Helpers that find a page's controls by name or option group through the paint manager and then
 * read or change them. A null manager, an unknown name or a control of the wrong kind changes
 * nothing, and reads give -1, 0, false or 1 as each helper states.
 */
#include "shell/uikit/PageControls.h"

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Slider.h"

using namespace DuiLib;

namespace pagecontrols {

COptionUI* OptionOf(CControlUI* control) {
    // Any control that answers the "Option" interface counts, including containers that hand
    // themselves out as options.
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

int SelectedIndex(CPaintManagerUI* pm, const wchar_t* group) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    if (!options)
        return -1;
    for (std::size_t i = 0; i < options->size(); ++i)
        if (COptionUI* option = OptionOf((*options)[i]); option && option->IsSelected())
            return static_cast<int>(i);
    return -1;
}

bool SelectIndex(CPaintManagerUI* pm, const wchar_t* group, int position, bool notify) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    // The position must lie inside the list, so a group of three accepts only 0 to 2.
    if (!options || position < 0 || position >= static_cast<int>(options->size()))
        return false;
    COptionUI* option = OptionOf((*options)[static_cast<std::size_t>(position)]);
    if (!option)
        return false;
    option->Selected(true, notify);
    return true;
}

int GroupSize(CPaintManagerUI* pm, const wchar_t* group) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    return options ? static_cast<int>(options->size()) : 0;
}

void SetVisible(CPaintManagerUI* pm, const std::wstring& name, bool visible) {
    if (CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr)
        control->SetVisible(visible);
}

void SetVisible(CPaintManagerUI* pm, std::initializer_list<const wchar_t*> names, bool visible) {
    for (const wchar_t* name : names)
        SetVisible(pm, name, visible);
}

void SetEnabled(CPaintManagerUI* pm, const std::wstring& name, bool enabled) {
    if (CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr)
        control->SetEnabled(enabled);
}

void SetCheck(CPaintManagerUI* pm, const std::wstring& name, bool checked) {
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
    if (!slider)
        return 1;
    // A value below 1 is written back as 1, so the slider and the returned level agree.
    if (slider->GetValue() < 1)
        slider->SetValue(1);
    return slider->GetValue();
}

void ShowLevel(CPaintManagerUI* pm, const wchar_t* sliderName, const wchar_t* label, int value, int maximum) {
    CControlUI* control = pm ? pm->FindControl(sliderName) : nullptr;
    if (auto* slider = control ? static_cast<CSliderUI*>(control->GetInterface(L"Slider")) : nullptr) {
        // The maximum is set before the value, so the value is taken against the new range. A
        // maximum of 0 or less keeps the current one.
        if (maximum > 0)
            slider->SetMaxValue(maximum);
        slider->SetValue(value);
    }
    // The label is set to the value even when the slider is not found.
    SetText(pm, label, std::to_wstring(value));
}

int TrailingDigit(const CDuiString& name) {
    const std::wstring& text = name.str();
    // Only the last character counts, so "ColEn12" gives 2.
    if (text.empty() || text.back() < L'0' || text.back() > L'9')
        return -1;
    return text.back() - L'0';
}

} // namespace pagecontrols
