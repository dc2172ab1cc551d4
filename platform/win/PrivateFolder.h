// A folder that this user alone can reach, for the files through which a
// program is reached by others of the same user (the single-instance lock
// and socket, the sockets that tests drive a program through). The folder
// is opened without following a symlink and checked on what was opened: a
// folder, this user's, mode 0700. A folder that another user made or that
// others could write is never used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win {

class PrivateFolder {
public:
    // The folder at `path` when it passes the checks; nothing, with *why
    // saying what is wrong, otherwise. With `repair`, a folder of this user
    // with another mode is given 0700 instead of being refused.
    static std::optional<PrivateFolder> Open(const std::filesystem::path& path, bool repair, std::string* why);

    ~PrivateFolder();
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The open folder, for the *at() calls that stay inside it.
    int Descriptor() const { return m_fd; }

private:
    PrivateFolder(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace win
