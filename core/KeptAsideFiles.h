// Files of the program that could not be read whole (not valid JSON, too
// large, unreadable, or holding what their record cannot take). Such a file
// is moved aside whole before anything could write over it, kept next to it
// as "<name>.invalid" (".invalid.2" and on when that exists), and the user
// is told: every reader of a file the program writes back takes this one
// way. The reports wait here until the main window shows them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keptaside {

// One file kept aside.
struct KeptFile {
    std::filesystem::path file;  // where it was
    std::filesystem::path aside; // where it is now
    std::string why;             // what the reading said
};

// Moves the file aside and records the report. The new name, or nothing
// when no free name was found or the rename failed (the file then stays
// where it is; the debugger output says why).
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, const std::string& why);

// Whether this run moved the file aside.
bool KeptAsideThisRun(const std::filesystem::path& file);

// The reports not yet taken, oldest first; they are taken once.
std::vector<KeptFile> TakeReports();

// Called, on the thread that kept a file aside, after each report; empty:
// nobody is told at once (the reports wait).
void SetListener(std::function<void()> listener);

} // namespace keptaside
