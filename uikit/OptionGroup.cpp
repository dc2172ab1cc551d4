/*
 * Maps between positions and options in a paint manager's option groups. Each function accepts a
 * null paint manager and an unknown group.
 */
#include "uikit/OptionGroup.h"

using namespace DuiLib;

// GetInterface returns non-null only for controls that answer to "Option", which is what makes the
// cast sound.
COptionUI* OptionOf(CControlUI* control) {
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

int GetSelectedOptionIndex(CPaintManagerUI* pm, const wchar_t* group) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    if (!options)
        return -1;
    for (std::size_t i = 0; i < options->size(); ++i)
        if (COptionUI* option = OptionOf((*options)[i]); option && option->IsSelected())
            return static_cast<int>(i);
    return -1;
}

bool SetSelectedOptionIndex(CPaintManagerUI* pm, const wchar_t* group, int position, bool notify) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    if (!options || position < 0 || position >= static_cast<int>(options->size()))
        return false;
    COptionUI* option = OptionOf((*options)[static_cast<std::size_t>(position)]);
    if (!option)
        return false;
    // With notify false the option is selected without a notification reaching the window.
    option->Selected(true, notify);
    return true;
}

int OptionGroupSize(CPaintManagerUI* pm, const wchar_t* group) {
    const std::vector<CControlUI*>* options = pm ? pm->GetOptionGroup(group) : nullptr;
    return options ? static_cast<int>(options->size()) : 0;
}
