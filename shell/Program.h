// The program entry of both programs, after the edition and the display
// host are chosen: one instance per user and program (a second start hands
// "activate" to the running one and ends with 0), the program folder
// prepared and every path of the program built from it (the working
// directory stays where the user started the program), the edition's main window
// (Brisling's CK317MainWnd, Wrenfold's CMainWnd) created (hidden for a
// "-silent" start with autostart-hidden set) and run until the program
// ends. A termination signal ends the program in order, as the tray menu's
// "exit" does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brisling {

struct ProgramOptions {
    std::wstring commandLine;                        // the arguments, joined by blanks
    std::vector<std::filesystem::path> shippedTrees; // where to look for the shipped res/
    // Wrenfold: where to look for its own files (skins, settings and texts
    // that differ from Brisling's); they go into the program folder's res/
    // before the shared tree.
    std::vector<std::filesystem::path> editionTrees;
    // Where to look for the program's version file (LocalVersion.json); it
    // goes into the program folder's Version/.
    std::vector<std::filesystem::path> versionTrees;
};

// 0 after a normal end or a second start; 1 when there is no display or
// the program folder cannot be prepared.
int RunProgram(const ProgramOptions& options);

// The arguments after the program name, joined by blanks.
std::wstring JoinArguments(int argc, char** argv);

} // namespace brisling
