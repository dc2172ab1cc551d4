// One running instance per user and program: a lock file held with flock
// for the life of the first instance, and a Unix socket beside it on which
// the running instance accepts one request, "activate". Both live in the
// user's runtime folder, $XDG_RUNTIME_DIR, when that is a real folder of
// this user with mode 0700; otherwise in a private folder of the user's
// own, <temporary folder>/<name>-<uid>, made with mode 0700 and checked
// after opening (this user's, mode 0700, no symlink). A folder that another
// user made or could write is never used. Only processes of the same user
// may ask, and only a listener of the same user is asked (the peers'
// credentials are checked). The lock dies with the process, so a killed run
// never blocks the next start; a clean end also removes both files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/FdWatcher.h"

namespace win {

class SingleInstance {
public:
    // Becomes the running instance of `name`: null when another instance
    // holds the lock, or with *error saying why when no private folder or
    // lock can be had. *notice (when given) says when $XDG_RUNTIME_DIR was
    // passed over and which folder is used instead. onActivate runs on the
    // listener thread for every "activate" request.
    static std::unique_ptr<SingleInstance> Acquire(const std::string& name, std::function<void()> onActivate,
                                                   std::string* error = nullptr, std::string* notice = nullptr);
    // Asks the running instance of `name` to come forward; true when it
    // took the request.
    static bool SendActivate(const std::string& name);
    // The folder that holds the lock and the socket (made when it is the
    // private one and missing); nullopt with *error when there is none the
    // user alone can write. *notice as for Acquire.
    static std::optional<std::filesystem::path> RuntimeFolder(const std::string& name,
                                                              std::string* notice = nullptr,
                                                              std::string* error = nullptr);

    // What a client sent, up to its line end or until it stopped writing,
    // when it is the one request the running instance takes: "activate".
    static bool IsActivateRequest(std::string_view received);

    ~SingleInstance(); // stops listening, removes the socket and the lock file
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    const std::filesystem::path& LockPath() const { return m_lockPath; }
    const std::filesystem::path& SocketPath() const { return m_socketPath; }

private:
    SingleInstance() = default;
    // Answers one client of the socket.
    void Serve(int client);

    std::filesystem::path m_lockPath;
    std::filesystem::path m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    std::function<void()> m_onActivate;
    std::unique_ptr<FdWatcher> m_listener;
};

} // namespace win
