#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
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

private:
    int fd_;
};

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kSuffixLength = 8;

// Whether the descriptor and the path name the same file.
bool SameFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Creates a new file with a random name beside the target,
// ".<name>.tmp-<8 of [0-9a-z]>", and holds a lock on it for as long as it
// is open: a start that finds such a file unlocked knows that the write
// that made it has ended without renaming it (RemoveInterruptedWrites). It
// gets the usual mode of a new file (0666 less the umask).
int CreateTemporary(const std::filesystem::path& dir, const std::filesystem::path& name, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kSuffixLength] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            std::random_device device;
            for (auto& b : random)
                b = static_cast<unsigned char>(device());
        }
        std::string suffix;
        for (unsigned char b : random)
            suffix += kDigits[b % 36];
        path = (dir / ("." + name.string() + std::string(kTemporaryMark) + suffix)).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fd;
        int locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR)
            locked = ::flock(fd, LOCK_EX);
        if (locked != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = err;
            return -1;
        }
        if (SameFile(fd, path))
            return fd;
        // A start's clean-up that came between the open and the lock has
        // removed the new file: another name, then.
        ::close(fd);
    }
    return -1;
}

// For tests: ATOMIC_WRITE_STALL names a file (by its name alone); a write
// of a file of that name stops for good once its first bytes are in its
// temporary file, as a write would that the program's end cuts short.
void StallIfAsked(const std::filesystem::path& target) {
    static const std::string stalled = [] {
        const char* name = std::getenv("ATOMIC_WRITE_STALL");
        return std::string(name ? name : "");
    }();
    if (stalled.empty() || target.filename() != stalled)
        return;
    for (;;)
        ::pause();
}

timespec ToTimespec(std::chrono::system_clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        --ts.tv_sec;
    }
    return ts;
}

// Whether `file` is a regular file of `size` bytes that are the bytes
// `source` makes; read block by block, up to the first difference.
bool FileHolds(const std::filesystem::path& file, std::size_t size, const ByteSource& source) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != size)
        return false;
    // Non-blocking open, so that a FIFO put in the file's place cannot hang us.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    std::size_t have = 0, at = 0, compared = 0;
    // The next bytes of the file into the buffer; false at its end or on an error.
    const auto refill = [&] {
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            have = static_cast<std::size_t>(n);
            at = 0;
            return true;
        }
    };
    const bool same = source([&](std::string_view piece) {
        while (!piece.empty()) {
            if (at == have && !refill())
                return false;
            const std::size_t n = std::min(piece.size(), have - at);
            if (std::memcmp(piece.data(), buffer + at, n) != 0)
                return false;
            at += n;
            compared += n;
            piece.remove_prefix(n);
        }
        return true;
    });
    // Nothing may follow in the file.
    return same && compared == size && at == have && !refill();
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
    if (target_.filename().empty()) {
        fail("no file name in " + target_.string(), EINVAL);
        return;
    }
    const std::filesystem::path dir =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    fd_ = CreateTemporary(dir, target_.filename(), temp_);
    if (fd_ < 0) {
        temp_.clear();
        fail("cannot create a temporary file beside " + target_.string(), errno);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

bool AtomicFileWriter::fail(const std::string& what, int err) {
    if (error_.empty())
        error_ = what + ": " + std::strerror(err);
    return false;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (!ok())
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("cannot write " + temp_, errno);
        if (n == 0)
            return fail("cannot write " + temp_, EIO);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        StallIfAsked(target_);
    }
    return true;
}

void AtomicFileWriter::SetTimes(std::chrono::system_clock::time_point accessed,
                                std::chrono::system_clock::time_point modified) {
    times_.emplace(accessed, modified);
}

bool AtomicFileWriter::Commit() {
    if (!ok())
        return false;
    // A replaced file keeps its permissions unless others were asked for.
    struct stat old {};
    if (permissions_) {
        if (::fchmod(fd_, static_cast<mode_t>(*permissions_) & 07777) != 0)
            return fail("cannot set the mode of " + temp_, errno);
    } else if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
               ::fchmod(fd_, old.st_mode & 07777) != 0) {
        return fail("cannot set the mode of " + temp_, errno);
    }
    if (times_) {
        const timespec times[2] = {ToTimespec(times_->first), ToTimespec(times_->second)};
        if (::futimens(fd_, times) != 0)
            return fail("cannot set the times of " + temp_, errno);
    }
    const bool flushed = durability_ == Durability::Flushed;
    if (flushed && ::fsync(fd_) != 0)
        return fail("cannot flush " + temp_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail("cannot close " + temp_, errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace " + target_.string(), errno);
    temp_.clear();
    if (!flushed)
        return true;
    // Make the rename itself durable.
    const std::filesystem::path dir =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0)
        ::fsync(dirFd.get());
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                     Durability durability) {
    AtomicFileWriter writer(file, durability);
    writer.Write(bytes);
    if (writer.Commit())
        return true;
    if (error)
        *error = writer.error();
    return false;
}

bool WriteFileAtomicIfChanged(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    return WriteFileAtomicIfChanged(
        file, bytes.size(), [bytes](const ByteSink& sink) { return sink(bytes); }, error);
}

bool WriteFileAtomicIfChanged(const std::filesystem::path& file, std::size_t size, const ByteSource& source,
                              std::string* error) {
    if (FileHolds(file, size, source))
        return true;
    AtomicFileWriter writer(file);
    // Small pieces are gathered into blocks of this size before they are
    // written; larger ones are written as they come.
    constexpr std::size_t kBlock = 64 * 1024;
    std::string block;
    const bool made = source([&](std::string_view piece) {
        if (block.size() + piece.size() > kBlock) {
            writer.Write(block);
            block.clear();
        }
        if (piece.size() >= kBlock)
            return writer.Write(piece);
        if (block.capacity() < kBlock)
            block.reserve(kBlock);
        block.append(piece);
        return writer.ok();
    });
    writer.Write(block);
    if (made && writer.Commit())
        return true;
    if (error)
        *error = writer.ok() ? file.string() + ": the text to write could not be made" : writer.error();
    return false;
}

bool IsTemporaryName(std::string_view name) {
    if (name.size() < 1 + 1 + kTemporaryMark.size() + kSuffixLength || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    if (suffix.find_first_not_of(std::string_view(kDigits, sizeof kDigits - 1)) != std::string_view::npos)
        return false;
    return name.substr(name.size() - kSuffixLength - kTemporaryMark.size(), kTemporaryMark.size()) ==
           kTemporaryMark;
}

std::vector<std::filesystem::path> RemoveInterruptedWrites(const std::filesystem::path& folder,
                                                           bool recursive, const std::string& target) {
    namespace fs = std::filesystem;
    std::vector<fs::path> removed;
    std::error_code ec;
    const auto consider = [&](const fs::directory_entry& entry) {
        const std::string name = entry.path().filename().string();
        if (!IsTemporaryName(name))
            return;
        if (!target.empty() &&
            name != "." + target + std::string(kTemporaryMark) + name.substr(name.size() - kSuffixLength))
            return;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError))
            return;
        const std::string path = entry.path().string();
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Locked: a write of a running program (this one or another) holds it.
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !SameFile(fd.get(), path))
            return;
        if (::unlink(path.c_str()) == 0)
            removed.push_back(entry.path());
    };
    if (recursive) {
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            consider(*it);
    } else {
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            consider(*it);
    }
    return removed;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string* error) {
    const auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = file.string() + ": " + why;
        return std::nullopt;
    };
    // Non-blocking open, so that a FIFO in the file's place cannot hang us.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return refuse(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return refuse(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return refuse("not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return refuse("larger than " + std::to_string(maxBytes) + " bytes");
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse(std::strerror(errno));
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return refuse("larger than " + std::to_string(maxBytes) + " bytes");
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace win
