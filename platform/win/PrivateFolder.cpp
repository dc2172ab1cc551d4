/*
 * Opens a folder without following a symlink and checks the opened descriptor itself, so the
 * checks and later *at() calls refer to the same folder even if the path is swapped. A
 * PrivateFolder owns that descriptor and closes it when destroyed. A move hands it over.
 */
#include "platform/win/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace win {

namespace {

std::string Octal(mode_t mode) {
    char text[8];
    // The mask keeps the permission and special bits. Example: a mode of 040755 prints as "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

std::optional<PrivateFolder> PrivateFolder::Open(const std::filesystem::path& path, bool repair,
                                                 std::string* why) {
    std::string reason;
    // O_NOFOLLOW makes a symlink as the last part fail with ELOOP, and O_DIRECTORY makes a
    // non-folder fail with ENOTDIR.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = path.string() + (errno == ELOOP || errno == ENOTDIR ? " is not a folder (or is a symlink)"
                                                                      : std::string(": ") + std::strerror(errno));
    } else {
        // The folder is made before the checks, so each refusal closes the descriptor when folder
        // goes out of scope.
        PrivateFolder folder(path, fd);
        struct stat st {};
        // The masked mode must be exactly 0700, so special bits such as the sticky bit also count
        // as another mode. When repair's fchmod fails, the reason shows the old mode.
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
            reason = path.string() + " is not a folder";
        else if (st.st_uid != ::getuid())
            reason = path.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        else if ((st.st_mode & 07777) != 0700 && (!repair || ::fchmod(fd, 0700) != 0))
            reason = path.string() + " has mode " + Octal(st.st_mode) + ", not 0700";
        else
            return folder;
    }
    if (why)
        *why = reason;
    return std::nullopt;
}

PrivateFolder::~PrivateFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    // Swapping leaves this object's old descriptor in other, which closes it when it is destroyed.
    std::swap(m_path, other.m_path);
    std::swap(m_fd, other.m_fd);
    return *this;
}

} // namespace win
