// What a desktop user sees when a start ends before the main window exists
// because the program folder cannot be made (a full disk, a folder that
// cannot be written): a message box on the display, in the language the
// shipped settings name, with the skin and texts of the shipped trees (the
// program folder has none yet). It returns once the box is closed.
#pragma once

#include <filesystem>
#include <string>

// sharedTree: the shipped res/; ownTree: Wrenfold's own files (Brisling:
// the shared tree again). `cause` says why the folder could not be made,
// ending with the failed call's own words after the last ": ".
void ShowProgramFolderFailure(const std::filesystem::path& sharedTree, const std::filesystem::path& ownTree,
                              const std::filesystem::path& folder, const std::string& cause);
