// Small operations on a page's controls by name that the lighting pages
// share (option groups by position are in OptionGroup.h): visibility and enabling of named
// controls, check boxes, and the lighting sliders that never hold 0.
// A name the paint manager does not know changes nothing.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/dui/controls/Button.h"
#include "platform/dui/core/PaintManager.h"
#include "uikit/OptionGroup.h"

namespace pagecontrols {

void SetVisible(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool visible);
void SetVisible(DuiLib::CPaintManagerUI* pm, std::initializer_list<const wchar_t*> names, bool visible);
void SetEnabled(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool enabled);
// The colour swatch of a lighting colour slot switched on or off, with one
// look on every lighting page: an off swatch is veiled and crossed out.
void SetSwatchEnabled(DuiLib::CPaintManagerUI* pm, const std::wstring& name, bool enabled);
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
