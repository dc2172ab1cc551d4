// The ways the system asks a program to end (SIGTERM, SIGINT, SIGHUP) turn
// into a call on a thread of ours, so that the program can shut down in
// order instead of dying in a signal handler. Block must run at the start
// of main, before any thread exists (new threads inherit the mask).
#pragma once

#include "platform/win/FdWatcher.h"

#include <functional>
#include <memory>

namespace win {

class TerminationSignals {
public:
    // Blocks the signals in the calling thread (and so in every thread it
    // starts afterwards).
    static void Block();
    // Calls onSignal (with the signal number) on a thread of its own for
    // every termination signal until the object ends.
    explicit TerminationSignals(std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    int m_fd = -1;
    std::unique_ptr<FdWatcher> m_watcher;
};

} // namespace win
