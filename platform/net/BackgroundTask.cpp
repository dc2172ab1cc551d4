/*
 * Runs one work at a time on its own thread; the finished thread is joined by the next Start or by
 * Stop, which raises the cancel flag first.
 */
#include "platform/net/BackgroundTask.h"

namespace net {

bool BackgroundTask::Start(Work work) {
    if (m_running.load())
        return false;
    if (m_thread.joinable())
        m_thread.join(); // the earlier work has finished
    m_cancel = false;
    m_running = true;
    m_thread = std::thread([this, work = std::move(work)] {
        work(m_cancel);
        m_running = false;
    });
    return true;
}

void BackgroundTask::Stop() {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

} // namespace net
