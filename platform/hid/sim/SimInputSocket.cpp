/*
 * Serves one-line text requests on a local stream socket that inject input reports into a Bus or
 * list the set reports a device accepted. Listen makes the socket and starts a thread running
 * Serve, which polls a stop pipe, the listening socket and up to kMaxClients nonblocking clients.
 * ServeClient feeds each client's bytes to its RequestLines, answers every whole line through
 * Answer, and sends as much of the queued answers as the socket takes. Close writes the stop pipe,
 * joins the thread, closes the descriptors and removes the socket file; sockets made from the
 * environment are also kept in a process table that is closed at exit.
 */
#include "platform/hid/sim/SimInputSocket.h"

#include "platform/win/RequestLines.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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
// Clients served at once; more wait until one is done.
constexpr std::size_t kMaxClients = 16;

using Clock = std::chrono::steady_clock;

// The whole text must parse as hex in at most four characters and not exceed max: "FF" with max
// 0xFF gives 255, while "100" gives 256 and is refused.
bool ParseHex(const std::string& text, unsigned long max, unsigned long* value) {
    if (text.empty() || text.size() > 4)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // end stops at the first character that is not a hex digit, so "1G" is refused rather than
    // read as 1.
    if (*end != '\0' || v > max)
        return false;
    *value = v;
    return true;
}

// The device with that serial (0 when none).
DeviceId DeviceOf(const Bus& bus, const std::string& serial) {
    // A linear scan; the first device in the bus's order whose serial matches wins.
    for (const DeviceId id : bus.Devices())
        if (bus.Description(id).serial == serial)
            return id;
    return 0;
}

std::string InjectAnswer(Bus& bus, std::istringstream& words) {
    std::string serial, page;
    // A missing word leaves serial or page empty, which then fails the lookup or the hex check.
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
        // Checked before the push, so exactly kMaxReport bytes pass and one more is an error
        // rather than cut off.
        if (report.size() == kMaxReport)
            return "error a report has at most " + std::to_string(kMaxReport) + " bytes";
        report.push_back(static_cast<std::uint8_t>(byte));
    }
    if (report.empty())
        return "error no report bytes";
    // The count comes from InjectInput and is 0 when no handle on that collection is open; that is
    // still "ok".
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
    // Refused set reports are left out. Each line ends with a newline, and the newline ServeClient
    // adds after every answer forms the closing empty line; with no records the client gets only
    // that empty line.
    for (const ReportRecord& record : bus.SetReports(id))
        if (record.accepted)
            answer += ToHex(record.bytes) + "\n";
    return answer; // the empty line that ends it follows
}

// One client: what it sent that is no whole line yet, the answers it has
// not read yet, and when it counts as gone quiet.
struct Client {
    int fd = -1;
    win::RequestLines request{InputSocket::kMaxRequest};
    std::string answers;
    // Set when recv returns 0; from then on the socket is only written, until the answers are
    // gone.
    bool finished = false; // it sends nothing more (it may still read)
    // Moved forward on every chunk received and every send that takes bytes, so a client that only
    // reads slowly is not dropped.
    Clock::time_point idleAt;
};

bool WouldBlock() {
    // None of these is a failure: the client is tried again on the next poll round.
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

// Takes what the client sent and answers each whole line, then sends what
// the client's socket takes of the answers; never waits. False when the
// client is done with: it has closed and has its answers, its connection
// failed, or it sent a line longer than any request.
bool ServeClient(Bus& bus, Client& client, short revents, std::chrono::milliseconds idleLimit) {
    // POLLHUP and POLLERR also lead to recv, so a hang-up is seen as 0 bytes or an error instead
    // of being polled forever.
    if (!client.finished && (revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[256];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            client.finished = true;
        } else if (n < 0) {
            if (!WouldBlock())
                return false;
        } else {
            client.idleAt = Clock::now() + idleLimit;
            const bool goesOn = client.request.Take(std::string_view(buffer, static_cast<std::size_t>(n)),
                                                    [&](const std::string& line) {
                                                        client.answers += InputSocket::Answer(bus, line) + "\n";
                                                        return true;
                                                    });
            // Take returns false for a line longer than kMaxRequest; the client is then dropped
            // with its answers unsent.
            if (!goesOn)
                return false;
        }
    }
    if (!client.answers.empty()) {
        const ssize_t n =
            ::send(client.fd, client.answers.data(), client.answers.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.answers.erase(0, static_cast<std::size_t>(n));
            client.idleAt = Clock::now() + idleLimit;
        } else if (n < 0 && !WouldBlock()) {
            return false;
        }
    }
    return !(client.finished && client.answers.empty());
}

// The sockets of HID_SIM_INPUT: their transport is never destroyed, so
// they are closed (and their files removed) when the process ends.
struct ProcessSockets {
    std::mutex mutex;
    std::vector<InputSocket*> open;
};

ProcessSockets& ProcessSocketTable() {
    // Allocated and never freed, so the table still exists when the exit handler runs after static
    // destructors may have run.
    static auto* const sockets = new ProcessSockets();
    return *sockets;
}

// The exit handler. A socket destroyed earlier has removed itself from the table, so only live
// objects are closed here.
void CloseProcessSockets() {
    ProcessSockets& sockets = ProcessSocketTable();
    std::lock_guard lock(sockets.mutex);
    for (InputSocket* socket : sockets.open)
        socket->Close();
}

void CloseAtExit(InputSocket* socket) {
    static std::once_flag hooked;
    // The exit handler is registered once, on the first socket that asks for it.
    std::call_once(hooked, [] { std::atexit(&CloseProcessSockets); });
    ProcessSockets& sockets = ProcessSocketTable();
    std::lock_guard lock(sockets.mutex);
    sockets.open.push_back(socket);
}

void ForgetAtExit(InputSocket* socket) {
    ProcessSockets& sockets = ProcessSocketTable();
    std::lock_guard lock(sockets.mutex);
    std::erase(sockets.open, socket);
}

} // namespace

std::unique_ptr<InputSocket> InputSocket::Listen(std::shared_ptr<Bus> bus, const std::filesystem::path& path,
                                                 std::string* error, std::chrono::milliseconds idleLimit) {
    if (!path.is_absolute()) {
        if (error)
            *error = "the socket path must be absolute: \"" + path.string() + "\"";
        return nullptr;
    }
    win::LocalSocketIdentity made;
    // ListenLocalSocket writes its own reason to *error on failure; made records what it created
    // so Close can remove exactly that.
    const int fd = win::ListenLocalSocket(path, &made, error);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<InputSocket>(new InputSocket(std::move(bus), fd, path, made, idleLimit));
}

std::unique_ptr<InputSocket> InputSocket::FromEnvironment(std::shared_ptr<Bus> bus) {
    const char* path = std::getenv("HID_SIM_INPUT");
    // Unset or empty: nothing listens and nothing is printed.
    if (!path || !*path)
        return nullptr;
    std::string error;
    auto socket = Listen(std::move(bus), path, &error);
    if (!socket)
        std::fprintf(stderr, "HID_SIM_INPUT refused: %s\n", error.c_str());
    else
        CloseAtExit(socket.get());
    return socket;
}

InputSocket::InputSocket(std::shared_ptr<Bus> bus, int fd, std::filesystem::path path,
                         win::LocalSocketIdentity made, std::chrono::milliseconds idleLimit)
    : m_bus(std::move(bus)), m_fd(fd), m_path(std::move(path)), m_made(made), m_idleLimit(idleLimit) {
    // If the pipe cannot be made, both ends stay -1 and Serve returns at once, so no client is
    // served.
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
        m_stop[0] = m_stop[1] = -1;
    // Started last, after every member the thread reads is set.
    m_thread = std::thread([this] { Serve(); });
}

InputSocket::~InputSocket() {
    // Leaves the exit table first, so the exit handler never reaches this object once it is gone.
    ForgetAtExit(this);
    Close();
}

void InputSocket::Close() {
    std::lock_guard lock(m_closeMutex);
    // The flag under the mutex makes Close run once, whether the destructor or the exit handler
    // calls it first.
    if (m_closed)
        return;
    m_closed = true;
    if (m_stop[1] >= 0) {
        const char end = 1;
        // One byte wakes the poll on the read end; the write is repeated only when a signal
        // interrupts it.
        while (::write(m_stop[1], &end, 1) < 0 && errno == EINTR) {
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_stop[0], m_stop[1], m_fd})
        if (fd >= 0)
            ::close(fd);
    m_stop[0] = m_stop[1] = m_fd = -1;
    win::RemoveLocalSocket(m_path, m_made);
}

void InputSocket::Serve() {
    if (m_stop[0] < 0)
        return;
    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> fds{{m_stop[0], POLLIN, 0},
                                {m_fd, static_cast<short>(clients.size() < kMaxClients ? POLLIN : 0), 0}};
        // With no clients it stays -1 and poll waits for a stop or a connection only.
        int timeout = -1; // until the first client's idle limit
        const Clock::time_point now = Clock::now();
        for (const Client& client : clients) {
            const short events = static_cast<short>((client.finished ? 0 : POLLIN) |
                                                    (client.answers.empty() ? 0 : POLLOUT));
            fds.push_back({client.fd, events, 0});
            // Rounded up so a client 2.3 ms from its limit gives 3 ms instead of 2, and poll does
            // not wake just before it; a limit already passed gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(client.idleAt - now).count();
            const int wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
        // A signal restarts the round; any other poll error ends serving.
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event on the stop pipe ends the loop before clients are served.
        if (fds[0].revents)
            break;
        // Each client on its own: what one does keeps no other waiting.
        const Clock::time_point served = Clock::now();
        std::vector<Client> kept;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            // fds[i + 2] belongs to clients[i] because client entries follow the two fixed ones in
            // the same order; new clients are only accepted below. A client goes when ServeClient
            // gives up on it or its idle limit has passed.
            if (ServeClient(*m_bus, client, fds[i + 2].revents, m_idleLimit) && served < client.idleAt)
                kept.push_back(std::move(client));
            else
                ::close(client.fd);
        }
        clients = std::move(kept);
        if (fds[1].revents & POLLIN) {
            while (clients.size() < kMaxClients) {
                // Accepts every waiting connection up to the cap; the listening socket yields -1
                // once none is left. Each client socket is nonblocking, so recv and send never
                // hold the loop.
                const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                Client client;
                client.fd = fd;
                client.idleAt = Clock::now() + m_idleLimit;
                clients.push_back(std::move(client));
            }
        }
    }
    // Clients still open when serving stops are closed here.
    for (const Client& client : clients)
        ::close(client.fd);
}

std::string InputSocket::Answer(Bus& bus, const std::string& request) {
    std::istringstream words(request);
    std::string command;
    // An empty line leaves command empty and gets the unknown-request error.
    words >> command;
    if (command == "input")
        return InjectAnswer(bus, words);
    if (command == "reports")
        return ReportsAnswer(bus, words);
    return "error unknown request \"" + command + "\" (input, reports)";
}

} // namespace hid::sim
