/*
 * Talks to the program's sim input socket over a Unix stream connection, one text request per
 * line. The constructor connects at once, and Ask sends through AskOnce; when nothing comes back,
 * Ask reconnects and sends the request once more. Reports splits the answer to "reports <serial>"
 * into nonempty lines, and its two-argument form keeps only those whose second byte is the
 * command. StagedBytes turns register-write reports into address and value pairs.
 */
#include "journeys/SimInputClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace journey {

SimInput::SimInput(const std::filesystem::path& socket) : path_(socket) {
    Connect();
}

SimInput::~SimInput() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool SimInput::Connect() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    connected_ = false;
    // A path that cannot fit sun_path together with its terminating zero leaves the object
    // unconnected.
    if (path_.native().size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path_.c_str(), path_.native().size() + 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    // An answer that never comes fails the journey instead of hanging it.
    const timeval limit{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return connected_;
}

// The program drops a client that has said nothing for a while (a journey
// may spend longer on its clicks): a request that finds the connection gone
// connects again.
std::string SimInput::Ask(const std::string& request, bool untilEmptyLine) {
    std::string answer = AskOnce(request, untilEmptyLine);
    if (answer.empty() && Connect())
        answer = AskOnce(request, untilEmptyLine);
    return answer;
}

std::string SimInput::AskOnce(const std::string& request, bool untilEmptyLine) {
    const std::string line = request + "\n";
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return "";
    std::string answer;
    // Reading one byte at a time takes nothing past the answer's end from the socket; a timeout or
    // a closed connection ends the loop with whatever was read.
    for (char c = 0; ::recv(fd_, &c, 1, 0) == 1;) {
        answer += c;
        const bool lineEnd = c == '\n';
        // With untilEmptyLine, the answer "\n" means no reports, and "a\nb\n\n" stops at its empty
        // line.
        if (lineEnd && (!untilEmptyLine || answer == "\n" || answer.ends_with("\n\n")))
            break;
    }
    return answer;
}

std::vector<std::string> SimInput::Reports(const std::string& serial) {
    std::istringstream lines(Ask("reports " + serial, true));
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

std::vector<std::string> SimInput::Reports(const std::string& serial, const std::string& command) {
    std::vector<std::string> out;
    for (const std::string& report : Reports(serial))
        if (report.rfind("07 " + command + " ", 0) == 0)
            out.push_back(report);
    return out;
}

std::vector<StagedByte> StagedBytes(const std::vector<std::string>& reports) {
    std::vector<StagedByte> staged;
    for (const std::string& report : reports) {
        unsigned b[8] = {};
        // The report "07 18 03 02 20 00 AB 05" gives address 0x20 + 2 = 34 and value 0xAB; other
        // commands and short lines are skipped.
        if (std::sscanf(report.c_str(), "%x %x %x %x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                        &b[6], &b[7]) == 8 &&
            b[0] == 0x07 && b[1] == 0x18 && b[2] == 0x03)
            staged.push_back(
                {static_cast<int>(b[4] | b[5] << 8) + static_cast<int>(b[3]), static_cast<int>(b[6])});
    }
    return staged;
}

} // namespace journey
