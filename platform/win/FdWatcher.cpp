/*
 * Starts one thread per watcher that polls the caller's descriptor and the read end of a private
 * pipe. The destructor writes a byte to the pipe and joins the thread, so the handler never runs
 * after destruction. If fd is negative or pipe2 fails, no thread starts and Running stays false.
 */
#include "platform/win/FdWatcher.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace win {

FdWatcher::FdWatcher(int fd, std::function<bool()> onReadable) {
    if (fd < 0 || pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this, fd, onReadable = std::move(onReadable)] {
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if ((fds[0].revents & POLLIN) && !onReadable())
                return;
        }
    });
}

FdWatcher::~FdWatcher() {
    if (m_thread.joinable()) {
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
}

} // namespace win
