// A small HTTP/1.1 server on 127.0.0.1 for tests: it runs on a thread of its
// own, answers each path with a scripted reply and never reaches beyond the
// machine. Replies: a status with a body, a redirect, a body cut off after
// some bytes (the full length announced), or no answer at all (the
// connection is accepted and left waiting).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Requests are served one at a time on the server thread, in the order they are accepted. m_mutex
// guards the reply table and the request log, which tests set and read from their own thread while
// the server runs.
class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;     // a redirect's target
        // -1 sends the whole body. For example, Cut("abcdef", 3) sends "abc" while Content-Length
        // still announces 6, so the client sees the connection close early.
        long cutAfter = -1;       // send only this many body bytes, then close
        bool neverAnswer = false; // accept, read, never answer

        static Reply Body(int status, std::string body) {
            Reply r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
        static Reply Redirect(std::string location) {
            Reply r;
            r.status = 302;
            r.location = std::move(location);
            return r;
        }
        static Reply Cut(std::string body, long after) {
            Reply r = Body(200, std::move(body));
            r.cutAfter = after;
            return r;
        }
        static Reply Silent() {
            Reply r;
            r.neverAnswer = true;
            return r;
        }
    };

    LocalHttpServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname then reads back which one, and Url
        // builds on m_port.
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The pipe serves only to wake Serve's poll from the destructor; if it cannot be made,
        // both ends stay -1 and no wake byte is written.
        if (::pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        // m_stop is set before the wake byte so that the woken loop sees it at its next check and
        // returns. join must come before closing the sockets Serve polls.
        m_stop = true;
        if (m_wake[1] >= 0)
            (void)::write(m_wake[1], "x", 1);
        m_thread.join();
        // Connections kept for Silent replies are closed only here, so their clients wait until
        // the server is destroyed.
        for (int fd : m_waiting)
            ::close(fd);
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // A later Set for the same path replaces the earlier reply; it can be called while the server
    // runs.
    void Set(const std::string& path, Reply reply) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // The paths asked for, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // A wake byte or a failed poll goes back to the loop test instead of accepting a
            // connection.
            if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                Answer(fd);
        }
    }

    // Codes other than the four listed get the reason phrase "Status".
    static std::string StatusText(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    void Answer(int fd) {
        std::string request;
        char buffer[1024];
        // Reads until the blank line that ends the headers; a request body is never read. A client
        // silent for 5 s, or a closed connection, ends the read with whatever arrived.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // The path is the request line's second word: for "GET /a HTTP/1.1", start is 4 and the
        // path is "/a".
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(path);
            auto it = m_replies.find(path);
            if (it != m_replies.end())
                reply = it->second;
            else
                reply.status = 404;
        }
        if (reply.neverAnswer) {
            // The socket is kept rather than closed, so the client sees an accepted connection
            // that never answers.
            m_waiting.push_back(fd);
            return;
        }
        // Content-Length is always the full body's size, even when cutAfter trims what is sent.
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) +
                           "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                           "\r\nConnection: close\r\n";
        if (!reply.location.empty())
            head += "Location: " + reply.location + "\r\n";
        std::string out =
            head + "\r\n" +
            (reply.cutAfter >= 0 ? reply.body.substr(0, static_cast<std::size_t>(reply.cutAfter))
                                 : reply.body);
        // send may take only part of the buffer, so it loops until all is out. MSG_NOSIGNAL turns
        // a peer's close into an error instead of SIGPIPE, and any error just stops sending.
        for (std::size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<std::string> m_requests;
    // Touched only by the server thread until the destructor's join, so it is kept outside the
    // lock.
    std::vector<int> m_waiting;
    std::thread m_thread;
};

} // namespace testsupport
