// The settings exchange files of a mouse ("*.Mouse.Config"): the device's
// MouseConfig.json with one more member, "MouseName", the device name as
// an array of its UTF-16 code units. Export writes one where the user says;
// import takes one back for the device of the same name.
#pragma once

#include <filesystem>
#include <functional>

#include "mouse/MouseConfigData.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"
#include "uikit/ConfigExchange.h"

// Lets the user pick an exchange file. A file of this device (the name
// compared without regard to case) whose settings are valid is read over a
// copy of `current`, the page's record, and that copy replaces `configFile`
// atomically: 1. What the file leaves out (an optional member, the later
// profiles of a short key array) keeps the record's value; the file's sound
// settings are kept. A cancelled dialog or an unreadable file: 0
// and no message. A file that is no JSON, names no device or another one,
// or holds no valid settings: 0 and the "ImportErr" box over `owner`.
// `configFile` is touched only on success. `beforeWrite` (when given) runs
// once a file of this device is chosen, before `configFile` may change.
int ImportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                      const MouseConfigData& current, const std::filesystem::path& configFile,
                      const std::function<void()>& beforeWrite = {});

// Lets the user name an exchange file (".Mouse.Config" is added once,
// whatever part of it the name carries: "a" and "a.Config" give
// "a.Mouse.Config") and writes `configFile` with the device name into it,
// atomically. A cancelled dialog writes nothing; an unreadable `configFile`
// or a failed write shows the "ExportErr" box over `owner`. True when the
// file was written.
bool ExportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                       const std::filesystem::path& configFile);
