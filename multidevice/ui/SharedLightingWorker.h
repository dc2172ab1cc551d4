// The shared lighting's synchronisations on a thread of their own, so that
// the protocol's pauses between frames and a device that hangs never hold
// the UI thread. One runs at a time: a timer tick while one runs or waits
// starts nothing and queues nothing (Start); a synchronisation that must
// not be lost (Apply to all, the device's lighting switch) waits its turn
// in order (Queue). Each device is written under a SharedLightingTurn
// (SharedLightingTimer.h), so an apply never sees a frame of a
// synchronisation interleaved with its writes: a pause stops the
// synchronisation before its next device, and the register write it was to
// make waits for the next one. The worker works on copies of the device
// list and the settings taken when a synchronisation is asked for; it
// touches no UI object and tells the UI thread only through the sink a
// queued synchronisation reports to (the progress window's, which posts).
// Its end stops a running synchronisation before the next device and joins
// the thread (a device that hangs holds it until the host gives the report
// up).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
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
    // the registers too); false, and nothing started, while one runs or
    // waits.
    bool Start(std::vector<DevEntry> devices, PublicLedConfigData settings, bool persistent);
    // A synchronisation on the worker thread once those before it have
    // ended. With a sink, it reports there the share of the devices' parts
    // done and then its outcome (NoDevice when a pause or the worker's end
    // stopped it); the devices that did not take it are then
    // RefusedDevices().
    void Queue(std::vector<DevEntry> devices, PublicLedConfigData settings, bool persistent,
               ApplyProgressSink* sink = nullptr);
    // Waits until no synchronisation runs or waits.
    void Wait();
    bool Running() const;
    // The names (as the user knows them) of the devices that refused a
    // report in the last synchronisation that reported to a sink.
    std::vector<DuiLib::CDuiString> RefusedDevices() const;
    // The writer the synchronisations share; only while none runs.
    PublicLedApply& Writer() { return m_Writer; }

private:
    struct Job {
        std::vector<DevEntry> devices;
        PublicLedConfigData settings;
        bool persistent = false;
        ApplyProgressSink* sink = nullptr;
    };

    void Loop();
    // One synchronisation (NoDevice when a pause or the worker's end
    // stopped it); the caller has marked it running.
    ApplyResult Synchronise(Job job);
    void EndRunning();
    bool BusyLocked() const { return m_Running || !m_Jobs.empty(); }

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Job> m_Jobs; // waiting for the worker thread, in order
    bool m_Running = false; // a synchronisation runs on the worker
    bool m_Quit = false;
    std::vector<DuiLib::CDuiString> m_Refused;
    // Touched only by the one synchronisation that runs.
    PublicLedApply m_Writer{EditionProfile::Of(CurrentEdition())};
    bool m_PendingPersistent = false; // a register write a pause stopped
    std::thread m_Thread;             // last: starts when the rest is ready
};
