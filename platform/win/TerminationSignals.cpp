/*
 * Turns SIGTERM, SIGINT and SIGHUP into reads from a signalfd watched by an FdWatcher, so onSignal
 * runs from the watcher's callback rather than in a signal handler.
 */
#include "platform/win/TerminationSignals.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace win {

namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::Block() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) {
    const sigset_t set = TerminationSet();
    // A signalfd reports only signals that are blocked, which is why Block must run first; this
    // constructor blocks nothing itself.
    m_fd = signalfd(-1, &set, SFD_CLOEXEC);
    m_watcher = std::make_unique<FdWatcher>(m_fd, [this, onSignal = std::move(onSignal)] {
        signalfd_siginfo info{};
        if (read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && onSignal)
            onSignal(static_cast<int>(info.ssi_signo));
        return true;
    });
}

TerminationSignals::~TerminationSignals() {
    m_watcher.reset();
    if (m_fd >= 0)
        close(m_fd);
}

} // namespace win
