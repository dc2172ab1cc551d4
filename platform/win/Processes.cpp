/*
 * Finds the running processes of a program file by scanning /proc, and starts a program after
 * checking its file, with no shell involved. FindProcesses matches each numeric /proc entry by its
 * exe link or by its first two command-line arguments. StartProgram calls ProgramStartRefusal
 * first and only then hands the argument vector to SpawnAndReap. SpawnAndReap spawns the child
 * with posix_spawn and reaps it on a detached thread.
 */
#include "platform/win/Processes.h"

#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace win {

namespace {

// argv[0] and argv[1] of a process (a script's path is one of them).
std::vector<std::string> LeadingArguments(const fs::path& proc) {
    // cmdline holds the arguments separated by NUL bytes; a missing or unreadable file makes
    // getline fail at once and gives an empty vector.
    std::ifstream cmdline(proc / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; args.size() < 2 && std::getline(cmdline, arg, '\0');)
        args.push_back(arg);
    return args;
}

} // namespace

std::vector<int> FindProcesses(const fs::path& program) {
    std::vector<int> ids;
    std::error_code ec;
    // An error opening or advancing the iteration ends the scan with the ids gathered so far
    // instead of throwing.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        // Only all-digit names are process directories: "1234" passes, "self" is skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        // When the link cannot be read, for example for another account's process, read_symlink
        // gives an empty path, so only the arguments decide.
        bool runs = fs::read_symlink(it->path() / "exe", linkError) == program;
        // An interpreter running a script shows the script as argv[0] or argv[1], as in "python3
        // /opt/tool.py".
        for (const std::string& arg : LeadingArguments(it->path()))
            runs = runs || arg == program.string();
        if (runs)
            ids.push_back(std::stoi(pid));
    }
    return ids;
}

std::string ProgramStartRefusal(const fs::path& program) {
    if (!program.is_absolute())
        return "not an absolute path";
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0)
        return "not found";
    if (!S_ISREG(st.st_mode))
        return "not a file";
    if (::access(program.c_str(), X_OK) != 0)
        return "not executable";
    // Root-owned files count as the user's, so system-installed programs may start.
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return "owned by another account";
    // Only group or other write permission refuses; the owner may write.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by others";
    return {};
}

bool SpawnAndReap(std::vector<std::string> arguments, bool searchPath) {
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The argv pointers point into `arguments`, which outlives the spawn call; posix_spawn returns
    // an error number rather than setting errno.
    const int failed = searchPath ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        return false;
    // A short-lived thread waits for it so that no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool StartProgram(const fs::path& program, const std::vector<std::string>& arguments, std::string* error) {
    const std::string refusal = ProgramStartRefusal(program);
    if (!refusal.empty()) {
        if (error)
            *error = program.string() + ": " + refusal;
        return false;
    }
    // argv[0] is the full path, and searchPath is false, so PATH is never consulted.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!SpawnAndReap(std::move(argv), false)) {
        if (error)
            *error = program.string() + ": cannot be started";
        return false;
    }
    return true;
}

} // namespace win
