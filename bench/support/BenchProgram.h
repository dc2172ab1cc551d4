// What the benchmarks that run a main window in their own process share:
// the program's start in a temporary program folder on sim devices of the
// demo line, up to the GTK host on the display.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/dui/gtk/GtkHost.h"
#include "support/RegisterSim.h"

namespace benchprogram {

// Which of the line's devices the program finds.
enum class Devices {
    Vx4,                // the VX4 mouse alone
    Mice,               // the VX4 and VX0 mice
    MiceKeyboardAndPad, // the mice, the LT1 keyboard and the MAT1 pad
};

// The program folder as a first start leaves it (Wrenfold's own files
// first, then the shared ones, from the source tree), the program's
// controls registered as the program registers them, and XDG_CONFIG_HOME
// below the folder.
void SeedProgram(const std::filesystem::path& folder, bool wrenfold);

// The rest of the start: the UI library's resources in the folder, the VX4
// remembered in Set.ini (selected at start: its reader waits), `devices`
// added to `sim` and a GTK host made the UI host. Null, and a line naming
// `bench` on standard output, when GTK cannot open the display.
std::shared_ptr<DuiLib::gtk::CGtkHost> StartOnDisplay(const char* bench, const std::filesystem::path& folder,
                                                      testsupport::RegisterSim& sim, Devices devices);

} // namespace benchprogram
