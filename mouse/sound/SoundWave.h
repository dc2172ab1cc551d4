// Sound-reactive lighting: the mouse lighting follows what the computer
// plays. Three loops run while the engine is started:
// - the peak loop reads the default output's peak ten times a second into a
//   106-value history and turns it into a level from 0 to 11; after each
//   reading that changed the history it turns the history into the
//   spectrum's 54 bars and hands them to the UI thread, which shows them in
//   the page's "SpectrumView" (a history that stays as it was, as in
//   silence, keeps the bars shown);
// - the tick loop sets the tick every 480 ms;
// - the sender loop asks the main window for the page's light settings
//   (message 2062, sent) and drives the light-parameter and colour commands
//   of the sound mode (2, 3 or 4) on the selected device.
// SendLightSettings stops the loops (they are joined) and sends the page's
// own light settings back to the device, then saves them there.
//
// Every wait and pause of the engine goes through its clock (SoundClock):
// the steady clock of the process unless one is given.
//
// The engine ends on its own when the sound server or the device goes
// away; after the server went, the UI thread sends the light settings back.
// Start, SendLightSettings and the destructor are called on the UI thread
// (the thread that handles the main window's messages).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mouse/MouseConfigData.h"
#include "mouse/sound/SoundClock.h"
#include "mouse/sound/SoundCommands.h"
#include "mouse/sound/SoundLevel.h"
#include "mouse/sound/SoundSender.h"
#include "platform/win/WindowTypes.h"

namespace DuiLib {
class CPaintManagerUI;
}
namespace audio {
class OutputMeter;
}
class SpectrumCalculator;

// The page's light settings as the engine keeps them (the page copies them
// in on every message 2062).
struct SoundWaveSettings {
    // Per DPI level the three channel values in storage order (0 full, 15 off).
    std::array<ChannelValues, kMouseDpiLevels> dpiColours{};
    int ledCount = 0;
    int curDpiLevel = 0;
    int lightMask = 0; // the seven colour-slot switches, bits 0..6
    int ledMode = 0;
    int speed = 0;
    int direction = 0;
    int brightness = 0;
    std::uint8_t symmetry = 0;

    bool operator==(const SoundWaveSettings&) const = default;
};

// Where the engine starts from: the peak history (the level follows from
// it), where the mode 2 bar stands, and the step of the mode 3 colour cycle.
struct SoundWaveState {
    PeakHistory history{};
    int previousLevel = 0;
    int colourStep = 0; // 0..3
};

// The spectrum of one moment, as the UI thread gets it: the 54 bars and
// the number of peak readings of this run the history held when they were
// computed.
struct SpectrumFrame {
    std::vector<float> values;
    std::uint64_t reads = 0;
};

// Shows spectrum values in the page: called on the UI thread with the paint
// manager the page gave the engine. The UI library of the spectrum view
// installs it at start-up; without one the values are dropped.
using SpectrumPresenter = void (*)(DuiLib::CPaintManagerUI* paintManager, const SpectrumFrame& frame);
void SetSpectrumPresenter(SpectrumPresenter presenter);

class SoundWave {
public:
    SoundWave();
    // An engine on the given clock (it must outlive the engine).
    explicit SoundWave(SoundClock& clock);
    // Stops and joins the loops (the device keeps what it shows).
    ~SoundWave();
    SoundWave(const SoundWave&) = delete;
    SoundWave& operator=(const SoundWave&) = delete;

    // Starts the three loops with the sound mode, paint manager and main
    // window set before, from where the previous run left the engine (its
    // history, the mode 2 bar, the colour step). Does nothing (true) when
    // already started; false when the default output cannot be metered
    // ("no mixer": no sound server answers), and nothing runs then.
    bool Start();
    // The same from the given state (taken only when the loops start).
    bool Start(const SoundWaveState& state);
    // Stops the loops and joins them, takes the page's current settings
    // (message 2062) and sends them: the current DPI level's colour, the
    // light parameters, 100 ms, save, 5 ms, close. The device's lock is held
    // for the whole sequence, so it never lands inside an apply. The
    // spectrum view goes back to its empty look.
    void SendLightSettings();
    // Stops the loops and joins them; sends nothing (the device keeps what
    // it shows, the spectrum view its picture). An apply stops the engine so
    // that it has the device alone.
    void Stop();
    // One light-parameter command on the selected device; false when refused.
    bool SendLevel(int A, int M, int S, int D, int N, int B, int V, int Y);
    // Sound mode 3 with advance: the level's channels take the next colour of
    // a cycle of four; other modes: (0, 15, 15). Then the level's colour
    // command is sent. False when refused or the level is not 0..5.
    bool CycleColor(int level, bool advance);

    // ---- what the page sets ----
    void SetSoundMode(int mode);
    int GetSoundMode() const { return m_SoundMode.load(); }
    void SetPaintManager(DuiLib::CPaintManagerUI* paintManager) { m_pPaintManager = paintManager; }
    DuiLib::CPaintManagerUI* GetPaintManager() const { return m_pPaintManager.load(); }
    void SetMainWindow(win::HWND mainWnd) { m_hMainWnd = mainWnd; }
    void SetLightSettings(const SoundWaveSettings& settings);
    SoundWaveSettings GetLightSettings() const;

    // ---- state ----
    bool IsStarted() const { return m_Started.load(); }
    int GetLevel() const { return m_Level.load(); }
    // Why the last Start failed or the engine last ended on its own ("" when
    // it did not).
    std::string GetLastError() const;

private:
    friend class SoundSender;
    enum class EndReason : int { ServerGone = 1, DeviceGone = 2 };

    bool StartLoops(const SoundWaveState* state);
    void PeakLoop(std::unique_ptr<audio::OutputMeter> meter);
    void TickLoop();
    void SenderLoop();
    // Computes the spectrum of the history and posts it to the UI thread
    // (when a presenter and a paint manager are there to show it).
    void PostSpectrum(SpectrumCalculator& calculator, const PeakHistory& history, std::uint64_t reads);
    // Posts one frame of this run to the UI thread (behind the frames the
    // loops posted before).
    void PostFrame(std::vector<float> values, std::uint64_t reads);
    // The view goes back to its empty look: the sound is no longer followed.
    void ClearSpectrum();
    // Waits ms or until the loops are told to stop; false when they are.
    bool Pause(int ms);
    // Waits for the tick and clears it; false when the loops are told to stop.
    bool TakeTick();
    // The level and the newest peak, read together.
    SoundReading Hear();
    void SyncPageState();
    void StopLoops();
    void Restore();
    bool Send(const SoundReport& report);
    void EndOnItsOwn(EndReason reason);
    void EnsureNotifyWindow();
    win::LRESULT OnNotifyWindowMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    SteadySoundClock m_SteadyClock;
    SoundClock& m_Clock;

    // Flags of the loops.
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_SenderOn{false};
    std::atomic<int> m_Level{0};
    std::atomic<int> m_NewestPeak{0};
    std::atomic<int> m_SoundMode{2};
    std::atomic<DuiLib::CPaintManagerUI*> m_pPaintManager{nullptr};
    std::atomic<win::HWND> m_hMainWnd{nullptr};
    std::atomic<unsigned> m_Run{0}; // which start the loops belong to
    std::atomic<int> m_LoopsRunning{0};
    // Where the mode 2 bar stands, kept from one run to the next.
    std::atomic<int> m_PreviousLevel{0};

    // Stop request, tick and history, under m_Mutex; m_Wake wakes the loops.
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_StopRequested = false;
    bool m_Tick = false;
    PeakHistory m_PeakHistory{};
    std::uint64_t m_Reads = 0; // peak readings of this run

    // The copied light settings and the colour step of sound mode 3.
    mutable std::mutex m_SettingsMutex;
    SoundWaveSettings m_Settings;
    int m_ColorStep = 0;
    std::string m_LastError;

    // Held around stopping (SendLightSettings and an end on its own).
    std::recursive_mutex m_StopMutex;
    std::vector<std::thread> m_Threads;
    // A message-only window of the starting thread: spectrum values and the
    // end on its own reach the UI thread through it.
    win::HWND m_hNotifyWnd = nullptr;
};

// True when the system has an audio output whose level can be read (a sound
// server answers and has a default output).
bool HasAudioMixer();
