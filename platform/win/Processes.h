// Other programs: the running processes (from /proc) and starting a program
// by its absolute path with an argument vector (no shell reads anything).
// A program is started only when it is a regular, executable file that
// belongs to the user or to root and that nobody else may change, so that
// a file another account planted or a half-written download is never run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace win {

// The ids of the running processes of the program file `program` (absolute
// path): its executable, or the script an interpreter runs.
std::vector<int> FindProcesses(const std::filesystem::path& program);

// Why `program` may not be started ("" when it may).
std::string ProgramStartRefusal(const std::filesystem::path& program);

// Starts argv[0] (looked up in PATH when searchPath) with the argument
// vector and reaps it when it ends; false when it cannot be started.
bool SpawnAndReap(std::vector<std::string> argv, bool searchPath);

// Starts `program` (absolute path) with `arguments` (argv[1...]) in the
// current directory and does not wait for it; false with *error when it is
// refused or cannot be started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string* error = nullptr);

} // namespace win
