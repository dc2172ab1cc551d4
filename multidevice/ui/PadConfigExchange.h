// The pad's lighting exchange files ("*.Light.Config"): the pad's
// Config/Padconfig.json with one more member, "PadName", the pad's name as
// an array of its UTF-16 code units. Export writes one where the user says;
// import takes one back for the pad of the same name. The shared part
// (dialogs, the name check, atomic writes, the boxes) is the UI kit's
// ConfigExchange.
#pragma once

#include <string>

#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"
#include "uikit/ConfigExchange.h"

// The exchange-file kind of a pad: filter "Config Flie(*.Light.Config)",
// member "PadName", the export's file name by PadExportPath; both dialogs
// list "*.Light.Config" files only (the files an export writes).
ExchangeFileKind PadExchangeKind(const std::wstring& padName);

// The file an export writes for the path chosen in the save dialog: a
// trailing ".Light.Config" or ".Config" (letter case ignored) is taken off
// when it is there, then "." + the pad name + ".Light.Config" is added
// ("set.Config" for the pad "P1" gives "set.P1.Light.Config"), so the file
// is one that the import's filter lists. The pad name becomes one plain part of a
// file name: ASCII letters, digits, " ", "-", "_" and characters beyond
// ASCII stay, anything else (separators, dots, control characters) turns
// into "_"; an empty name gives "Pad".
std::wstring PadExportPath(const std::wstring& chosen, const std::wstring& padName);

// Lets the user pick a pad exchange file. A file of this pad (the name
// compared without regard to case) that holds valid pad settings replaces
// `targetPath` byte for byte, atomically: true. A cancelled dialog or an
// unreadable file: false and no message. No JSON, no "PadName", another
// pad's name or no valid pad settings: the "ImportErr" box over `owner`
// and false; `targetPath` is untouched.
bool ImportPadConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& targetPath,
                     const DuiLib::CDuiString& padName);

// Lets the user name an exchange file and writes `sourcePath` with the
// pad's name into it, atomically, under the name PadExportPath gives. A
// cancelled dialog writes nothing; an unreadable `sourcePath` or a failed
// write shows the "ExportErr" box. True when the file was written.
bool ExportPadConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& sourcePath,
                     const DuiLib::CDuiString& padName);
