// Full paths of the program's own files. Every file a program reads or
// writes in its program folder (see ProgramFolder.h) is named relative to
// that folder, as "./res/Set.ini" or "TestLog.txt", and opened through the
// path built here; the working directory is left as the user started the
// program, so a relative path the user gives (an environment variable, a
// command-line argument) keeps meaning what the user meant.
//
// The program sets the folder once at start. Until it is set (tools and
// tests that never set it), names are left as they are: relative to the
// working directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace win {

// The program folder, made absolute against the working directory of the
// call. An empty path unsets it.
void SetProgramFolder(const std::filesystem::path& folder);

// The folder set, or the working directory when none is.
std::filesystem::path ProgramFolder();

// `relative` inside the program folder, without "." steps; an absolute
// `relative` is returned as it is. A trailing separator stays (a folder
// that names are appended to).
std::filesystem::path ProgramPath(const std::filesystem::path& relative);
std::wstring ProgramPathW(const std::wstring& relative);

// The shipped runtime trees the program folder's "res" is a copy of, the
// edition's own first (the seeding's order); set at start with the folder.
void SetShippedTrees(std::vector<std::filesystem::path> trees);

// The shipped file a file of the program folder's "res" is a copy of: the
// same path in the first shipped tree that holds it as a regular file.
// Nothing for a file outside the folder's "res", one no tree holds, or
// while no folder or no tree is set.
std::optional<std::filesystem::path> ShippedCopyOf(const std::filesystem::path& file);

} // namespace win
