// One entry point per family of readers of outside files. The libFuzzer
// programs (entry/, built with -DFUZZ=ON under clang) call them with
// generated inputs; the regression test runs every input stored under
// regressions/<family>/ through them in the normal build. Each takes any
// bytes and must neither crash nor stall. Where a family has several
// readers, the input's first byte chooses one and the rest is the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzztargets {

// Profile (INI) files: the profile functions, DeviceFeature.ini, the
// keyboard's KBconfig.ini, the pad's Setup.ini and Config.ini.
int IniFiles(const std::uint8_t* data, std::size_t size);
// JSON settings files and imports: any settings file read and written back,
// MouseConfig.json and its import, KBconfig.json, Padconfig.json,
// PublicLedconfig.json, the device catalogue, key names, ExtKeys.json and
// the sim devices file.
int JsonFiles(const std::uint8_t* data, std::size_t size);
// Macro files: macroConfig.json, the mouse-dock lists, ComboMac.json and
// the legacy .dat file.
int MacroFiles(const std::uint8_t* data, std::size_t size);
// The device-icon archive: opened, listed, every entry extracted, the
// catalogue it holds read.
int IconArchive(const std::uint8_t* data, std::size_t size);
// The UI: skin XML built into a window (with a second skin file it may
// include), attribute lists set on every kind of control, layout JSON files
// applied; then laid out and painted.
int Skin(const std::uint8_t* data, std::size_t size);

// Exchange files the user imports: a macro group (.Macro.Config, legacy
// .dat, password-protected: the protected file itself, or the text a
// protected file holds, encrypted here), a keyboard's and a pad's settings;
// each imported as the page does and, once in place, read back.
int ExchangeFiles(const std::uint8_t* data, std::size_t size);
// The update check's files: VersionInfo.json, the server's reply,
// LocalVersion.json and SeverVersion.json.
int UpdateFiles(const std::uint8_t* data, std::size_t size);
// A language file (no choice byte).
int LanguageFiles(const std::uint8_t* data, std::size_t size);
// A virtual device's state file, as it is or with its CRC made right.
int StateFiles(const std::uint8_t* data, std::size_t size);
// What clients send to the local sockets: the input seam's requests, the
// window-tree inspector's request and the single-instance socket's request.
int SocketMessages(const std::uint8_t* data, std::size_t size);
// The mouse page's led.json and DpiColor.json.
int PageJsonFiles(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* family; // also the folder of its regression inputs
    int (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr Target kTargets[] = {
    {"ini", IniFiles},           {"json", JsonFiles},     {"macro", MacroFiles},
    {"zip", IconArchive},        {"skin", Skin},          {"exchange", ExchangeFiles},
    {"update", UpdateFiles},     {"language", LanguageFiles}, {"state", StateFiles},
    {"socket", SocketMessages},  {"pagejson", PageJsonFiles},
};

} // namespace fuzztargets
