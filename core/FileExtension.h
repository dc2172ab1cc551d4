// The file-format extension of a name the user typed in a save dialog
// (".Mouse.Config", ".Macro.Config.Encrypt"): added once, whatever part of
// it the name already carries.
#pragma once

#include <string>
#include <string_view>

namespace fileext {

// Whether text ends with suffix, letter case ignored.
bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix);

// The file name an export writes: the chosen name when it ends with the
// extension; else the part of the extension already typed is completed
// (".Macro.Config" gets ".Encrypt", "a.Mouse" gets ".Config"), a trailing
// ".Config" that the dialog added is replaced, and anything else gets the
// whole extension.
std::wstring WithExtension(std::wstring_view chosen, std::wstring_view extension);

} // namespace fileext
