// One running instance per user and program: a lock file in the runtime
// folder ($XDG_RUNTIME_DIR, else /tmp/<name>-<uid>) held with flock for the
// life of the first instance, and a Unix socket beside it on which the
// running instance accepts one request, "activate". Only processes of the
// same user may ask (the peer's credentials are checked). The lock dies
// with the process, so a killed run never blocks the next start; a clean
// end also removes both files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/FdWatcher.h"

namespace win {

class SingleInstance {
public:
    // Becomes the running instance of `name`: null when another instance
    // holds the lock (or the runtime folder cannot be used: *error says why).
    // onActivate runs on the listener thread for every "activate" request.
    static std::unique_ptr<SingleInstance> Acquire(const std::string& name, std::function<void()> onActivate,
                                                   std::string* error = nullptr);
    // Asks the running instance of `name` to come forward; true when it
    // took the request.
    static bool SendActivate(const std::string& name);
    // The folder that holds the lock and the socket.
    static std::filesystem::path RuntimeFolder(const std::string& name);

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
