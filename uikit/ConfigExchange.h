// Settings exchange files of the device pages (a mouse's "*.Mouse.Config",
// a keyboard's "*.KB.Config", a pad's "*.Light.Config"): the device's
// settings JSON with one more member that names the device the file was
// made for, an array of the name's UTF-16 code units ("K1" -> [75, 49];
// elements may be integers, floating-point numbers (truncated) or booleans).
//
// How a page uses it:
//   ExchangeFileKind kind{L".KB.Config", L"Config Flie(*.KB.Config)", "KBName"};
//   ImportConfigExchange(kind, texts, owner, deviceName, configFile, install);
//   ExportConfigExchange(kind, texts, owner, deviceName, configFile);
// `install` decides whether the parsed file holds valid settings of this
// device kind and, only then, puts them in place of `configFile`
// atomically; CopyExchangeFile is the usual install after a check.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"

// The texts of a page's boxes about exchange files.
struct ExchangeTexts {
    DuiLib::CDuiString error;             // "Error": title
    DuiLib::CDuiString importErr;         // "ImportErr"
    DuiLib::CDuiString importOtherDevice; // "ImportOtherDevice": another device's file (ImportErr when empty)
    DuiLib::CDuiString exportErr;         // "ExportErr"
    DuiLib::CDuiString messageOK;         // "MessageOK"
    DuiLib::CDuiString messageCancel;     // "MessageCancel"
};

struct ExchangeFileKind {
    std::wstring extension;  // with the leading dot: L".KB.Config"
    std::wstring filterName; // the file dialog's filter text
    std::string nameMember;  // "KBName"
    // The file an export writes for the path chosen in the save dialog;
    // when not given, the chosen path with `extension` added once, whatever
    // part of it the path already ends with (fileext::WithExtension). Both
    // dialogs list "*" + `extension`, so every file written here must end in
    // `extension`.
    std::function<std::wstring(const std::wstring& chosen)> exportPath = {};
};

// The file just chosen: its path, its bytes as read and the document
// parsed from them.
struct ExchangeFile {
    std::filesystem::path path;
    std::string bytes;
    nlohmann::json document;
};

// Checks the chosen file and puts its settings in place; false (with
// *error) leaves the device's settings file untouched.
using ExchangeInstall = std::function<bool(const ExchangeFile& file, std::string* error)>;

// The device name a document carries under `member`; nothing when the
// document is no object, the member is missing or holds anything but
// numbers 0..65535 (booleans count as 0 and 1).
std::optional<std::wstring> ExchangeDeviceName(const nlohmann::json& document, std::string_view member);

// The name as the member's array of UTF-16 code units.
nlohmann::json ExchangeNameArray(const std::wstring& name);

// Writes the chosen file's bytes, as they are, over `target` atomically.
bool CopyExchangeFile(const ExchangeFile& file, const std::filesystem::path& target, std::string* error);

// Lets the user pick an exchange file. A cancelled dialog or a file that
// cannot be read: 0 and no message. A file that is no JSON, names no
// device or another one (letter case ignored), or that `install` refuses:
// the "ImportErr" box over `owner` and 0. 1 once `install` put the file in
// place. Nothing is written before every check passed.
int ImportConfigExchange(const ExchangeFileKind& kind, const ExchangeTexts& texts, win::HWND owner,
                         const DuiLib::CDuiString& deviceName, const ExchangeInstall& install);

// Lets the user name an exchange file (the kind's `exportPath` rule, or the
// extension added once) and writes `configFile` with the device name into it,
// atomically. A cancelled dialog writes nothing; an unreadable `configFile`
// or a failed write shows the "ExportErr" box over `owner`. True when the
// file was written.
bool ExportConfigExchange(const ExchangeFileKind& kind, const ExchangeTexts& texts, win::HWND owner,
                          const DuiLib::CDuiString& deviceName, const std::filesystem::path& configFile);
