/*
 * Runs the shared lighting's synchronisations one at a time on the worker's own thread, taking
 * jobs from a queue guarded by m_Mutex and signalled through m_Changed. Start adds a job only when
 * nothing runs or waits, while Queue always adds one. Loop takes each job in order, marks it
 * running and hands it to Synchronise, which writes every present device through the writer under
 * a TurnGate that takes a SharedLightingTurn for each device's part. When a turn is refused, the
 * register write is carried to the next job. The destructor sets m_Quit, wakes the loop and joins
 * it.
 */
#include "multidevice/ui/SharedLightingWorker.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "platform/win/Debug.h"
#include "uikit/SharedLightingTimer.h"

namespace {

// Each device's part under a turn; the worker's end refuses the next one
// too. Remembers whether a device was refused, and tells a sink the share
// of the parts done.
class TurnGate : public SharedLightingGate {
public:
    TurnGate(const std::function<bool()>& quitting, ApplyProgressSink* sink, int parts)
        : m_Quitting(quitting), m_Sink(sink), m_Parts(parts) {}

    // Refuses when the worker is ending or the turn is not granted, and remembers it so that
    // Synchronise reports NoDevice; a granted turn is held until Leave.
    bool Enter() override {
        if (m_Quitting()) {
            m_Refused = true;
            return false;
        }
        m_Turn.emplace();
        if (!m_Turn->Granted()) {
            m_Turn.reset();
            m_Refused = true;
            return false;
        }
        return true;
    }
    void Leave() override {
        m_Turn.reset();
        ++m_Done;
        if (m_Sink && m_Parts > 0)
            m_Sink->OnApplyProgress(std::min(m_Done, m_Parts) * 100 / m_Parts);
    }
    bool Refused() const { return m_Refused; }

private:
    // Held by reference, so the function must outlive the gate; in Synchronise it is declared
    // before the gate.
    const std::function<bool()>& m_Quitting;
    ApplyProgressSink* m_Sink;
    int m_Parts;
    int m_Done = 0;
    std::optional<SharedLightingTurn> m_Turn;
    bool m_Refused = false;
};

// The parts of a synchronisation: each present device's register write
// (persistent) and its live frames.
int PartsOf(const std::vector<DevEntry>& devices, bool persistent) {
    int present = 0;
    for (const DevEntry& entry : devices)
        if (entry.Exist == 1 && hid::IsValid(entry.hDevWr))
            ++present;
    // Two present devices give 4 parts with a register write and 2 without.
    return present * (persistent ? 2 : 1);
}

} // namespace

// The thread starts in the initialiser list, which is why m_Thread is the last member: everything
// Loop touches already exists.
SharedLightingWorker::SharedLightingWorker() : m_Thread([this] { Loop(); }) {}

SharedLightingWorker::~SharedLightingWorker() {
    {
        std::lock_guard lock(m_Mutex);
        m_Quit = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

bool SharedLightingWorker::Start(std::vector<DevEntry> devices, PublicLedConfigData settings,
                                 bool persistent) {
    {
        std::lock_guard lock(m_Mutex);
        // A timer tick is dropped rather than queued while anything runs or waits.
        if (BusyLocked() || m_Quit)
            return false;
        m_Jobs.push_back(Job{std::move(devices), std::move(settings), persistent, nullptr});
    }
    m_Changed.notify_all();
    return true;
}

void SharedLightingWorker::Queue(std::vector<DevEntry> devices, PublicLedConfigData settings, bool persistent,
                                 ApplyProgressSink* sink) {
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Quit) {
            m_Jobs.push_back(Job{std::move(devices), std::move(settings), persistent, sink});
            // Clearing sink marks the report as handed to the queue; otherwise the worker has
            // ended and the sink is told directly.
            sink = nullptr;
        }
    }
    m_Changed.notify_all();
    if (sink)
        sink->OnApplyFinished(ApplyResult::NoDevice); // the worker has ended
}

void SharedLightingWorker::Wait() {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return !BusyLocked(); });
}

bool SharedLightingWorker::Running() const {
    std::lock_guard lock(m_Mutex);
    return BusyLocked();
}

std::vector<DuiLib::CDuiString> SharedLightingWorker::RefusedDevices() const {
    std::lock_guard lock(m_Mutex);
    return m_Refused;
}

void SharedLightingWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_Quit || !m_Jobs.empty(); });
            if (m_Quit) {
                // What waits is not done; whoever waits for a report hears so.
                std::deque<Job> left = std::move(m_Jobs);
                m_Jobs.clear();
                lock.unlock();
                m_Changed.notify_all();
                for (Job& waiting : left)
                    if (waiting.sink)
                        waiting.sink->OnApplyFinished(ApplyResult::NoDevice);
                return;
            }
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            m_Running = true;
        }
        Synchronise(std::move(job));
        // Running stays true until the whole synchronisation ends, so Wait and Running count it as
        // busy.
        EndRunning();
    }
}

ApplyResult SharedLightingWorker::Synchronise(Job job) {
    // A register write that a pause stopped rides on the next job, even a timer tick.
    const bool persistent = job.persistent || m_PendingPersistent;
    const std::function<bool()> quitting = [this] {
        std::lock_guard lock(m_Mutex);
        return m_Quit;
    };
    ApplyProgressSink* const sink = job.sink;
    TurnGate gate(quitting, sink, PartsOf(job.devices, persistent));
    m_Writer.m_WriteToMemory = persistent ? 1 : 0;
    // A fresh device finder of the writer's edition holds this job's copy of the device list.
    FindDev devices(m_Writer.m_FindDev.Edition());
    devices.m_QorDeive = std::move(job.devices);
    std::vector<DuiLib::CDuiString> refused;
    ApplyResult result = m_Writer.ApplyAll(std::move(devices), std::move(job.settings), &gate, &refused);
    if (gate.Refused()) {
        // An apply is writing (or the worker ends): the rest waits, a
        // register write for the next synchronisation.
        m_PendingPersistent = persistent;
        result = ApplyResult::NoDevice;
    } else {
        m_PendingPersistent = false;
        if (!Succeeded(result))
            win::OutputDebugStringA("shared lighting: a device refused a report\n");
    }
    if (sink) {
        {
            std::lock_guard lock(m_Mutex);
            // Set only for jobs with a sink, so RefusedDevices keeps the last reported
            // synchronisation.
            m_Refused = std::move(refused);
        }
        sink->OnApplyFinished(result); // the last the sink hears of this synchronisation
    }
    return result;
}

void SharedLightingWorker::EndRunning() {
    {
        std::lock_guard lock(m_Mutex);
        m_Running = false;
    }
    m_Changed.notify_all();
}
