// What the benchmarks that start the real programs as processes share: a
// set of folders of their own for one program (program folder, sim state,
// XDG folders, a private runtime folder, the devices file), the program's
// environment in them, its start and its end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace benchprocess {

class Folders {
public:
    // `devicesJson` is the devices file; empty: a copy of the demo line's
    // (res/sim-devices.json). `prefix` starts the folder's name under the
    // temporary folder.
    explicit Folders(const std::string& prefix, const std::string& devicesJson = {});
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path program() const { return m_root / "program"; }

    // The benchmark's environment with the program's own variables set to
    // these folders, then `extra` (an empty value removes a variable).
    std::vector<std::string> Environment(const std::map<std::string, std::string>& extra = {}) const;

private:
    std::filesystem::path m_root;
};

// Starts `path` with that environment, no arguments, standard input from
// /dev/null and its output in stdout.txt and stderr.txt of `outputFolder`;
// -1 (and a line on stderr) when it cannot be started.
pid_t Spawn(const std::string& path, const std::vector<std::string>& environment,
            const std::filesystem::path& outputFolder);

// SIGTERM and a bounded wait, then SIGKILL; false when it had to be killed.
bool End(pid_t pid);

// The processors this process may run on (its affinity: 2 under
// `taskset -c 6-7`), which the programs it starts inherit.
int UsableProcessors();

// The load average as /proc/loadavg gives it ("1.00 0.80 0.50").
std::string LoadAverage();

} // namespace benchprocess
