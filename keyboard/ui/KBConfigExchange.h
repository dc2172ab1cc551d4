// The keyboard's settings exchange files ("*.KB.Config"): the keyboard's
// Config/KBconfig.json with one more member, "KBName", the keyboard's name
// as an array of its UTF-16 code units.
#pragma once

#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"
#include "uikit/ConfigExchange.h"

// The exchange-file kind of a keyboard (extension, dialog filter, name member).
const ExchangeFileKind& KBExchangeKind();

// True when the document holds the settings of a keyboard as KBconfig.json
// keeps them: "KBconfig" with "KBKey", "KBOtherKey", "KBmain" and "KBled"
// readable whole; *error says what is wrong otherwise.
bool IsValidKBConfigDocument(const nlohmann::json& document, std::string* error);

// Lets the user pick an exchange file. A valid file of the keyboard named
// `kbName` (letter case ignored) is copied, byte for byte, over
// `targetPath` atomically: 1. A cancelled dialog or an unreadable file: 0
// and no message. A file that is no JSON, names no keyboard or another one,
// or holds no valid settings: the "ImportErr" box over `owner` and 0;
// `targetPath` is not touched, so the page keeps what it shows.
int ImportKBConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& targetPath,
                   const DuiLib::CDuiString& kbName);

// Lets the user name an exchange file (".KB.Config" is added when the name
// lacks it) and writes `sourcePath` with "KBName" into it, atomically. A
// cancelled dialog writes nothing; an unreadable `sourcePath` or a failed
// write shows the "ExportErr" box. True when the file was written.
bool ExportKBConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& sourcePath,
                    const DuiLib::CDuiString& kbName);
