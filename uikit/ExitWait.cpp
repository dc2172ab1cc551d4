/*
 * Decides whether the main window's exit must wait, rearming the retry timer every 100 ms while a
 * modal loop or busy work remains.
 */
#include "uikit/ExitWait.h"

#include "platform/dui/window/WindowWnd.h"
#include "platform/win/Timers.h"

namespace {

constexpr win::UINT kExitWaitMs = 100;

} // namespace

bool ExitMustWait(win::HWND main, bool busy) {
    const bool modalRunning = DuiLib::CWindowWnd::AskModalWindowsToClose();
    if (modalRunning || busy) {
        win::SetTimer(main, kExitWaitTimer, kExitWaitMs);
        return true;
    }
    win::KillTimer(main, kExitWaitTimer);
    return false;
}
