#include "platform/hid/sim/SimInputSocket.h"

#include "platform/win/RequestLines.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

namespace hid::sim {

namespace {

// The longest input report a request may carry.
constexpr std::size_t kMaxReport = 64;
// A client that sends nothing for this long is dropped.
constexpr int kIdleMs = 10000;

bool ParseHex(const std::string& text, unsigned long max, unsigned long* value) {
    if (text.empty() || text.size() > 4)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0' || v > max)
        return false;
    *value = v;
    return true;
}

// The device with that serial (0 when none).
DeviceId DeviceOf(const Bus& bus, const std::string& serial) {
    for (const DeviceId id : bus.Devices())
        if (bus.Description(id).serial == serial)
            return id;
    return 0;
}

std::string InjectAnswer(Bus& bus, std::istringstream& words) {
    std::string serial, page;
    words >> serial >> page;
    const DeviceId id = DeviceOf(bus, serial);
    if (id == 0)
        return "error no device with the serial \"" + serial + "\"";
    unsigned long usagePage = 0;
    if (!ParseHex(page, 0xFFFF, &usagePage))
        return "error the usage page is not a hex number of 16 bits: \"" + page + "\"";
    std::vector<std::uint8_t> report;
    for (std::string word; words >> word;) {
        unsigned long byte = 0;
        if (!ParseHex(word, 0xFF, &byte))
            return "error not a hex byte: \"" + word + "\"";
        if (report.size() == kMaxReport)
            return "error a report has at most " + std::to_string(kMaxReport) + " bytes";
        report.push_back(static_cast<std::uint8_t>(byte));
    }
    if (report.empty())
        return "error no report bytes";
    return "ok " +
           std::to_string(bus.InjectInput(id, std::move(report), static_cast<std::uint16_t>(usagePage)));
}

std::string ReportsAnswer(const Bus& bus, std::istringstream& words) {
    std::string serial, rest;
    words >> serial;
    const DeviceId id = DeviceOf(bus, serial);
    if (id == 0)
        return "error no device with the serial \"" + serial + "\"";
    if (words >> rest)
        return "error \"reports\" takes the serial only";
    std::string answer;
    for (const ReportRecord& record : bus.SetReports(id))
        if (record.accepted)
            answer += ToHex(record.bytes) + "\n";
    return answer; // the empty line that ends it follows
}

} // namespace

std::unique_ptr<InputSocket> InputSocket::Listen(std::shared_ptr<Bus> bus, const std::filesystem::path& path,
                                                 std::string* error) {
    if (!path.is_absolute()) {
        if (error)
            *error = "the socket path must be absolute: \"" + path.string() + "\"";
        return nullptr;
    }
    win::LocalSocketIdentity made;
    const int fd = win::ListenLocalSocket(path, &made, error);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<InputSocket>(new InputSocket(std::move(bus), fd, path, made));
}

std::unique_ptr<InputSocket> InputSocket::FromEnvironment(std::shared_ptr<Bus> bus) {
    const char* path = std::getenv("HID_SIM_INPUT");
    if (!path || !*path)
        return nullptr;
    std::string error;
    auto socket = Listen(std::move(bus), path, &error);
    if (!socket)
        std::fprintf(stderr, "HID_SIM_INPUT refused: %s\n", error.c_str());
    return socket;
}

InputSocket::InputSocket(std::shared_ptr<Bus> bus, int fd, std::filesystem::path path,
                         win::LocalSocketIdentity made)
    : m_bus(std::move(bus)), m_fd(fd), m_path(std::move(path)), m_made(made) {
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
        m_stop[0] = m_stop[1] = -1;
    m_thread = std::thread([this] { Serve(); });
}

InputSocket::~InputSocket() {
    if (m_stop[1] >= 0) {
        const char end = 1;
        while (::write(m_stop[1], &end, 1) < 0 && errno == EINTR) {
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_stop[0], m_stop[1], m_fd})
        if (fd >= 0)
            ::close(fd);
    win::RemoveLocalSocket(m_path, m_made);
}

void InputSocket::Serve() {
    if (m_stop[0] < 0)
        return;
    for (;;) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            continue;
        ServeClient(client);
        ::close(client);
    }
}

void InputSocket::ServeClient(int client) {
    win::RequestLines lines(kMaxRequest);
    char buffer[256];
    for (;;) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {client, POLLIN, 0}};
        const int ready = ::poll(fds, 2, kIdleMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || fds[0].revents)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return; // the client is done
        const bool goesOn = lines.Take(std::string_view(buffer, static_cast<std::size_t>(n)),
                                       [&](const std::string& request) {
                                           return win::SendAllText(client, Answer(*m_bus, request) + "\n");
                                       });
        if (!goesOn)
            return;
    }
}

std::string InputSocket::Answer(Bus& bus, const std::string& request) {
    std::istringstream words(request);
    std::string command;
    words >> command;
    if (command == "input")
        return InjectAnswer(bus, words);
    if (command == "reports")
        return ReportsAnswer(bus, words);
    return "error unknown request \"" + command + "\" (input, reports)";
}

} // namespace hid::sim
