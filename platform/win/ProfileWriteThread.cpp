/*
 * Drains a queue of profile write batches on one worker thread. Submit queues a batch under m_Lock
 * and starts the thread on first use. Run pops batches from the front and writes each with the
 * lock released. Flush waits until m_Finished reaches the m_Submitted count it saw. The destructor
 * sets m_Stop and joins, and Run returns only once the queue is empty.
 */
#include "platform/win/ProfileWriteThread.h"

#include <utility>

namespace win {

ProfileWriteThread::~ProfileWriteThread() {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Set under the lock so Run's wait predicate cannot miss it.
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void ProfileWriteThread::Submit(std::vector<ProfileWrite> writes, std::filesystem::path file,
                                FailureHandler onFailure) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Waiting.push_back({std::move(writes), std::move(file), std::move(onFailure)});
        ++m_Submitted;
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
    }
    m_Wake.notify_all();
}

void ProfileWriteThread::Flush() {
    std::unique_lock<std::mutex> lock(m_Lock);
    // Batches submitted after this point are not waited for.
    const std::uint64_t target = m_Submitted;
    m_Done.wait(lock, [&] { return m_Finished >= target; });
}

void ProfileWriteThread::Run() {
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [&] { return m_Stop || !m_Waiting.empty(); });
        if (m_Waiting.empty())
            return; // told to stop with nothing left to write
        Batch batch = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        // Released during the write, so Submit and Flush do not wait on the disk.
        lock.unlock();
        std::string error;
        if (!WritePrivateProfileStrings(batch.writes, batch.file, &error) && batch.onFailure)
            batch.onFailure(error);
        lock.lock();
        // A failed batch counts as finished too, so Flush never waits forever on it.
        ++m_Finished;
        m_Done.notify_all();
    }
}

} // namespace win
