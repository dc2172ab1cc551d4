// Option groups and option controls by position: positions are the order in
// which the paint manager lists the group's options (skin order).
#pragma once

#include "platform/dui/controls/Button.h"
#include "platform/dui/core/PaintManager.h"

// The option or check box behind a control; null for any other control.
DuiLib::COptionUI* OptionOf(DuiLib::CControlUI* control);

// Position of the first selected option of the group; -1 when the group is
// unknown, has no options or none is selected.
int GetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group);

// Selects the option at the position; false (and nothing changes) when the
// group or the position does not exist.
bool SetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group, int position,
                            bool notify = true);

// The number of options of the group; 0 for an unknown group.
int OptionGroupSize(DuiLib::CPaintManagerUI* pm, const wchar_t* group);
