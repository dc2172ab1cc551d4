// The paint manager's own window message (internal to the library).
#pragma once

#include "platform/dui/core/UIDefs.h"

namespace DuiLib::detail {

// wParam kFlush delivers queued notifications and deletes controls removed
// with delayed destroy; kWindowInit sends "windowinit"; kAfterFirstFrame
// runs the work held back until the window's first frame.
constexpr UINT kMsgInternal = win::WM_APP + 0x3F1;
constexpr WPARAM kFlush = 1;
constexpr WPARAM kWindowInit = 2;
constexpr WPARAM kAfterFirstFrame = 3;

} // namespace DuiLib::detail
