// Start with the session: the "Run value" of a program is an XDG autostart
// entry, $XDG_CONFIG_HOME/autostart/<name>.desktop (~/.config when unset),
// whose Exec is the quoted program path, followed by " -silent" when the
// program is to start hidden, escaped by the desktop-entry rules.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win {

// The entry for a value name; empty when the name is not a plain file name.
std::filesystem::path AutostartEntryPath(const std::wstring& name);

// Writes (enable) or removes the entry for `name`. 1 when done; 0 when the
// name is not a plain file name, when the program's path has a control
// character, when an entry of that name was not written
// here (another program's entry is never replaced or removed) or the file
// cannot be written or removed, and *error (when given) then says why; -1
// when asked to remove an entry that does not exist.
int SetAutoStart(bool enable, const std::wstring& name, bool hidden, const std::filesystem::path& program,
                 std::string* error = nullptr);

// The Exec value written for the program: the path in double quotes with
// ", `, $ and \ escaped by a backslash, then every backslash escaped once
// more and every % doubled; with `hidden`, " -silent" follows. Nothing for
// a path with a control character (no entry can hold it).
std::optional<std::string> AutostartExec(const std::filesystem::path& program, bool hidden);

// The Exec value of an entry as written ("" when it does not exist).
std::wstring AutostartCommand(const std::wstring& name);

// The running program's own path (/proc/self/exe).
std::filesystem::path CurrentProgramPath();

} // namespace win
