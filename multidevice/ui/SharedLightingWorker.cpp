#include "multidevice/ui/SharedLightingWorker.h"

#include <functional>
#include <utility>

#include "platform/win/Debug.h"
#include "uikit/SharedLightingTimer.h"

namespace {

// Each device's part under a turn; the worker's end refuses the next one
// too. Remembers whether a device was refused.
class TurnGate : public SharedLightingGate {
public:
    explicit TurnGate(const std::function<bool()>& quitting) : m_Quitting(quitting) {}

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
    void Leave() override { m_Turn.reset(); }
    bool Refused() const { return m_Refused; }

private:
    const std::function<bool()>& m_Quitting;
    std::optional<SharedLightingTurn> m_Turn;
    bool m_Refused = false;
};

} // namespace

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
        if (m_Busy || m_Quit)
            return false;
        m_Busy = true;
        m_Job = Job{std::move(devices), std::move(settings), persistent};
    }
    m_Changed.notify_all();
    return true;
}

ApplyResult SharedLightingWorker::Run(std::vector<DevEntry> devices, PublicLedConfigData settings,
                                      bool persistent) {
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return !m_Busy; });
        m_Busy = true;
    }
    const ApplyResult result = Synchronise(Job{std::move(devices), std::move(settings), persistent});
    EndBusy();
    return result;
}

void SharedLightingWorker::Wait() {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return !m_Busy; });
}

bool SharedLightingWorker::Running() const {
    std::lock_guard lock(m_Mutex);
    return m_Busy;
}

void SharedLightingWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_Quit || m_Job; });
            if (m_Quit) {
                if (m_Job) {
                    m_Job.reset();
                    m_Busy = false;
                    m_Changed.notify_all();
                }
                return;
            }
            job = std::move(*m_Job);
            m_Job.reset();
        }
        Synchronise(std::move(job));
        EndBusy();
    }
}

ApplyResult SharedLightingWorker::Synchronise(Job job) {
    const bool persistent = job.persistent || m_PendingPersistent;
    const std::function<bool()> quitting = [this] {
        std::lock_guard lock(m_Mutex);
        return m_Quit;
    };
    TurnGate gate(quitting);
    m_Writer.m_WriteToMemory = persistent ? 1 : 0;
    FindDev devices(m_Writer.m_FindDev.Edition());
    devices.m_QorDeive = std::move(job.devices);
    const ApplyResult result = m_Writer.ApplyAll(std::move(devices), std::move(job.settings), &gate);
    if (gate.Refused()) {
        // An apply is writing (or the worker ends): the rest waits, a
        // register write for the next synchronisation.
        m_PendingPersistent = persistent;
        return ApplyResult::NoDevice;
    }
    m_PendingPersistent = false;
    if (!Succeeded(result))
        win::OutputDebugStringA("shared lighting: a device refused a report\n");
    return result;
}

void SharedLightingWorker::EndBusy() {
    {
        std::lock_guard lock(m_Mutex);
        m_Busy = false;
    }
    m_Changed.notify_all();
}
