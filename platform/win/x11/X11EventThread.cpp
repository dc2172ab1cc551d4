/*
 * Drains the events Xlib holds for one connection on a thread of its own, giving each to the
 * handler under the connection's lock. It then sleeps in poll on the X socket and on an eventfd.
 * Kick writes to the eventfd to end that sleep, and the destructor sets m_stop first so the woken
 * loop exits before the join.
 */
#include "platform/win/x11/X11EventThread.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace win::x11 {

X11EventThread::X11EventThread(std::shared_ptr<X11Display> display, Handler handler)
    : m_display(std::move(display)), m_handler(std::move(handler)) {
    // If eventfd fails, m_wakeFd stays negative: Kick then does nothing and poll watches the X
    // socket alone.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

X11EventThread::~X11EventThread() {
    m_stop = true;
    Kick();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void X11EventThread::Kick() {
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    ssize_t written = write(m_wakeFd, &one, sizeof one);
    (void)written;
}

void X11EventThread::Run() {
    const int xfd = ConnectionNumber(m_display->get());
    while (!m_stop) {
        {
            auto lock = m_display->lock();
            // The queue is drained before polling because Xlib may already have read events off
            // the socket, and poll would not report those.
            while (XPending(m_display->get()) > 0) {
                XEvent event;
                XNextEvent(m_display->get(), &event);
                if (m_handler)
                    m_handler(event);
            }
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // Waits without a timeout; a failed poll, such as one interrupted by a signal, just goes
        // round the loop again.
        if (poll(fds, m_wakeFd >= 0 ? 2 : 1, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            // Reading resets the eventfd counter to zero, so the next poll blocks again.
            ssize_t got = read(m_wakeFd, &value, sizeof value);
            (void)got;
        }
        if (fds[0].revents & (POLLERR | POLLHUP))
            break;
    }
}

} // namespace win::x11
