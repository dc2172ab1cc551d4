// Enter and Space reaching a main window: they never press its focused
// button, but a focused edit takes them (Space as text, Enter as its
// "return").
#pragma once

#include "platform/dui/core/PaintManager.h"

// True when the key message is to be marked handled before the window's
// controls see it.
bool KeepKeyFromFocusedControl(const DuiLib::CPaintManagerUI& pm, win::UINT uMsg, win::WPARAM wParam);
