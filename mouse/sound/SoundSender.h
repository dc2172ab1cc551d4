// One step of the sound engine's sender loop: the light-parameter and
// colour commands of a sound mode and the pauses between them.
//   mode 2: on a tick, the LED bar falls from the previous level and rises
//           to the current one; quiet sound dims it;
//   mode 3: a beat that alternates two commands at a pace set by the level,
//           the DPI colour cycling every other beat;
//   mode 4: on a tick, speed and brightness by the level.
#pragma once

#include <functional>

class SoundWave;

// What a step reads of the engine.
struct SenderInputs {
    int mode = 0;
    int level = 0;      // 0..11
    int newestPeak = 0; // newest history entry, percent
    bool tick = false;  // the tick was taken for this step
    int ledCount = 0;
    int curDpiLevel = 0;
};

class SoundSender {
public:
    // pause(ms) waits and returns false when the sender flag dropped
    // meanwhile: the step then ends.
    using Pause = std::function<bool(int ms)>;
    SoundSender(SoundWave& engine, Pause pause);

    void Step(const SenderInputs& in);
    int PreviousLevel() const { return m_PreviousLevel; }

private:
    void BarMode(const SenderInputs& in);
    void BeatMode(const SenderInputs& in);
    void LevelMode(const SenderInputs& in);
    // The light-parameter command with A = 127 (every colour slot).
    void Send(int M, int S, int D, int N, int B, int V, int Y);

    SoundWave& m_Engine;
    Pause m_Pause;
    int m_PreviousLevel = 0; // mode 2
    bool m_Beat = false;     // mode 3
};
