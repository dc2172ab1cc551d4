// The shared lighting's synchronisations on a thread of their own, so that
// the protocol's pauses between frames never hold the UI thread. One runs
// at a time: a timer tick while one runs starts nothing and queues nothing,
// and a synchronisation the UI thread runs itself (Apply, the lighting
// switch) waits for the running one to end. Each device is written under a
// SharedLightingTurn (SharedLightingTimer.h), so an apply never sees a
// frame of a synchronisation interleaved with its writes: a pause stops the
// synchronisation before its next device, and the register write it was to
// make waits for the next one. The worker works on copies of the device
// list and the settings taken when a synchronisation starts; it touches no
// UI object and tells the UI thread nothing. Its end stops a running
// synchronisation before the next device and joins the thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "multidevice/PublicLedApply.h"
#include "multidevice/PublicLedConfigData.h"

class SharedLightingWorker {
public:
    SharedLightingWorker();
    ~SharedLightingWorker();
    SharedLightingWorker(const SharedLightingWorker&) = delete;
    SharedLightingWorker& operator=(const SharedLightingWorker&) = delete;

    // Starts a synchronisation on the worker thread (`persistent` writes
    // the registers too); false, and nothing started, while one runs.
    bool Start(std::vector<DevEntry> devices, PublicLedConfigData settings, bool persistent);
    // Runs a synchronisation on the calling thread once none runs. NoDevice
    // when a pause stopped it (the register write then waits for the next
    // synchronisation); otherwise the writer's result.
    ApplyResult Run(std::vector<DevEntry> devices, PublicLedConfigData settings, bool persistent);
    // Waits until no synchronisation runs.
    void Wait();
    bool Running() const;
    // The writer the synchronisations share; only while none runs.
    PublicLedApply& Writer() { return m_Writer; }

private:
    struct Job {
        std::vector<DevEntry> devices;
        PublicLedConfigData settings;
        bool persistent = false;
    };

    void Loop();
    // One synchronisation; the caller holds the busy mark.
    ApplyResult Synchronise(Job job);
    void EndBusy();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::optional<Job> m_Job; // waiting for the worker thread
    bool m_Busy = false;      // a synchronisation is waiting or runs
    bool m_Quit = false;
    // Touched only by the one synchronisation that runs.
    PublicLedApply m_Writer{EditionProfile::Of(CurrentEdition())};
    bool m_PendingPersistent = false; // a register write a pause stopped
    std::thread m_Thread;             // last: starts when the rest is ready
};
