// Writes keys of INI files on a thread of its own, so that a rewrite that
// is flushed to disk does not hold up the UI thread while the disk is busy.
// Batches reach their files in the order they were handed over; what is
// waiting is written before the thread ends (in the destructor).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Profile.h"

namespace win {

class ProfileWriteThread {
public:
    // Called on the writer's thread when a batch could not be written (the
    // file then stays as it was); the reason is given.
    using FailureHandler = std::function<void(const std::string&)>;

    ProfileWriteThread() = default;
    ~ProfileWriteThread();
    ProfileWriteThread(const ProfileWriteThread&) = delete;
    ProfileWriteThread& operator=(const ProfileWriteThread&) = delete;

    // Hands over one batch for one file (the thread starts with the first).
    void Submit(std::vector<ProfileWrite> writes, std::filesystem::path file, FailureHandler onFailure = {});
    // Waits until every batch handed over before has been written or has failed.
    void Flush();

private:
    struct Batch {
        std::vector<ProfileWrite> writes;
        std::filesystem::path file;
        FailureHandler onFailure;
    };
    void Run();

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::deque<Batch> m_Waiting;
    std::uint64_t m_Submitted = 0;
    std::uint64_t m_Finished = 0;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace win
