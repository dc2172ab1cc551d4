// The apply worker: runs one apply (a device writer made on the UI thread)
// on its own thread, one apply at a time across the process (the apply
// mutex). Progress and the outcome go to a sink (the progress window, or a
// test's).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "device/ApplyProgress.h"
#include "device/DeviceTarget.h"
#include "device/DeviceWriter.h"
#include "platform/win/Sync.h"

// One apply as the UI thread hands it over: the writer with everything it
// writes, the device it writes to and where progress and the outcome go.
// The worker owns the job and touches nothing else.
struct ApplyJob {
    // A job of the program of `edition`, with no writer yet (NoDevice).
    explicit ApplyJob(const EditionProfile& program) : edition(program) {}

    std::reference_wrapper<const EditionProfile> edition; // sends and logs as this program does
    std::unique_ptr<DeviceWriter> writer;
    hid::Handle handle = hid::kInvalidHandle;
    ApplyProgressSink* sink = nullptr;
    // The device the page shows: the handle must reach it (and the writer be
    // of its kind) before a byte is sent; otherwise WrongDevice.
    std::optional<WriteTarget> target;
};

// A job for the device a page shows: its entry found again in the list (by
// kind and key), its own handle and the check of both. Without such a
// present device the job has no writer (NoDevice).
ApplyJob MakeTargetedJob(const EditionProfile& edition, const std::vector<DevEntry>& devices,
                         const DeviceTarget& device, std::unique_ptr<DeviceWriter> writer,
                         ApplyProgressSink* sink);

// Allows one apply at a time across the process.
win::Mutex& ApplyMutex();

// The whole apply on the calling thread; ends with sink->OnApplyFinished.
// A job without a writer gives NoDevice.
[[nodiscard]] ApplyResult RunApply(ApplyJob& job);

// Runs RunApply on a thread of its own; joined by Join or the destructor.
class ApplyWorker {
public:
    ApplyWorker() = default;
    ~ApplyWorker() { Join(); }
    ApplyWorker(const ApplyWorker&) = delete;
    ApplyWorker& operator=(const ApplyWorker&) = delete;

    void Start(ApplyJob job);
    void Join();

private:
    std::thread thread_;
};
