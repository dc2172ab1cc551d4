#include "platform/win/ProgramFolder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace win {

std::string ProgramFolderVariable(const std::string& program) {
    std::string name;
    for (char c : program)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + "_PROGRAM_FOLDER";
}

fs::path ProgramFolderFor(const std::string& program) {
    const std::string variable = ProgramFolderVariable(program);
    if (const char* own = std::getenv(variable.c_str()); own && *own)
        return fs::path(own);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return fs::path(data) / program;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / program;
}

std::optional<fs::path> FindShippedTree(const std::vector<fs::path>& candidates) {
    for (const auto& candidate : candidates) {
        std::error_code ec;
        if (!candidate.empty() && fs::is_directory(candidate, ec))
            return fs::weakly_canonical(candidate, ec);
    }
    return std::nullopt;
}

namespace {

std::function<bool(const fs::path&)>& SeedingStop() {
    static std::function<bool(const fs::path&)> stop;
    return stop;
}

struct SeedFailure {
    std::string what;
};

// A first start's files are copied on up to this many threads, one more
// for every this many files.
constexpr std::size_t kCopyThreads = 4;
constexpr std::size_t kFilesPerThread = 32;
// The test seam stopped the seeding: what was written stays, as after a kill.
struct SeedStopped : SeedFailure {};

[[noreturn]] void Fail(const std::string& what, const std::error_code& ec) {
    throw SeedFailure{what + ": " + ec.message()};
}

// A file of the folder that a shipped file fills in: missing, or empty or
// unreadable while the shipped one is not. Symlinks and folders at its
// place are the user's and stay. Every start asks this of every shipped
// file, so a file in its place that reads costs one lstat and one open.
bool Wanted(const fs::path& to, const fs::path& from) {
    struct stat placed {};
    if (::lstat(to.c_str(), &placed) != 0)
        return true;
    if (!S_ISREG(placed.st_mode))
        return false;
    if (placed.st_size > 0) {
        const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) {
            char byte;
            const bool readable = ::read(fd, &byte, 1) == 1;
            ::close(fd);
            if (readable)
                return false;
        }
    }
    struct stat shipped {};
    return ::stat(from.c_str(), &shipped) == 0 && shipped.st_size > 0;
}

// Temporary folders "<base>.seeding-XXXXXX" beside `base`.
std::string StagingPrefix(const fs::path& base) {
    return base.filename().string() + ".seeding-";
}

// Removes the temporary folders that a stopped start left beside `base`.
void RemoveStaleStaging(const fs::path& base) {
    const std::string prefix = StagingPrefix(base);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base.parent_path(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            fs::remove_all(entry.path(), ec);
}

fs::path MakeStaging(const fs::path& base) {
    std::string pattern = (base.parent_path() / (StagingPrefix(base) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        Fail("cannot create a temporary folder in " + base.parent_path().string(),
             std::error_code(errno, std::generic_category()));
    return pattern;
}

// The process's file-mode creation mask (umask cannot be read without
// setting it, which would race with other threads' new files).
mode_t CreationMask() {
    mode_t mask = 07777; // unknown: no mode is taken for granted
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(status);
    }
    return mask;
}

// Copies one file to a new file `to` (which must not exist yet), readable
// and writable by its owner whatever the shipped file's mode. False with
// EEXIST in errno when `to` exists; false with errno on a failure. `mask`
// is the creation mask (CreationMask).
bool CopyNewFile(const fs::path& from, const fs::path& to, mode_t mask) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    int out = -1;
    bool ok = ::fstat(in, &st) == 0;
    // The shipped tree may be read-only; the copy belongs to the user.
    const mode_t wanted = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
    ok = ok && (out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, wanted)) >= 0;
    // The new file has the mode unless the mask took some of it away.
    ok = ok && ((wanted & mask) == 0 || ::fchmod(out, wanted) == 0);
    for (off_t left = st.st_size; ok && left > 0;) {
        const ssize_t n = ::sendfile(out, in, nullptr, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the file became shorter while it was copied
            ok = false;
            break;
        }
        left -= n;
    }
    const int err = errno;
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && ok)
        return false;
    errno = err;
    return ok;
}

// One file to copy: from the shipped tree to the temporary folder.
struct CopyJob {
    fs::path from;
    fs::path to;
    fs::path relative;
};

// Copies the jobs, each once, on a few threads: a first start copies a few
// hundred small files, and most of that time is the file system making
// each new file, which goes on side by side. Returns, per job, whether it
// was copied (false: a folder of an earlier tree holds its place); throws
// the first failure once every thread has ended.
std::vector<char> CopyAll(const std::vector<CopyJob>& jobs, mode_t mask) {
    std::vector<char> copied(jobs.size(), 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureLock;
    std::optional<SeedFailure> failure;
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
            if (CopyNewFile(jobs[i].from, jobs[i].to, mask)) {
                copied[i] = 1;
                continue;
            }
            if (errno == EEXIST)
                continue; // a folder of an earlier tree holds its place
            const std::error_code ec(errno, std::generic_category());
            std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = SeedFailure{"cannot copy " + jobs[i].from.string() + ": " + ec.message()};
            failed = true;
        }
    };
    // As many as the processors this process may run on: more would only
    // take turns on them.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const std::size_t cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0
                                  ? static_cast<std::size_t>(CPU_COUNT(&usable))
                                  : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min({cores, kCopyThreads, jobs.size() / kFilesPerThread + 1}) - 1;
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
    }
    if (failure)
        throw *failure;
    return copied;
}

// Copies into `staging` every file of the shipped trees that `wanted`
// accepts (by its path relative to the tree), the earlier tree first.
// Returns the relative paths copied, in order.
std::vector<fs::path> CopyInto(const fs::path& staging, const std::vector<fs::path>& shipped,
                               const std::function<bool(const fs::path&, const fs::path&)>& wanted) {
    std::vector<CopyJob> jobs;
    std::set<fs::path> earlier; // a file of an earlier tree hides the later trees' one
    for (const fs::path& tree : shipped) {
        std::error_code ec;
        fs::recursive_directory_iterator it(tree, fs::directory_options::skip_permission_denied, ec);
        if (ec)
            Fail("cannot read " + tree.string(), ec);
        // A folder is met before what it holds: each is made once, here,
        // before any file is copied.
        for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                Fail("cannot read " + tree.string(), ec);
            const fs::path relative = it->path().lexically_relative(tree);
            const fs::path to = staging / relative;
            if (it->is_directory(ec)) {
                fs::create_directories(to, ec);
                if (ec)
                    Fail("cannot create " + to.string(), ec);
                continue;
            }
            if (!it->is_regular_file(ec) || !earlier.insert(relative).second || !wanted(relative, it->path()))
                continue;
            jobs.push_back({it->path(), to, relative});
        }
    }
    std::vector<fs::path> copied;
    const mode_t mask = CreationMask();
    if (const auto& stop = SeedingStop(); stop) {
        // The test seam: one file at a time, in order, asked after each.
        for (const CopyJob& job : jobs) {
            if (!CopyNewFile(job.from, job.to, mask)) {
                if (errno == EEXIST)
                    continue;
                Fail("cannot copy " + job.from.string(), std::error_code(errno, std::generic_category()));
            }
            copied.push_back(job.relative);
            if (!stop(job.to))
                throw SeedStopped{{"seeding stopped after " + job.to.string()}};
        }
        return copied;
    }
    const std::vector<char> done = CopyAll(jobs, mask);
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (done[i])
            copied.push_back(jobs[i].relative);
    return copied;
}

// Removes the temporary folder unless it was renamed into place (or the
// test seam stopped the seeding).
struct StagingGuard {
    fs::path path;
    ~StagingGuard() {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

std::vector<fs::path> CopyGuarded(StagingGuard& guard, const fs::path& into,
                                  const std::vector<fs::path>& shipped,
                                  const std::function<bool(const fs::path&, const fs::path&)>& wanted) {
    try {
        return CopyInto(into, shipped, wanted);
    } catch (const SeedStopped&) {
        guard.path.clear();
        throw;
    }
}

// A first start: the whole tree in a temporary folder, renamed into place
// once complete. `place` is what is renamed: <folder> itself when it does
// not exist yet, else <folder>/res.
int SeedWhole(const fs::path& folder, const std::vector<fs::path>& shipped) {
    std::error_code ec;
    const bool folderExists = fs::exists(fs::symlink_status(folder, ec));
    const fs::path place = folderExists ? folder / "res" : folder;
    fs::create_directories(place.parent_path(), ec);
    if (ec)
        Fail("cannot create " + place.parent_path().string(), ec);
    RemoveStaleStaging(place);
    const fs::path staging = MakeStaging(place);
    StagingGuard guard{staging};
    const fs::path res = folderExists ? staging : staging / "res";
    fs::create_directories(res, ec);
    if (ec)
        Fail("cannot create " + res.string(), ec);
    const auto copied =
        CopyGuarded(guard, res, shipped, [](const fs::path&, const fs::path&) { return true; });
    if (::rename(staging.c_str(), place.c_str()) != 0)
        Fail("cannot rename " + staging.string() + " to " + place.string(),
             std::error_code(errno, std::generic_category()));
    guard.path.clear();
    return static_cast<int>(copied.size());
}

// A later start: each wanted file copied into a temporary folder, then
// renamed into place.
int FillIn(const fs::path& folder, const std::vector<fs::path>& shipped) {
    const fs::path res = folder / "res";
    std::vector<fs::path> copied;
    fs::path staging;
    std::error_code ec;
    RemoveStaleStaging(folder / ".res");
    // Nothing is made unless something is wanted.
    for (const fs::path& tree : shipped) {
        fs::recursive_directory_iterator it(tree, fs::directory_options::skip_permission_denied, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && Wanted(res / it->path().lexically_relative(tree), it->path())) {
                staging = MakeStaging(folder / ".res");
                break;
            }
        if (!staging.empty())
            break;
    }
    if (staging.empty())
        return 0;
    StagingGuard guard{staging};
    copied = CopyGuarded(guard, staging, shipped, [&](const fs::path& relative, const fs::path& from) {
        return Wanted(res / relative, from);
    });
    if (copied.empty())
        return 0;
    for (const fs::path& relative : copied) {
        const fs::path to = res / relative;
        fs::create_directories(to.parent_path(), ec);
        if (ec)
            Fail("cannot create " + to.parent_path().string(), ec);
        if (::rename((staging / relative).c_str(), to.c_str()) != 0)
            Fail("cannot rename into " + to.string(), std::error_code(errno, std::generic_category()));
    }
    return static_cast<int>(copied.size());
}

} // namespace

std::optional<int> SeedProgramFolder(const fs::path& folder, const std::vector<fs::path>& shipped,
                                     std::string* error) {
    try {
        std::error_code ec;
        if (!fs::is_directory(folder / "res", ec))
            return SeedWhole(folder, shipped);
        return FillIn(folder, shipped);
    } catch (const SeedFailure& failure) {
        if (error)
            *error = failure.what;
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
    }
    return std::nullopt;
}

std::optional<int> SeedProgramFolder(const fs::path& folder, const fs::path& shipped, std::string* error) {
    return SeedProgramFolder(folder, std::vector<fs::path>{shipped}, error);
}

void SetSeedingStopForTests(std::function<bool(const fs::path& copied)> stop) {
    SeedingStop() = std::move(stop);
}

} // namespace win
