// A Unix stream socket of this user's own on which a program listens for
// the clients of its tests (the window-tree inspector, the virtual devices'
// input). The socket is made with mode 0600 before anyone can connect, in
// a folder of this user with mode 0700 (PrivateFolder.h), as the
// single-instance socket is.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace win {

// The socket one listener made: only that one is removed again.
struct LocalSocketIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Listens at `path`. A socket of this user left at the path by a program
// that ended is replaced; anything else there (a file, a folder, a socket
// that still answers, another user's socket), an empty path or one too long
// for a socket, and a path whose folder is not private (another user's, a
// symlink, a mode other than 0700) is refused. Returns the listening descriptor (non-blocking,
// closed on exec), or -1 with the reason in *error.
int ListenLocalSocket(const std::filesystem::path& path, LocalSocketIdentity* made, std::string* error);

// Removes the socket at `path` when it is still the one `made` names.
void RemoveLocalSocket(const std::filesystem::path& path, const LocalSocketIdentity& made);

// Sends the whole text (false when the peer is gone).
bool SendAllText(int fd, const std::string& text);

} // namespace win
