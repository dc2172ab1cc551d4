// The selected option of an option group, by position: positions are the
// order in which the paint manager lists the group's options (skin order).
#pragma once

#include "platform/dui/core/PaintManager.h"

// Position of the first selected option of the group; -1 when the group is
// unknown, has no options or none is selected.
int GetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group);

// Selects the option at the position (with notification); nothing when the
// group or the position does not exist.
void SetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group, int position);
