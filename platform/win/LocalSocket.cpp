#include "platform/win/LocalSocket.h"

#include "platform/win/PrivateFolder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win {

namespace {

bool Refuse(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

sockaddr_un Address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

// Clears the way for a new socket at `path`: nothing there, or a socket of
// this user that no program answers on any more (removed).
bool PathIsFree(const std::filesystem::path& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || Refuse(error, path.string() + ": " + std::strerror(errno));
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return Refuse(error, path.string() + " exists and is not a socket of this user");
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return Refuse(error, std::string("socket: ") + std::strerror(errno));
    const sockaddr_un address = Address(path);
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const int reason = errno;
    ::close(probe);
    if (answered)
        return Refuse(error, path.string() + " is in use by a running program");
    if (reason != ECONNREFUSED)
        return Refuse(error, path.string() + ": " + std::strerror(reason));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Refuse(error, path.string() + ": " + std::strerror(errno));
    return true;
}

} // namespace

int ListenLocalSocket(const std::filesystem::path& path, LocalSocketIdentity* made, std::string* error) {
    if (path.empty() || path.native().size() >= sizeof(sockaddr_un::sun_path)) {
        Refuse(error, "socket path is empty or too long: " + path.string());
        return -1;
    }
    // A relative path would name another place should the working
    // directory change before the socket is removed.
    if (path.is_relative()) {
        Refuse(error, "socket path is not absolute: " + path.string());
        return -1;
    }
    // Only a folder of this user's alone: in a folder others can write, the
    // socket could be swapped for theirs, or be taken for ours.
    std::string why;
    if (!PrivateFolder::Open(path.parent_path(), false, &why)) {
        Refuse(error, "the socket's folder is not private: " + why);
        return -1;
    }
    if (!PathIsFree(path, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Refuse(error, std::string("socket: ") + std::strerror(errno));
        return -1;
    }
    const sockaddr_un address = Address(path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        Refuse(error, path.string() + ": " + std::strerror(errno));
        ::close(fd);
        return -1;
    }
    // Nobody can connect before listen(): the mode is set in between.
    struct stat st {};
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path.c_str(), &st) != 0 ||
        ::listen(fd, 8) != 0) {
        Refuse(error, path.string() + ": " + std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    if (made)
        *made = LocalSocketIdentity{st.st_dev, st.st_ino};
    return fd;
}

void RemoveLocalSocket(const std::filesystem::path& path, const LocalSocketIdentity& made) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && st.st_dev == made.device && st.st_ino == made.inode)
        ::unlink(path.c_str());
}

bool SendAllText(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace win
