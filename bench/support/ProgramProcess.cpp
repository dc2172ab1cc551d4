/*
 * Gives one benchmark its own program instance as a process. Folders creates a uniquely named tree
 * under the temporary directory and removes it on destruction. Environment builds the environment
 * strings that point the program at that tree. Spawn starts the program with those strings and
 * captures its output, and End stops and reaps it. UsableProcessors and LoadAverage report the
 * machine's conditions for the results.
 */
#include "ProgramProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

extern char** environ;

namespace benchprocess {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Folders::Folders(const std::string& prefix, const std::string& devicesJson) {
    std::random_device rd;
    // Two random_device draws are appended as decimal text, for example prefix "bench" gives
    // "bench-" followed by both numbers.
    m_root = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()) + std::to_string(rd()));
    for (const char* sub : {"state", "config", "data", "statehome", "home", "runtime"})
        fs::create_directories(m_root / sub);
    // With replace, the runtime folder ends up with exactly owner read, write and execute (0700).
    fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // An empty devicesJson copies the demo line's file from the source tree; any other text is
    // written verbatim, truncating.
    if (devicesJson.empty())
        fs::copy_file(fs::path(SOURCE_ROOT) / "res/sim-devices.json", m_root / "sim-devices.json");
    else
        std::ofstream(m_root / "sim-devices.json", std::ios::binary | std::ios::trunc) << devicesJson;
}

Folders::~Folders() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

std::vector<std::string> Folders::Environment(const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> own = {{"BRISLING_PROGRAM_FOLDER", program().string()},
                                              {"WRENFOLD_PROGRAM_FOLDER", program().string()},
                                              {"HID_TRANSPORT", "sim"},
                                              {"HID_SIM_DEVICES", (m_root / "sim-devices.json").string()},
                                              {"HID_SIM_STATE", (m_root / "state").string()},
                                              {"XDG_RUNTIME_DIR", (m_root / "runtime").string()},
                                              {"XDG_CONFIG_HOME", (m_root / "config").string()},
                                              {"XDG_DATA_HOME", (m_root / "data").string()},
                                              {"XDG_STATE_HOME", (m_root / "statehome").string()},
                                              {"HOME", (m_root / "home").string()},
                                              {"LANG", "C.UTF-8"},
                                              {"DUI_HOST", ""},
                                              {"DUI_INSPECT_SOCKET", ""},
                                              {"DUI_FRAME_LOG", ""},
                                              {"LC_ALL", ""}};
    // Values in extra replace the folder values by name, and an empty value marks that variable
    // for removal.
    for (const auto& [name, value] : extra)
        own[name] = value;
    std::vector<std::string> entries;
    // An inherited entry is dropped whenever its name is among own's names, even when own's value
    // is empty. For example, an inherited LC_ALL=en_US.UTF-8 is dropped, and the empty LC_ALL is
    // then never added back.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!own.count(entry.substr(0, entry.find('='))))
            entries.push_back(entry);
    }
    // Only non-empty values are appended, in the map's sorted order of names.
    for (const auto& [name, value] : own)
        if (!value.empty())
            entries.push_back(name + "=" + value);
    return entries;
}

pid_t Spawn(const std::string& path, const std::vector<std::string>& environment,
            const fs::path& outputFolder) {
    // The copy gives mutable buffers for envp's char pointers, and those pointers stay valid while
    // entries lives through posix_spawn.
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = path;
    // posix_spawn does not search PATH, so path is used as given, both as the file to run and as
    // argv[0].
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, and standard output and error are created or truncated
    // with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (outputFolder / "stdout.txt").string();
    const std::string err = (outputFolder / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, so the message passes rc to
    // strerror.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(rc));
        return -1;
    }
    return pid;
}

bool End(pid_t pid) {
    kill(pid, SIGTERM);
    // The loop polls with WNOHANG every 10 ms for up to 20 s; a successful waitpid also reaps the
    // child.
    const auto end = std::chrono::steady_clock::now() + 20s;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // After the deadline, SIGKILL and a blocking waitpid ensure the child is reaped before false
    // is returned.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The count comes from the affinity mask; if that fails or is empty, it falls back to the
    // online processors, and max keeps the result at least 1 when sysconf returns -1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::string LoadAverage() {
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        // A partial parse resets all three values, so a missing or unreadable file gives "0.00
        // 0.00 0.00".
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    char text[64];
    // snprintf truncates to the 64-byte buffer rather than writing past it.
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

} // namespace benchprocess
