// Opening links the way the desktop does: a web address goes to the
// user's browser through `xdg-open`, started with an argument vector (no
// shell reads the text). Only http and https addresses are opened. Other
// desktop tools start the same way, by fixed names and arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win {

// True for "http://..." and "https://..." (scheme in any letter case) with
// something after the "//" and no control characters.
bool IsWebAddress(std::wstring_view text);

// Starts `xdg-open <url>` without waiting for it; false when the text is
// not a web address or the program cannot be started. The program run can
// be replaced (tests), by absolute path or by name looked up in PATH.
bool OpenWebAddress(std::wstring_view url);
void SetUrlOpener(std::string program);

// The desktop's own mouse settings: the first program of a fixed list
// (GNOME, KDE, Xfce, MATE, Cinnamon, LXQt) found in PATH, with its fixed
// arguments; empty when the desktop has none.
std::vector<std::string> MouseSettingsCommand();
// Starts that program without waiting for it; false when there is none or
// it cannot be started.
bool OpenMouseSettings();

// Locks the session's screen (`xdg-screensaver lock`); false when the
// program cannot be started.
bool LockWorkStation();

} // namespace win
