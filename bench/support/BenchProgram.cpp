/*
 * Prepares a benchmark process to run a program's main window on the display. SeedProgram fills
 * the temporary program folder from the source tree, registers the program's controls and points
 * XDG_CONFIG_HOME below the folder. StartOnDisplay then points the UI library at the folder's res
 * directory, records the VX4 in Set.ini, adds the chosen sim devices and makes a GTK host the UI
 * host.
 */
#include "BenchProgram.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dui/UIlib.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "shell/ProgramControls.h"
#include "shell/ShellFiles.h"

namespace benchprogram {

namespace fs = std::filesystem;

void SeedProgram(const fs::path& folder, bool wrenfold) {
    // The final argument 1 overwrites any XDG_CONFIG_HOME inherited from the benchmark's
    // environment.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    RegisterProgramControls();
    // Wrenfold's own files are seeded before the shared ones, in the order the header describes.
    if (wrenfold)
        win::SeedProgramFolder(folder, fs::path(SOURCE_ROOT) / "res-wrenfold");
    win::SeedProgramFolder(folder, fs::path(SOURCE_ROOT) / "res");
}

std::shared_ptr<DuiLib::gtk::CGtkHost> StartOnDisplay(const char* bench, const fs::path& folder,
                                                      testsupport::RegisterSim& sim, Devices devices) {
    // The trailing "/" is appended so the resource path names a directory.
    DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide((folder / "res").string() + "/").c_str());
    // Set.ini gets ZQ-VX4En=1 and ZQ-VX4=0 under Device before any device is added.
    win::WritePrivateProfileString(L"Device", L"ZQ-VX4En", L"1", win::ProgramPath(kSetIni));
    win::WritePrivateProfileString(L"Device", L"ZQ-VX4", L"0", win::ProgramPath(kSetIni));
    RegisterDeviceSpec mouse = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
    mouse.generation = 4;
    sim->AddDevice(mouse);
    // Only Devices::Vx4 skips the VX0, so both Mice and MiceKeyboardAndPad add it.
    if (devices != Devices::Vx4)
        sim->AddDevice(RegisterDeviceSpec::Mouse(0x1440, L"Zel_Qor-VX0"));
    if (devices == Devices::MiceKeyboardAndPad) {
        RegisterDeviceSpec keyboard = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        keyboard.reportWord = 256;
        sim->AddDevice(keyboard);
        RegisterDeviceSpec pad = RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1");
        pad.reportWord = 1;
        sim->AddDevice(pad);
    }
    auto host = DuiLib::gtk::CGtkHost::Create();
    // On failure this returns before SetUIHost, so no UI host is installed.
    if (!host) {
        std::printf("%s: GTK cannot open the display\n", bench);
        return nullptr;
    }
    DuiLib::SetUIHost(host);
    return host;
}

} // namespace benchprogram
