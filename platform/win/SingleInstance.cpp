#include "platform/win/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace win {

namespace {

constexpr char kRequest[] = "activate";
constexpr char kAnswer[] = "ok";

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

bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

} // namespace

fs::path SingleInstance::RuntimeFolder(const std::string& name) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && fs::path(runtime).is_absolute())
        return fs::path(runtime);
    return fs::temp_directory_path() / (name + "-" + std::to_string(getuid()));
}

std::unique_ptr<SingleInstance>
SingleInstance::Acquire(const std::string& name, std::function<void()> onActivate, std::string* error) {
    const auto fail = [&](const std::string& what) -> std::unique_ptr<SingleInstance> {
        if (error)
            *error = what;
        return nullptr;
    };
    const fs::path folder = RuntimeFolder(name);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("cannot create " + folder.string() + ": " + std::strerror(errno));
    }
    std::unique_ptr<SingleInstance> me(new SingleInstance);
    me->m_lockPath = folder / (name + ".lock");
    me->m_socketPath = folder / (name + ".sock");
    me->m_onActivate = std::move(onActivate);

    me->m_lockFd = open(me->m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (me->m_lockFd < 0)
        return fail("cannot open " + me->m_lockPath.string() + ": " + std::strerror(errno));
    if (flock(me->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(me->m_lockFd);
        me->m_lockFd = -1;
        if (error)
            error->clear();
        return nullptr; // another instance runs
    }
    // A socket file left by a killed run is stale: the lock is ours now.
    unlink(me->m_socketPath.c_str());
    sockaddr_un address;
    if (!FillAddress(me->m_socketPath, address))
        return fail("socket path too long: " + me->m_socketPath.string());
    me->m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (me->m_listenFd < 0 ||
        bind(me->m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(me->m_listenFd, 4) != 0)
        return fail("cannot listen on " + me->m_socketPath.string() + ": " + std::strerror(errno));
    chmod(me->m_socketPath.c_str(), 0600);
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
    m_listener.reset();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0) {
        unlink(m_lockPath.c_str());
        close(m_lockFd);
    }
}

void SingleInstance::Serve(int client) {
    if (!SameUser(client))
        return;
    std::string request = ReadShort(client, sizeof kRequest + 1);
    if (!request.empty() && request.back() == '\n')
        request.pop_back();
    if (request != kRequest)
        return;
    if (m_onActivate)
        m_onActivate();
    (void)!write(client, kAnswer, sizeof kAnswer - 1);
}

bool SingleInstance::SendActivate(const std::string& name) {
    sockaddr_un address;
    if (!FillAddress(RuntimeFolder(name) / (name + ".sock"), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = std::string(kRequest) + "\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size()))
            ok = ReadShort(fd, sizeof kAnswer - 1) == kAnswer;
    }
    close(fd);
    return ok;
}

} // namespace win
