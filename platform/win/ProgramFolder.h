// The program folder: where a program reads and writes ".\res" and every
// other path relative to its own folder. It is a per-user copy of the
// shipped runtime tree, $XDG_DATA_HOME/<program>/ (~/.local/share when
// XDG_DATA_HOME is unset), or the folder named by <PROGRAM>_PROGRAM_FOLDER
// (tests use a temporary one). Preparing it copies every shipped file the
// folder lacks into <folder>/res; files already there (the user's settings)
// are never overwritten, and the shipped tree is never written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace win {

// The environment variable that overrides the folder of a program
// ("brisling" -> "BRISLING_PROGRAM_FOLDER").
std::string ProgramFolderVariable(const std::string& program);

// The folder for a program, from the environment (not created).
std::filesystem::path ProgramFolderFor(const std::string& program);

// The shipped runtime tree: the first of `candidates` that is a folder.
std::optional<std::filesystem::path> FindShippedTree(const std::vector<std::filesystem::path>& candidates);

// Creates <folder>/res and copies into it every file of `shipped` that it
// lacks (sub-folders included). Returns the number of files copied; nullopt
// with *error when the folder cannot be made or a file cannot be copied.
std::optional<int> SeedProgramFolder(const std::filesystem::path& folder,
                                     const std::filesystem::path& shipped, std::string* error = nullptr);

} // namespace win
