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

struct Target {
    const char* family; // also the folder of its regression inputs
    int (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr Target kTargets[] = {
    {"ini", IniFiles}, {"json", JsonFiles}, {"macro", MacroFiles}, {"zip", IconArchive}, {"skin", Skin},
};

} // namespace fuzztargets
