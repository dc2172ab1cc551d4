/*
 * Turns each sender step into light-parameter commands for all colour slots, chosen by sound mode.
 * Mode 2 animates a bar that falls from the stored level and rises to the heard one. Mode 3
 * alternates a dim and a full command and toggles m_Beat between calls. Mode 4 sends one command
 * whose speed and brightness come from a table. Every wait goes through the injected pause, and a
 * false return ends the step at once, so a stop request cuts an animation short; only
 * m_PreviousLevel and m_Beat carry over between steps.
 */
#include "mouse/sound/SoundSender.h"

#include <algorithm>
#include <array>

#include "mouse/sound/SoundWave.h"

namespace {

constexpr int kAllSlots = 127;
constexpr int kFullValue = 0x3FFF;
constexpr int kDimValue = 0x3FEB;

// Mode 2: the fall of the bar takes 392 ms; the rise 87 ms; quiet pauses.
constexpr int kFallMs = 392;
constexpr int kRiseMs = 87;
constexpr int kQuietMs = 240;
constexpr int kLongRise = 6; // above it the rise gets one more pause
// Mode 3: a beat lasts 480 ms at level 0, 480 / (level + 1) ms above.
constexpr int kBeatMs = 480;

// Mode 4: (speed, brightness) for levels 1..7 (7 and above).
struct SpeedBrightness {
    int speed;
    int brightness;
};
// Indexed by level minus one, with levels above 7 clamped to 7: level 9 gives entry 6, which is
// (5, 1).
constexpr std::array<SpeedBrightness, 7> kLevelLook{{{0, 2}, {1, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}}};

} // namespace

SoundSender::SoundSender(SoundWave& engine, Pause pause, Read read, int previousLevel)
    : m_Engine(engine), m_Pause(std::move(pause)), m_Read(std::move(read)), m_PreviousLevel(previousLevel) {}

void SoundSender::Send(int M, int S, int D, int N, int B, int V, int Y) {
    m_Engine.SendLevel(kAllSlots, M, S, D, N, B, V, Y);
}

void SoundSender::Step(const SenderInputs& in) {
    switch (in.mode) {
    case 2:
        BarMode(in);
        break;
    case 3:
        BeatMode(in);
        break;
    case 4:
        LevelMode(in);
        break;
    default:
        break;
    }
}

void SoundSender::BarMode(const SenderInputs& in) {
    if (!in.tick)
        return;
    const auto bar = [&](int n) { Send(6, 1, 1, n, 0, kFullValue, 0); };
    // The sender flag dropped inside a run: the bar stops where it is.
    const auto leave = [&] { Send(9, 1, 1, 11, 3, kFullValue, 0); };
    const int p = m_PreviousLevel;
    // Below 2 there is no fall, and the guard also keeps p - 1 from being zero in the pause below.
    // With p = 5 the bar steps 5, 4, ... 0, each step followed by 392 / 4 = 98 ms.
    if (p >= 2) {
        for (int n = p; n >= 0; --n) {
            bar(n);
            if (!m_Pause(kFallMs / (p - 1)))
                return leave();
        }
    }
    // The bar rises to the level heard once it has fallen.
    const SoundReading heard = m_Read();
    const int n = heard.level;
    if (n > 0) {
        // Integer division: n = 4 gives 21 ms before the rise and 21 ms before each of its four
        // steps.
        const int gap = kRiseMs / n;
        if (!m_Pause(gap))
            return leave();
        for (int i = 0; i < n; ++i) {
            if (!m_Pause(gap))
                return leave();
            bar(n < in.ledCount - 1 ? i : in.ledCount);
        }
        if (n > kLongRise && !m_Pause(gap))
            return leave();
    }
    // Reached only when no pause was cut short, so a rise that was stopped leaves the stored level
    // where it was.
    m_PreviousLevel = n;
    // Quiet sound (newest peak at most 1 %) or level 0 dims the whole strip after 240 ms, then
    // sets the bar to 0 after another 240 ms.
    if (heard.newestPeak <= 1 || n == 0) {
        if (!m_Pause(kQuietMs))
            return;
        Send(13, 2, 0, in.ledCount, 0, kDimValue, 0);
        if (!m_Pause(kQuietMs))
            return;
        bar(0);
    }
}

void SoundSender::BeatMode(const SenderInputs& in) {
    const int level = m_Read().level;
    if (level > 0) {
        // Level 3 gives 120 ms per half. Each call sends one half and flips m_Beat only if its
        // pause ran out, and the colour advances after the full half.
        const int beat = kBeatMs / (level + 1);
        if (m_Beat) {
            Send(13, 2, 0, in.ledCount, 0, kDimValue, 0);
            if (!m_Pause(beat))
                return;
            m_Beat = false;
        } else {
            Send(2, 2, 0, in.ledCount, 0, kFullValue, 0);
            if (!m_Pause(beat))
                return;
            m_Engine.CycleColor(in.curDpiLevel, true);
            m_Beat = true;
        }
        return;
    }
    // At level 0 the same alternation runs with its own commands and a fixed 480 ms, and the
    // colour advances after the full half.
    if (m_Beat) {
        Send(2, 2, 0, in.ledCount, 4, kFullValue, 0);
        if (!m_Pause(kBeatMs))
            return;
        m_Beat = false;
        m_Engine.CycleColor(in.curDpiLevel, true);
    } else {
        Send(13, 2, 0, in.ledCount, 3, kFullValue, 0);
        if (!m_Pause(kBeatMs))
            return;
        m_Beat = true;
    }
}

void SoundSender::LevelMode(const SenderInputs& in) {
    if (!in.tick)
        return;
    const int level = m_Read().level;
    if (level <= 0) {
        Send(4, 0, 0, in.ledCount, 3, kFullValue, 1);
        return;
    }
    const SpeedBrightness look = kLevelLook[std::min<std::size_t>(level, kLevelLook.size()) - 1];
    Send(8, look.speed, 0, in.ledCount, look.brightness, kFullValue, 0);
}
