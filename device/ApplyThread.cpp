#include "device/ApplyThread.h"

#include <string>

#include "core/Log.h"
#include "platform/win/Time.h"

win::Mutex& ApplyMutex() {
    static win::Mutex mutex;
    return mutex;
}

ApplyResult RunApply(ApplyJob& job) {
    win::MutexLock lock(ApplyMutex());
    // Only a program that keeps a log logs its applies.
    const bool logged = job.edition.get().keepsLog;
    if (logged)
        LogInfo("ApplyThd start");
    ApplyResult result = ApplyResult::NoDevice;
    if (job.writer && job.target && !HandleReaches(job.handle, *job.target, job.writer->Kind())) {
        LogError("apply refused: the handle is not the write collection of the page's device");
        result = ApplyResult::WrongDevice;
    } else if (job.writer) {
        if (logged)
            LogInfo(("hDevWr=" + std::to_string(job.handle)).c_str());
        FindDev channel(job.edition);
        result = RunDeviceWrite(*job.writer, channel, job.handle, SinkProgress(job.sink));
    }
    if (logged)
        LogInfo("ApplyThd end");
    // The device settles 20 ms after the write before the outcome goes out
    // (and before another apply may begin).
    win::Sleep(20);
    if (job.sink)
        job.sink->OnApplyFinished(result);
    return result;
}

ApplyJob MakeTargetedJob(const EditionProfile& edition, const std::vector<DevEntry>& devices,
                         const DeviceTarget& device, std::unique_ptr<DeviceWriter> writer,
                         ApplyProgressSink* sink) {
    ApplyJob job(edition);
    job.sink = sink;
    const DevEntry* entry = FindTargetEntry(devices, device);
    if (!entry || !writer)
        return job;
    job.writer = std::move(writer);
    job.handle = entry->hDevWr;
    job.target = WriteTargetOf(*entry);
    return job;
}

void ApplyWorker::Start(ApplyJob job) {
    Join();
    // The outcome reaches the sink; the worker has nothing else to do with it.
    thread_ = std::thread([job = std::move(job)]() mutable {
        // The worker spends an apply in the protocol's pauses: it should
        // wake as each one ends, also on a busy machine.
        win::PreferPreciseWakeups();
        static_cast<void>(RunApply(job));
    });
}

void ApplyWorker::Join() {
    if (thread_.joinable())
        thread_.join();
}
