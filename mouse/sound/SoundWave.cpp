/*
 * Runs three threads per start over state shared under m_Mutex. The peak loop pushes readings into
 * the history and recomputes the level, the tick loop raises m_Tick every 480 ms, and the sender
 * loop turns level and tick into device reports through a SoundSender. Each start increments
 * m_Run, and every message posted to the notify window carries it, so the UI thread drops messages
 * from earlier runs. Stopping sets m_StopRequested, wakes every wait, handles sent messages until
 * the loop count reaches zero, then joins; a loop that finds the server or device gone only flags
 * the end and posts it, and the UI thread does the join.
 */
#include "mouse/sound/SoundWave.h"

#include <chrono>
#include <optional>

#include "core/Log.h"
#include "device/FindDev.h"
#include "mouse/sound/SoundSender.h"
#include "mouse/sound/Spectrum.h"
#include "platform/audio/Audio.h"
#include "platform/hid/Hid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/ThreadName.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kPeakPeriod = 100ms;
constexpr int kColourSteps = 4;
constexpr int kTickPeriodMs = 480;
constexpr int kLoops = 3;
// The restore: 100 ms after the light parameters (the save's own pause follows it).
constexpr auto kAfterParameters = 100ms;
// The LED value and the 10-bit value of the restored light parameters.
constexpr int kRestoreLedValue = 7;
constexpr std::uint8_t kRestoreValueHigh = 0x03;
constexpr std::uint8_t kRestoreValueLow = 0xFF;

// Messages of the engine's own window, on the UI thread.
constexpr win::UINT kSpectrumMessage = win::WM_USER + 1; // wParam the values, lParam the run
constexpr win::UINT kEndedMessage = win::WM_USER + 2;    // wParam the reason, lParam the run
constexpr const wchar_t* kNotifyClass = L"SoundWaveNotify";

// Shared by every engine in the process, and read atomically both when posting and when showing.
std::atomic<SpectrumPresenter> g_SpectrumPresenter{nullptr};

} // namespace

void SetSpectrumPresenter(SpectrumPresenter presenter) {
    g_SpectrumPresenter = presenter;
}

bool HasAudioMixer() {
    return audio::HasDefaultOutput();
}

SoundWave::SoundWave() : m_Clock(m_SteadyClock) {
    // The clock gets the engine's mutex and condition variable before any loop waits on them.
    m_Clock.Attach(m_Mutex, m_Wake);
}

SoundWave::SoundWave(SoundClock& clock) : m_Clock(clock) {
    m_Clock.Attach(m_Mutex, m_Wake);
}

SoundWave::~SoundWave() {
    {
        // StopLoops runs with the stop mutex held. The notify window is destroyed only after the
        // loops are joined, so no loop can post to it afterwards.
        std::lock_guard stop(m_StopMutex);
        StopLoops();
    }
    if (m_hNotifyWnd && win::IsWindow(m_hNotifyWnd))
        win::DestroyWindow(m_hNotifyWnd);
}

void SoundWave::SetSoundMode(int mode) {
    m_SoundMode = mode;
}

void SoundWave::SetLightSettings(const SoundWaveSettings& settings) {
    std::lock_guard lock(m_SettingsMutex);
    m_Settings = settings;
}

SoundWaveSettings SoundWave::GetLightSettings() const {
    std::lock_guard lock(m_SettingsMutex);
    return m_Settings;
}

std::string SoundWave::GetLastError() const {
    std::lock_guard lock(m_SettingsMutex);
    return m_LastError;
}

bool SoundWave::Start() {
    return StartLoops(nullptr);
}

bool SoundWave::Start(const SoundWaveState& state) {
    return StartLoops(&state);
}

bool SoundWave::StartLoops(const SoundWaveState* state) {
    std::lock_guard stop(m_StopMutex);
    // A second start while the engine runs does nothing and reports success.
    if (m_Started)
        return true;
    // A run that ended on its own has cleared m_Started, but its threads can stay unjoined until
    // the UI thread handles the end message; they are joined here before new ones start.
    StopLoops(); // the loops of a run that ended on its own
    std::string error;
    std::unique_ptr<audio::OutputMeter> meter = audio::OpenDefaultOutputMeter(&error);
    if (!meter) {
        {
            std::lock_guard lock(m_SettingsMutex);
            m_LastError = "no mixer: " + error;
        }
        LogInfo(("SoundWave: no mixer (" + error + ")").c_str());
        return false;
    }
    EnsureNotifyWindow();
    {
        std::lock_guard lock(m_Mutex);
        m_StopRequested = false;
        // A tick or stop request left over from the previous run must not reach the new loops.
        m_Tick = false;
        m_Reads = 0;
        if (state) {
            m_PeakHistory = state->history;
            m_Level = SoundLevel(m_PeakHistory);
            m_NewestPeak = m_PeakHistory[0];
            m_PreviousLevel = state->previousLevel;
        }
        // Set before any thread starts, so each LoopExit decrement balances it and the count
        // reaches zero only when all three loops have ended.
        m_LoopsRunning = kLoops;
        m_Clock.LoopsRunning(kLoops);
    }
    {
        std::lock_guard lock(m_SettingsMutex);
        m_LastError.clear();
        if (state)
            m_ColorStep = ((state->colourStep % kColourSteps) + kColourSteps) % kColourSteps;
    }
    // Incremented before the loops start, so every frame and end message they post carries the new
    // run number.
    ++m_Run;
    m_SenderOn = true;
    m_Started = true;
    // The meter moves into the peak loop, which owns it from here on.
    m_Threads.emplace_back(&SoundWave::PeakLoop, this, std::move(meter));
    m_Threads.emplace_back(&SoundWave::TickLoop, this);
    m_Threads.emplace_back(&SoundWave::SenderLoop, this);
    LogInfo("SoundWave: started in sound mode %d", m_SoundMode.load());
    return true;
}

void SoundWave::SendLightSettings() {
    std::lock_guard stop(m_StopMutex);
    StopLoops();
    ClearSpectrum();
    SyncPageState();
    Restore();
}

void SoundWave::Stop() {
    std::lock_guard stop(m_StopMutex);
    StopLoops();
}

bool SoundWave::SendLevel(int A, int M, int S, int D, int N, int B, int V, int Y) {
    return Send(LightParameterReport(LightCommand{A, M, S, D, N, B, V, Y}));
}

bool SoundWave::CycleColor(int level, bool advance) {
    if (level < 0 || level >= kMouseDpiLevels)
        return false;
    // The cycle of sound mode 3, one colour per call.
    static constexpr std::array<ChannelValues, 4> kCycle{{{0, 15, 0}, {0, 0, 15}, {15, 15, 0}, {0, 15, 15}}};
    static constexpr ChannelValues kOtherModes{0, 15, 15};
    ChannelValues channels;
    {
        std::lock_guard lock(m_SettingsMutex);
        ChannelValues& stored = m_Settings.dpiColours[level];
        if (m_SoundMode == 3) {
            if (advance) {
                const int step = m_ColorStep;
                stored = kCycle[step];
                m_ColorStep = step + 1 < static_cast<int>(kCycle.size()) ? step + 1 : 0;
            }
        } else {
            stored = kOtherModes;
        }
        channels = stored;
    }
    return Send(ColourReport(level, channels));
}

// ---- the loops ----

bool SoundWave::Pause(int ms) {
    // The due time is fixed before the lock is taken, so time spent waiting for the mutex counts
    // toward the pause.
    const SoundClock::TimePoint due = m_Clock.Now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_Mutex);
    // WaitUntil reports whether the stop predicate held; Pause inverts that, so true means the
    // full pause passed.
    return !m_Clock.WaitUntil(lock, m_Wake, due, [this] { return m_StopRequested; });
}

bool SoundWave::TakeTick() {
    std::unique_lock lock(m_Mutex);
    // There is no deadline: only a tick or a stop request ends the wait.
    m_Clock.WaitUntil(lock, m_Wake, SoundClock::kNoDue, [this] { return m_StopRequested || m_Tick; });
    if (m_StopRequested)
        return false;
    // Clearing the tick consumes it, so one tick lets one sender step through, and ticks raised
    // while a step runs collapse into one.
    m_Tick = false;
    return true;
}

SoundReading SoundWave::Hear() {
    // Read under m_Mutex because the peak loop updates both values under it, so the pair always
    // comes from the same reading.
    std::lock_guard lock(m_Mutex);
    return SoundReading{m_Level.load(), m_NewestPeak.load()};
}

namespace {

// Counts a loop out when it ends, and wakes whoever waits for the loops.
class LoopExit {
public:
    LoopExit(std::atomic<int>& running, std::mutex& mutex, std::condition_variable& wake, SoundClock& clock)
        : m_running(running), m_mutex(mutex), m_wake(wake), m_clock(clock) {}
    // Runs on every way out of a loop. The count changes under m_Mutex, and the notify lets
    // StopLoops see it reach zero.
    ~LoopExit() {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            m_clock.LoopsRunning(m_running.load());
        }
        m_wake.notify_all();
    }
    LoopExit(const LoopExit&) = delete;
    LoopExit& operator=(const LoopExit&) = delete;

private:
    std::atomic<int>& m_running;
    std::mutex& m_mutex;
    std::condition_variable& m_wake;
    SoundClock& m_clock;
};

} // namespace

void SoundWave::PeakLoop(std::unique_ptr<audio::OutputMeter> meter) {
    win::SetCurrentThreadName("sound peaks");
    LoopExit exit(m_LoopsRunning, m_Mutex, m_Wake, m_Clock);
    // The spectrum follows each reading: the history changes only then. A
    // reading that leaves the history as it was (silence after silence, a
    // steady tone) leaves the spectrum as it was: the UI thread is not
    // woken for it.
    SpectrumCalculator calculator;
    std::optional<PeakHistory> shown;
    auto next = m_Clock.Now();
    for (;;) {
        // An empty reading means the output can no longer be metered, and the engine ends as if
        // the server were gone.
        const std::optional<float> peak = meter->ReadPeak();
        if (!peak) {
            EndOnItsOwn(EndReason::ServerGone);
            break;
        }
        std::unique_lock lock(m_Mutex);
        PushPeak(m_PeakHistory, *peak);
        ++m_Reads;
        m_Level = SoundLevel(m_PeakHistory);
        m_NewestPeak = m_PeakHistory[0];
        // The history is copied and the lock dropped before the spectrum is computed and posted,
        // so that work does not hold up the other loops.
        const PeakHistory history = m_PeakHistory;
        const std::uint64_t reads = m_Reads;
        lock.unlock();
        // An unchanged history posts nothing. shown starts empty, so the first reading always
        // posts.
        if (history != shown) {
            PostSpectrum(calculator, history, reads);
            shown = history;
        }
        lock.lock();
        // Due times advance from the previous due time, not from now, so the 100 ms period does
        // not drift with the time spent working.
        next += kPeakPeriod;
        const auto now = m_Clock.Now();
        if (next < now)
            next = now; // after a stall, no burst of catching-up readings
        if (m_Clock.WaitUntil(lock, m_Wake, next, [this] { return m_StopRequested; }))
            break;
    }
}

void SoundWave::TickLoop() {
    win::SetCurrentThreadName("sound ticks");
    LoopExit exit(m_LoopsRunning, m_Mutex, m_Wake, m_Clock);
    // The first tick is raised at once, before the first pause, so the sender's first step does
    // not wait 480 ms.
    do {
        {
            std::lock_guard lock(m_Mutex);
            m_Tick = true;
        }
        m_Wake.notify_all();
    } while (Pause(kTickPeriodMs));
}

void SoundWave::SenderLoop() {
    win::SetCurrentThreadName("sound sender");
    LoopExit exit(m_LoopsRunning, m_Mutex, m_Wake, m_Clock);
    SoundSender sender(
        *this, [this](int ms) { return Pause(ms); }, [this] { return Hear(); }, m_PreviousLevel.load());
    while (m_SenderOn) {
        const int mode = m_SoundMode;
        // Only sound mode 3 steps without the tick; the others wait for it.
        const bool tick = mode != 3;
        if (tick && !TakeTick())
            break;
        // Sent synchronously to the main window, which copies the page's settings into the engine
        // before they are read below. StopLoops keeps handling sent messages, so this call cannot
        // stall a stop.
        SyncPageState();
        // A stop that arrived while the message was being handled ends the loop before a step
        // starts.
        if (!m_SenderOn)
            break;
        const SoundWaveSettings settings = GetLightSettings();
        SenderInputs in;
        in.mode = mode;
        in.tick = tick;
        in.ledCount = settings.ledCount;
        in.curDpiLevel = settings.curDpiLevel;
        sender.Step(in);
        // Copied back after every step so the next start resumes the bar where this run left it.
        m_PreviousLevel = sender.PreviousLevel();
    }
}

void SoundWave::PostSpectrum(SpectrumCalculator& calculator, const PeakHistory& history,
                             std::uint64_t reads) {
    // Checked before the transform so that no spectrum is computed when nothing could show it.
    if (!g_SpectrumPresenter.load() || !m_pPaintManager.load() || !m_hNotifyWnd)
        return;
    const SpectrumValues values = calculator.Compute(history);
    PostFrame({values.begin(), values.end()}, reads);
}

void SoundWave::PostFrame(std::vector<float> values, std::uint64_t reads) {
    if (!g_SpectrumPresenter.load() || !m_pPaintManager.load() || !m_hNotifyWnd)
        return;
    // lParam carries the run number that OnNotifyWindowMessage checks.
    win::PostMessageOwned(m_hNotifyWnd, kSpectrumMessage,
                          std::make_shared<SpectrumFrame>(SpectrumFrame{std::move(values), reads}),
                          static_cast<win::LPARAM>(m_Run.load()));
}

void SoundWave::ClearSpectrum() {
    // An empty value list with zero reads is the frame that gives the view its empty look.
    PostFrame({}, 0);
}

// ---- stopping, the page's settings and the restore ----

void SoundWave::SyncPageState() {
    // Does nothing when no main window is set or when it is gone.
    const win::HWND main = m_hMainWnd.load();
    if (main && win::IsWindow(main))
        win::SendMessage(main, brisling::WM_SYNC_PAGE_STATE, 0, 0);
}

void SoundWave::StopLoops() {
    // With m_SenderOn false, the sender loop leaves at its next check, even between waits.
    m_Started = false;
    m_SenderOn = false;
    {
        std::lock_guard lock(m_Mutex);
        m_StopRequested = true;
    }
    m_Wake.notify_all();
    // The sender may be waiting for this thread to handle message 2062.
    for (;;) {
        {
            std::unique_lock lock(m_Mutex);
            // Waits for the loop count in 1 ms slices. Between slices it handles messages sent to
            // this thread, so a sender blocked in SyncPageState can return and exit.
            if (m_Wake.wait_for(lock, 1ms, [this] { return m_LoopsRunning.load() == 0; }))
                break;
        }
        win::ProcessPendingSends();
    }
    for (std::thread& t : m_Threads)
        t.join();
    // Cleared so that a later StopLoops joins nothing and OnNotifyWindowMessage sees the run as
    // already stopped.
    m_Threads.clear();
}

void SoundWave::Restore() {
    const hid::Handle handle = g_hDevWr.load();
    if (!hid::IsValid(handle))
        return;
    const SoundWaveSettings s = GetLightSettings();
    // The device lock spans the colour, the parameters, the pause and the save, so no other report
    // lands between them.
    hid::DeviceLock lock(handle);
    // The colour is sent only for a DPI level that lies inside the table.
    if (s.curDpiLevel >= 0 && s.curDpiLevel < kMouseDpiLevels)
        Send(ColourReport(s.curDpiLevel, s.dpiColours[s.curDpiLevel]));
    SoundReport parameters = LightParameterReport(LightCommand{
        s.lightMask, s.ledMode, s.speed, s.direction, kRestoreLedValue, s.brightness, 0, s.symmetry});
    // Bytes 6 and 7 of the built report are overwritten with the fixed restore value.
    parameters[6] = kRestoreValueHigh;
    parameters[7] = kRestoreValueLow;
    Send(parameters);
    // Goes through the engine's clock like every other wait.
    m_Clock.Pause(kAfterParameters);
    // Only the single-mouse program has sound-reactive lighting.
    FindDev channel(EditionProfile::Of(Edition::Brisling));
    (void)channel.SaveConfig(handle);
}

bool SoundWave::Send(const SoundReport& report) {
    const hid::Handle handle = g_hDevWr.load();
    // With no writable device the engine ends itself, and the report is not sent.
    if (!hid::IsValid(handle)) {
        EndOnItsOwn(EndReason::DeviceGone);
        return false;
    }
    bool accepted = false;
    {
        hid::DeviceLock lock(handle);
        // The lock covers only the feature report, not the check below.
        accepted = hid::SetFeature(handle, report.data(), report.size());
    }
    // A refused report is let pass; a device that is gone ends the engine.
    hid::InterfaceInfo info;
    // A refused report alone does not stop the engine. The device counts as gone only when its
    // interface info cannot be read either.
    if (!accepted && !hid::GetInterfaceInfo(handle, &info))
        EndOnItsOwn(EndReason::DeviceGone);
    return accepted;
}

void SoundWave::EndOnItsOwn(EndReason reason) {
    const char* why = reason == EndReason::ServerGone ? "the sound server went away" : "the device went away";
    {
        // The reason stands before the engine shows as stopped.
        std::lock_guard lock(m_SettingsMutex);
        // m_Started is tested and cleared under the settings mutex, so when several loops hit an
        // end, only the first records its reason and posts.
        if (!m_Started)
            return; // not running, or already ending
        m_LastError = why;
        m_Started = false;
    }
    // The loops are only told to stop here. This runs on a loop thread, which cannot join itself,
    // so the join is left to the UI thread.
    m_SenderOn = false;
    {
        std::lock_guard lock(m_Mutex);
        m_StopRequested = true;
    }
    m_Wake.notify_all();
    LogInfo((std::string("SoundWave: stopped, ") + why).c_str());
    // The posted reason and run number let the UI thread decide whether to restore.
    if (m_hNotifyWnd)
        win::PostMessage(m_hNotifyWnd, kEndedMessage, static_cast<win::WPARAM>(reason),
                         static_cast<win::LPARAM>(m_Run.load()));
}

void SoundWave::EnsureNotifyWindow() {
    // The window is created once and reused by later starts.
    if (m_hNotifyWnd && win::IsWindow(m_hNotifyWnd))
        return;
    win::WindowCreateParams params;
    params.className = kNotifyClass;
    params.parent = m_hMainWnd.load();
    // Only the engine's two messages are handled here. The callback captures this, and the
    // destructor destroys the window before the engine goes away.
    params.proc = [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (message == kSpectrumMessage || message == kEndedMessage)
            return OnNotifyWindowMessage(message, wParam, lParam);
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    };
    m_hNotifyWnd = win::CreateWindowEx(params);
}

win::LRESULT SoundWave::OnNotifyWindowMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Suppose run 3 posts a message, and a stop and a start then raise m_Run to 4: the old
    // message's lParam of 3 no longer matches, so it is dropped.
    if (static_cast<unsigned>(lParam) != m_Run.load())
        return 0; // from an earlier run
    if (message == kSpectrumMessage) {
        const SpectrumPresenter presenter = g_SpectrumPresenter.load();
        DuiLib::CPaintManagerUI* paintManager = m_pPaintManager.load();
        // wParam is the frame pointer posted by PostFrame; a zero wParam is skipped.
        if (presenter && paintManager && wParam)
            presenter(paintManager, *reinterpret_cast<const SpectrumFrame*>(wParam));
        return 0;
    }
    // The run ended on its own: its loops are joined here. After the sound
    // server went, the page's lighting goes back to the device.
    std::lock_guard stop(m_StopMutex);
    if (m_Started || m_Threads.empty())
        return 0; // restarted, or stopped meanwhile
    StopLoops();
    ClearSpectrum();
    // After a device loss nothing is restored, since there is no device to send to. After a server
    // loss, the page's settings go back to the device.
    if (static_cast<EndReason>(wParam) == EndReason::ServerGone) {
        SyncPageState();
        Restore();
    }
    return 0;
}
