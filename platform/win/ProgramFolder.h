// The program folder: where a program reads and writes ".\res" and every
// other path relative to its own folder. It is a per-user copy of the
// shipped runtime tree, $XDG_DATA_HOME/<program>/ (~/.local/share when
// XDG_DATA_HOME is unset), or the folder named by <PROGRAM>_PROGRAM_FOLDER
// (tests use a temporary one).
#pragma once

#include <filesystem>
#include <functional>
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

// Fills <folder>/res from the shipped trees, the earlier tree's file
// winning where two hold the same path (an edition's own files before the
// shared ones). Returns the number of files copied; nullopt with *error
// when the folder cannot be made or a file cannot be copied.
//
// A first start builds the whole tree in a temporary folder beside its
// place (<folder>'s parent when <folder> does not exist yet, else <folder>)
// and renames it into place: a start that is stopped part-way, or fails (a
// full disk), leaves no program folder (or no res in it), and the next
// start builds it again. Later starts copy in each shipped file the folder
// lacks, or holds empty or unreadable while the shipped one is not, again
// through a temporary folder and a rename per file; the user's other files
// are never overwritten and the shipped trees are never written.
//
// Nothing of the copy is flushed to disk: it is the shipped files again,
// which any start makes anew. A file renamed into place is whole as far as
// the process goes; one that a crash of the system loses before the
// system writes it back is left missing or empty, and that is what the
// next start fills in. (The user's own writes are flushed by the atomic
// writes that make them.)
std::optional<int> SeedProgramFolder(const std::filesystem::path& folder,
                                     const std::vector<std::filesystem::path>& shipped,
                                     std::string* error = nullptr);
std::optional<int> SeedProgramFolder(const std::filesystem::path& folder,
                                     const std::filesystem::path& shipped, std::string* error = nullptr);

// For tests: called after each file is copied into the temporary folder;
// returning false stops the seeding there, as if the process had been
// killed (the temporary folder stays as it is). Empty: no check.
void SetSeedingStopForTests(std::function<bool(const std::filesystem::path& copied)> stop);

} // namespace win
