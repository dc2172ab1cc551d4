#include "device/ApplyThread.h"

#include <string>

#include "core/Edition.h"
#include "core/Log.h"
#include "platform/win/Time.h"

win::Mutex& ApplyMutex() {
    static win::Mutex mutex;
    return mutex;
}

ApplyResult RunApply(ApplyJob& job) {
    win::MutexLock lock(ApplyMutex());
    // Brisling logs its applies; Wrenfold does not.
    const bool logged = !IsWrenfold();
    if (logged)
        LogInfo("ApplyThd start");
    ApplyResult result = ApplyResult::NoDevice;
    if (job.writer) {
        if (logged)
            LogInfo(("hDevWr=" + std::to_string(job.handle)).c_str());
        FindDev channel;
        result = RunDeviceWrite(*job.writer, channel, job.handle, SinkProgress(job.sink));
    }
    if (logged)
        LogInfo("ApplyThd end");
    win::Sleep(20);
    if (job.sink)
        job.sink->OnApplyFinished(result);
    return result;
}

void ApplyWorker::Start(ApplyJob job) {
    Join();
    // The outcome reaches the sink; the worker has nothing else to do with it.
    thread_ = std::thread([job = std::move(job)]() mutable { static_cast<void>(RunApply(job)); });
}

void ApplyWorker::Join() {
    if (thread_.joinable())
        thread_.join();
}
