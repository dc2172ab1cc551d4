/*
 * Runs software playback on one worker thread: the loop waits on the playback flags, takes one
 * step table per start request, and Play chooses the output path, runs the passes of the loop
 * mode, then releases held input and reports the end. Every wait also checks m_quit and PassEnds,
 * so Stop can cut a playback short at any step or delay.
 */
#include "mouse/SoftwareMacroPlayer.h"

#include "core/Log.h"
#include "macro/PlayMacroStep.h"
#include "platform/win/Debug.h"

#include <algorithm>
#include <utility>

SoftwareMacroPlayer::SoftwareMacroPlayer(const EditionProfile& edition, MacroPlayback& playback,
                                         PlaybackClock& clock, std::function<bool()> playsOnDevice)
    : m_playback(playback), m_clock(clock), m_playsOnDevice(std::move(playsOnDevice)),
      m_random(std::random_device{}()), m_deviceInput(edition) {}

SoftwareMacroPlayer::~SoftwareMacroPlayer() {
    Stop();
}

bool SoftwareMacroPlayer::Start() {
    if (!m_deviceInput.Edition().playsMacrosInSoftware || m_thread.joinable())
        return false;
    // Reset before the thread starts, since a player stopped earlier would otherwise leave its new
    // thread's loop at once.
    m_quit = false;
    m_thread = std::thread([this] { SoftWareMacroSendThd(); });
    return true;
}

void SoftwareMacroPlayer::Stop() {
    if (!m_thread.joinable())
        return;
    m_quit = true;
    // Wakes a wait in WaitForStart or in a step delay so the thread sees m_quit instead of
    // sleeping on.
    m_playback.Wake();
    m_thread.join();
}

void SoftwareMacroPlayer::SoftWareMacroSendThd() {
    while (!m_quit) {
        m_playback.WaitForStart([this] { return m_quit.load(); });
        if (!m_quit)
            PlayPending();
    }
}

bool SoftwareMacroPlayer::PlayPending() {
    const std::optional<MacroStepTable> table = m_playback.TakeStart();
    if (!table)
        return false;
    Play(*table);
    return true;
}

void SoftwareMacroPlayer::Play(const MacroStepTable& table) {
    m_loopMode = table.rptType;
    // Decided once per playback, so a device change during the macro does not switch its output
    // path midway.
    m_onDevice = m_playsOnDevice && m_playsOnDevice();
    // Step deadlines count from here: delays of 10 and 20 ms make the next steps due at +10 and
    // +30 ms, however late each wake-up was.
    m_due = m_clock.Now();
    std::set<int> heldKeys;
    // A table without steps skips the loops but still releases and finishes the playback.
    if (table.num > 0)
        PlayLoops(table, heldKeys);
    ReleaseHeld(heldKeys);
    m_playback.FinishPlayback();
}

void SoftwareMacroPlayer::PlayLoops(const MacroStepTable& table, std::set<int>& heldKeys) {
    const MacroPlayback& p = m_playback;
    switch (m_loopMode) {
    case kLoopUntilClick:
        // The toggle is read again before each pass; a stop breaks out even while it stays on.
        while (p.g_MacroToggle == 1 && !m_quit) {
            PlayMacroOnce(table, heldKeys);
            if (p.g_MacroStop == 1)
                break;
        }
        break;
    case kLoopUntilRelease:
        for (int pass = 0; pass < kMaxHeldPasses && p.g_MacroHeld == 1 && !m_quit; ++pass) {
            PlayMacroOnce(table, heldKeys);
            if (p.g_MacroStop == 1)
                break;
        }
        break;
    case kLoopCount:
        for (int pass = 0; pass < table.macRpt && !m_quit; ++pass) {
            PlayMacroOnce(table, heldKeys);
            if (p.g_MacroStop == 1)
                break;
        }
        break;
    case kLoopLatch:
        if (p.g_MacroLatch == 1)
            PlayMacroOnce(table, heldKeys);
        break;
    default:
        PlayMacroOnce(table, heldKeys);
        break;
    }
}

bool SoftwareMacroPlayer::PassEnds() const {
    const MacroPlayback& p = m_playback;
    return m_quit || p.g_MacroStop == 1 || (m_loopMode == kLoopUntilRelease && p.g_MacroHeld == 0) ||
           (m_loopMode == kLoopUntilClick && p.g_MacroToggle == 0) ||
           (m_loopMode == kLoopLatch && p.g_MacroLatch == 0);
}

int SoftwareMacroPlayer::PlayMacroOnce(const MacroStepTable& table, std::set<int>& heldKeys) {
    // Caps the count at kMacroMaxSteps so a larger num never indexes past the step arrays.
    const int steps = std::min<int>(table.num, kMacroMaxSteps);
    int started = 0;
    for (int i = 0; i < steps && !PassEnds(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int state = table.macSta[at];
        const int x = table.extVal[at][0];
        const int y = table.extVal[at][1];
        if (m_onDevice) {
            m_deviceInput.SendDeviceInput(table.macVal[at], state, x, y, table.YStep, table.YStepEn);
        } else {
            const int code = StepInputCode(table.macVal[at]);
            // Only the software path tracks held codes; device input is released by
            // ReleaseAllInput instead.
            if (state == kStatePress)
                heldKeys.insert(code);
            else
                heldKeys.erase(code);
            PlayMacroStep(code, state, x, y, table.YStep, table.YStepEn);
        }
        ++started;
        const int delay = StepDelay(table.macDly[at], table.macSta[at], m_randomDelay.Current(), m_random);
        LogInfo("delay_t:%d", delay);
        m_due += std::chrono::milliseconds(delay);
        // Returns when the step is due or PassEnds holds, so a stop interrupts the delay too.
        m_clock.WaitUntil(m_playback, m_due, [this] { return PassEnds(); });
    }
    return started;
}

void SoftwareMacroPlayer::ReleaseHeld(std::set<int>& heldKeys) {
    if (m_onDevice) {
        m_deviceInput.ReleaseAllInput(m_clock);
    } else {
        // Releases each code still pressed, in ascending order, with zero coordinates.
        for (int code : heldKeys)
            PlayMacroStep(code, kStateRelease, 0, 0, 0, 0);
    }
    heldKeys.clear();
}
