#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool Fail(std::string* error, const std::string& what, int err) {
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

// Creates a new file with a random name beside the target. It gets the
// usual mode of a new file (0666 less the umask).
int CreateTemporary(const std::filesystem::path& dir, const std::filesystem::path& name, std::string& path) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            std::random_device device;
            for (auto& b : random)
                b = static_cast<unsigned char>(device());
        }
        std::string suffix;
        for (unsigned char b : random)
            suffix += kDigits[b % 36];
        path = (dir / ("." + name.string() + ".tmp-" + suffix)).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    if (file.filename().empty())
        return Fail(error, "no file name in " + file.string(), EINVAL);
    const std::filesystem::path dir =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string tempName;
    Fd fd(CreateTemporary(dir, file.filename(), tempName));
    if (fd.get() < 0)
        return Fail(error, "cannot create a temporary file beside " + file.string(), errno);

    bool ok = true;
    int err = 0;
    std::string what;
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        ok = false, err = errno, what = "cannot set the mode of " + tempName;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false, err = errno, what = "cannot write " + tempName;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && ::fsync(fd.get()) != 0)
        ok = false, err = errno, what = "cannot flush " + tempName;
    if (ok && ::close(fd.release()) != 0)
        ok = false, err = errno, what = "cannot close " + tempName;
    if (ok && ::rename(tempName.c_str(), file.c_str()) != 0)
        ok = false, err = errno, what = "cannot replace " + file.string();
    if (!ok) {
        ::unlink(tempName.c_str());
        return Fail(error, what, err);
    }
    // Make the rename itself durable.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0)
        ::fsync(dirFd.get());
    return true;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
    // Non-blocking open, so that a FIFO in the file's place cannot hang us.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace win
