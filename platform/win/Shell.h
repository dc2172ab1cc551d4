// Opening links the way the desktop does: a web address goes to the
// user's browser through `xdg-open`, started with an argument vector (no
// shell reads the text). Only http and https addresses are opened.
#pragma once

#include <string>
#include <string_view>

namespace win {

// True for "http://..." and "https://..." (scheme in any letter case) with
// something after the "//" and no control characters.
bool IsWebAddress(std::wstring_view text);

// Starts `xdg-open <url>` without waiting for it; false when the text is
// not a web address or the program cannot be started. The program run can
// be replaced (tests), by absolute path or by name looked up in PATH.
bool OpenWebAddress(std::wstring_view url);
void SetUrlOpener(std::string program);

// Locks the session's screen (`xdg-screensaver lock`); false when the
// program cannot be started.
bool LockWorkStation();

} // namespace win
