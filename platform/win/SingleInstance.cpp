/*
 * Keeps one instance per user and name. Acquire picks a private folder, takes a flock on a lock
 * file there, then replaces any old socket with a listening Unix socket; Serve answers each
 * accepted client. SendActivate is the client side: it connects, sends "activate" and a newline,
 * and waits for "ok". Both ends check the peer's uid through SO_PEERCRED, and the destructor
 * undoes Acquire in reverse order.
 */
#include "platform/win/SingleInstance.h"

#include "platform/win/LocalSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "platform/win/PrivateFolder.h"

namespace fs = std::filesystem;

namespace win {

namespace {

constexpr char kRequest[] = "activate";
constexpr char kAnswer[] = "ok";

// Fails when the path and its terminating NUL do not fit in sun_path, so a path of exactly sizeof
// sun_path characters is rejected rather than left unterminated.
bool FillAddress(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Reads up to `size` bytes or until the peer stops writing (a short wait).
std::string ReadShort(int fd, std::size_t size) {
    std::string text;
    char buffer[64];
    while (text.size() < size) {
        pollfd p{fd, POLLIN, 0};
        // Each pass waits at most one second for data; a timeout, end of stream, read error or
        // newline ends the loop.
        if (poll(&p, 1, 1000) <= 0)
            break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos)
            break;
    }
    return text;
}

// Compares the uid the kernel recorded for the socket's other end with ours; a failed getsockopt
// counts as a different user.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The runtime folder when it is private, else the user's own private folder.
std::optional<PrivateFolder> OpenRuntimeFolder(const std::string& name, std::string* notice,
                                               std::string* error) {
    // XDG_RUNTIME_DIR is tried only when it is set, non-empty and absolute; the reason a candidate
    // was passed over is kept for the notice or the error.
    std::string passedOver;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && fs::path(runtime).is_absolute()) {
        std::string why;
        if (auto folder = PrivateFolder::Open(runtime, false, &why))
            return folder;
        passedOver = "XDG_RUNTIME_DIR is not a private folder (" + why + ")";
    } else {
        passedOver = "XDG_RUNTIME_DIR is not set";
    }
    std::error_code ec;
    const fs::path own = fs::temp_directory_path(ec) / (name + "-" + std::to_string(getuid()));
    // An existing entry is accepted here because PrivateFolder::Open checks it afterwards; only a
    // failure other than EEXIST stops early.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = "cannot create " + own.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string why;
    auto folder = PrivateFolder::Open(own, true, &why);
    if (!folder) {
        if (error)
            *error = passedOver + "; the private folder cannot be used: " + why;
        return std::nullopt;
    }
    if (notice)
        *notice = passedOver + "; using the private folder " + own.string();
    return folder;
}

} // namespace

std::optional<fs::path> SingleInstance::RuntimeFolder(const std::string& name, std::string* notice,
                                                      std::string* error) {
    auto folder = OpenRuntimeFolder(name, notice, error);
    if (!folder)
        return std::nullopt;
    return folder->Path();
}

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& name,
                                                        std::function<void()> onActivate, std::string* error,
                                                        std::string* notice) {
    // Stores the reason only when the caller asked for one.
    const auto fail = [&](const std::string& what) -> std::unique_ptr<SingleInstance> {
        if (error)
            *error = what;
        return nullptr;
    };
    std::string why;
    const auto folder = OpenRuntimeFolder(name, notice, &why);
    if (!folder)
        return fail(why);
    std::unique_ptr<SingleInstance> me(new SingleInstance);
    const std::string lockName = name + ".lock";
    const std::string socketName = name + ".sock";
    me->m_lockPath = folder->Path() / lockName;
    me->m_socketPath = folder->Path() / socketName;
    me->m_onActivate = std::move(onActivate);

    // The folder is this user's alone now: anything at the lock's name
    // that is not a file of this user (a symlink, another user's file left
    // from when the folder was open to others) is removed and made anew.
    Descriptor lock;
    // At most two opens: when the first finds something not ours, it is unlinked and the second
    // creates a fresh file; a second failure gives up.
    for (int attempt = 0; attempt < 2 && lock.get() < 0; ++attempt) {
        // O_NOFOLLOW makes a symlink at the name fail the open instead of being followed; the
        // fstat checks then reject anything that is not a regular file of this uid.
        Descriptor opened(openat(folder->Descriptor(), lockName.c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
        struct stat st {};
        const bool ours = opened.get() >= 0 && fstat(opened.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                          st.st_uid == getuid();
        if (ours)
            lock = std::move(opened);
        else if (attempt == 0)
            unlinkat(folder->Descriptor(), lockName.c_str(), 0);
    }
    if (lock.get() < 0)
        return fail("cannot open " + me->m_lockPath.string() + " as a file of this user");
    // Any failure of this non-blocking exclusive lock is taken as another instance and signalled
    // by null with an empty *error, to tell it from a real failure.
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (error)
            error->clear();
        return nullptr; // another instance runs
    }
    me->m_lockFd = lock.release();
    // A socket file left by a killed run is stale: the lock is ours now.
    unlinkat(folder->Descriptor(), socketName.c_str(), 0);
    sockaddr_un address;
    if (!FillAddress(me->m_socketPath, address))
        return fail("socket path too long: " + me->m_socketPath.string());
    me->m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (me->m_listenFd < 0 ||
        bind(me->m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(me->m_listenFd, 4) != 0)
        return fail("cannot listen on " + me->m_socketPath.string() + ": " + std::strerror(errno));
    chmod(me->m_socketPath.c_str(), 0600);
    // Each readiness of the listening socket accepts one client, serves it on the watcher's thread
    // and closes it; raw stays usable because the destructor resets the watcher before anything
    // else.
    me->m_listener = std::make_unique<FdWatcher>(me->m_listenFd, [raw = me.get()] {
        const int client = accept4(raw->m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            raw->Serve(client);
            close(client);
        }
        return true;
    });
    return me;
}

SingleInstance::~SingleInstance() {
    // The watcher, whose callback uses this object's descriptors, is reset before they are closed.
    m_listener.reset();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0) {
        // The lock file is unlinked while the flock is still held; closing the descriptor
        // afterwards releases the lock.
        unlink(m_lockPath.c_str());
        close(m_lockFd);
    }
}

bool SingleInstance::IsActivateRequest(std::string_view received) {
    // Exactly one trailing newline is dropped, so "activate\n" and "activate" match but
    // "activate\n\n" does not.
    if (!received.empty() && received.back() == '\n')
        received.remove_suffix(1);
    return received == kRequest;
}

void SingleInstance::Serve(int client) {
    // The limit is sizeof kRequest + 1 = 10, room for the eight letters and a newline; a foreign
    // uid or any other text gets no answer.
    if (!SameUser(client) || !IsActivateRequest(ReadShort(client, sizeof kRequest + 1)))
        return;
    if (m_onActivate)
        m_onActivate();
    // A client gone before the answer (a second start that was killed) is
    // no fault of this instance's: the answer to it raises no SIGPIPE.
    (void)SendAllText(client, kAnswer);
}

bool SingleInstance::SendActivate(const std::string& name) {
    // RuntimeFolder may create the private fallback folder just as Acquire would, so both sides
    // reach the same socket path.
    const auto folder = RuntimeFolder(name);
    sockaddr_un address;
    if (!folder || !FillAddress(*folder / (name + ".sock"), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    // Only a listener of this user is asked.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SameUser(fd)) {
        if (SendAllText(fd, std::string(kRequest) + "\n"))
            ok = ReadShort(fd, sizeof kAnswer - 1) == kAnswer;
    }
    close(fd);
    return ok;
}

} // namespace win
