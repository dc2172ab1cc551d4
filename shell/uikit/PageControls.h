// Small operations on a page's controls by name that the lighting pages
// share: option groups by position, visibility and enabling of named
// controls, check boxes, and the lighting sliders that never hold 0.
// A name the paint manager does not know changes nothing.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/dui/controls/Button.h"
#include "platform/dui/core/PaintManager.h"

namespace pagecontrols {

// The option or check box behind a control; null for any other control.
DuiLib::COptionUI* OptionOf(DuiLib::CControlUI* control);

// Position of the first selected option of the group; -1 when the group is
// unknown, empty or has nothing selected.
int SelectedIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group);
// Selects the option at the position; false when it does not exist.
bool SelectIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group, int position, bool notify = true);
// The number of options of the group.
int GroupSize(DuiLib::CPaintManagerUI* pm, const wchar_t* group);

void SetVisible(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool visible);
void SetVisible(DuiLib::CPaintManagerUI* pm, std::initializer_list<const wchar_t*> names, bool visible);
void SetEnabled(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool enabled);
// Checks or unchecks without a notification.
void SetCheck(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool checked);
bool IsChecked(DuiLib::CPaintManagerUI* pm, const std::wstring& name);
void SetText(DuiLib::CPaintManagerUI* pm, const std::wstring& name, const std::wstring& text);

// A lighting slider's value as the settings take it: 0 is raised to 1 (on
// the slider too).
int LevelOf(DuiLib::CControlUI* slider);
// Sets the slider (maximum first when above 0) and its value label.
void ShowLevel(DuiLib::CPaintManagerUI* pm, const wchar_t* slider, const wchar_t* label, int value,
               int maximum = 0);

// The digit that ends a control name ("chk_PadLed_ColEn4" gives 4); -1
// when the name does not end in a digit.
int TrailingDigit(const DuiLib::CDuiString& name);

} // namespace pagecontrols
