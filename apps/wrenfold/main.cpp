// Wrenfold: configures the line's mice, keyboards and mouse pads side by side.
#include "core/Edition.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/TerminationSignals.h"
#include "shell/Program.h"

#include <filesystem>

int main(int argc, char** argv) {
    // Before any thread exists: the termination signals reach the program
    // as a message, never as a handler in the middle of its work.
    win::TerminationSignals::Block();
    SetEdition(Edition::Wrenfold);
    DuiLib::gtk::RegisterGtkHost();

    brisling::ProgramOptions options;
    options.commandLine = brisling::JoinArguments(argc, argv);
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const std::filesystem::path share = exe / ".." / "share" / "wrenfold";
    options.shippedTrees = {exe / "res", share / "res", SHIPPED_RES_DIR};
    options.editionTrees = {exe / "res-wrenfold", share / "res-wrenfold", EDITION_RES_DIR};
    options.versionTrees = {exe / "Version", share / "Version", SHIPPED_VERSION_DIR};
    return brisling::RunProgram(options);
}
