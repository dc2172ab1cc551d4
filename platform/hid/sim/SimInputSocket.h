// The virtual devices played from outside the program, for the journeys
// that press a device's buttons: with HID_SIM_INPUT naming an absolute
// path, the process's sim transport listens there on a Unix stream socket
// of this user (mode 0600, in a folder of this user with mode 0700, as the
// program's other sockets). A client sends lines and gets one answer each:
//
//   input <serial> <usage page> <byte> ...   (hex: "input DEMO-VX4 FF00 06 F4 00")
//       queues the input report on that collection of the device with that
//       serial; "ok <n>" with the number of open handles that got it, or
//       "error <why>"
//   reports <serial>
//       the feature reports the device has taken so far, one line each
//       ("07 15 00 14 00 00 00 00"), then an empty line; or "error <why>"
//
// Clients are served side by side: one that stays silent (or reads its
// answer slowly) keeps no other waiting; one silent for the idle limit is
// dropped. Without the variable nothing listens. A relative path, a path
// where something else is, or a folder others can reach is refused with a
// line on stderr. The socket is removed when the socket object ends, and
// the one of HID_SIM_INPUT when the process ends (the transport that holds
// it is never destroyed).
#pragma once

#include "platform/hid/sim/SimBus.h"
#include "platform/win/LocalSocket.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hid::sim {

class InputSocket {
public:
    static constexpr std::chrono::milliseconds kDefaultIdleLimit{10000};

    // Listens at `path` (absolute) for the devices of `bus`; null with the
    // reason in *error when the path is refused. A client that sends
    // nothing for `idleLimit` is dropped.
    static std::unique_ptr<InputSocket> Listen(std::shared_ptr<Bus> bus, const std::filesystem::path& path,
                                               std::string* error,
                                               std::chrono::milliseconds idleLimit = kDefaultIdleLimit);
    // Listens where HID_SIM_INPUT says, until the process ends; null without
    // the variable.
    static std::unique_ptr<InputSocket> FromEnvironment(std::shared_ptr<Bus> bus);
    // Stops serving and removes the socket.
    ~InputSocket();
    InputSocket(const InputSocket&) = delete;
    InputSocket& operator=(const InputSocket&) = delete;

    // Stops serving (the clients are let go) and removes the socket; once.
    void Close();

    // A request is one short line; a client whose line grows longer is not
    // one of ours and is dropped.
    static constexpr std::size_t kMaxRequest = 512;
    // The answer to one request line (without its line end).
    static std::string Answer(Bus& bus, const std::string& request);

private:
    InputSocket(std::shared_ptr<Bus> bus, int fd, std::filesystem::path path, win::LocalSocketIdentity made,
                std::chrono::milliseconds idleLimit);
    void Serve();

    std::shared_ptr<Bus> m_bus;
    int m_fd = -1;
    int m_stop[2] = {-1, -1}; // a pipe: written once to end the thread
    std::filesystem::path m_path;
    win::LocalSocketIdentity m_made;
    std::chrono::milliseconds m_idleLimit;
    std::mutex m_closeMutex;
    bool m_closed = false;
    std::thread m_thread;
};

} // namespace hid::sim
