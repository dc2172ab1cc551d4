#include "device/ApplyThread.h"

#include <string>

#include "core/Log.h"
#include "platform/win/Time.h"

win::Mutex& ApplyMutex() {
    static win::Mutex mutex;
    return mutex;
}

namespace {

// The device settles this long after the write before the outcome goes out
// (and before another apply may begin).
constexpr int kSettleMs = 20;

} // namespace

ApplyResult RunApply(ApplyJob& job) {
    win::MutexLock lock(ApplyMutex());
    // What the worker tells the log and the progress window goes out in
    // the channel's pauses, in its order: handing it over wakes another
    // thread, which would keep the transfer waiting.
    FindDev channel(job.edition);
    // Only a program that keeps a log logs its applies.
    const bool logged = job.edition.get().keepsLog;
    const auto log = [&channel, logged](std::string line) {
        if (logged)
            channel.DuringNextPause([line = std::move(line)] { LogInfo(line.c_str()); });
    };
    log("ApplyThd start");
    ApplyResult result = ApplyResult::NoDevice;
    if (job.writer && job.target && !HandleReaches(job.handle, *job.target, job.writer->Kind())) {
        channel.DuringNextPause(
            [] { LogError("apply refused: the handle is not the write collection of the page's device"); });
        result = ApplyResult::WrongDevice;
    } else if (job.writer) {
        log("hDevWr=" + std::to_string(job.handle));
        const RegisterProgress told = SinkProgress(job.sink);
        result = RunDeviceWrite(*job.writer, channel, job.handle, [&channel, told](int percent) {
            channel.DuringNextPause([told, percent] { told(percent); });
        });
    }
    log("ApplyThd end");
    // The settling counts from the end of the write; whatever is left to
    // tell goes out meanwhile, before the outcome.
    channel.Pause(kSettleMs);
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
