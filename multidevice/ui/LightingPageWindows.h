// The windows the lighting pages open that live above them: the colour
// picker and the apply progress window. The program hands them to the pages
// when it builds them; a page whose window is not given skips that step.
#pragma once

#include <cstdint>
#include <functional>

#include "device/ApplyThread.h"
#include "platform/win/WindowTypes.h"

// Makes the apply on the UI thread when the progress window starts it.
using ApplyJobMaker = std::function<ApplyJob(ApplyProgressSink* sink)>;

struct LightingPageWindows {
    // Opens the colour picker modally over `owner`, starting from `colour`
    // (0xAARRGGBB). The chosen colour comes back to `owner` as
    // WM_POPCOLOR_OK with wParam `target` and lParam the colour.
    std::function<void(win::HWND owner, std::uint32_t colour, int target)> pickColour;
    // Runs an apply under the progress window, modally over `owner`, and
    // returns its outcome when the window has closed (the window tells a
    // failure to the user itself).
    std::function<ApplyResult(win::HWND owner, ApplyJobMaker makeJob)> runApply;
};
