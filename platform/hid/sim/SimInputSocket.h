// The virtual devices played from outside the program, for the journeys
// that press a device's buttons: with HID_SIM_INPUT naming an absolute
// path, the process's sim transport listens there on a Unix stream socket
// of this user (mode 0600). A client sends lines and gets one answer each:
//
//   input <serial> <usage page> <byte> ...   (hex: "input DEMO-VX4 FF00 06 F4 00")
//       queues the input report on that collection of the device with that
//       serial; "ok <n>" with the number of open handles that got it, or
//       "error <why>"
//   reports <serial>
//       the feature reports the device has taken so far, one line each
//       ("07 15 00 14 00 00 00 00"), then an empty line; or "error <why>"
//
// Without the variable nothing listens. A relative path, or a path where
// something else is, is refused with a line on stderr.
#pragma once

#include "platform/hid/sim/SimBus.h"
#include "platform/win/LocalSocket.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace hid::sim {

class InputSocket {
public:
    // Listens at `path` (absolute) for the devices of `bus`; null with the
    // reason in *error when the path is refused.
    static std::unique_ptr<InputSocket> Listen(std::shared_ptr<Bus> bus, const std::filesystem::path& path,
                                               std::string* error);
    // Listens where HID_SIM_INPUT says; null without the variable.
    static std::unique_ptr<InputSocket> FromEnvironment(std::shared_ptr<Bus> bus);
    // Stops serving and removes the socket.
    ~InputSocket();
    InputSocket(const InputSocket&) = delete;
    InputSocket& operator=(const InputSocket&) = delete;

    // A request is one short line; a client whose line grows longer is not
    // one of ours and is dropped.
    static constexpr std::size_t kMaxRequest = 512;
    // The answer to one request line (without its line end).
    static std::string Answer(Bus& bus, const std::string& request);

private:
    InputSocket(std::shared_ptr<Bus> bus, int fd, std::filesystem::path path, win::LocalSocketIdentity made);
    void Serve();
    void ServeClient(int client);

    std::shared_ptr<Bus> m_bus;
    int m_fd = -1;
    int m_stop[2] = {-1, -1}; // a pipe: written once to end the thread
    std::filesystem::path m_path;
    win::LocalSocketIdentity m_made;
    std::thread m_thread;
};

} // namespace hid::sim
