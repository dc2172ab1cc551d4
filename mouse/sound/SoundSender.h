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

// What a step is given when it starts.
struct SenderInputs {
    int mode = 0;
    bool tick = false; // the tick was taken for this step
    int ledCount = 0;
    int curDpiLevel = 0;
};

// What the engine hears at the moment a step reads it.
struct SoundReading {
    int level = 0;      // 0..11
    int newestPeak = 0; // newest history entry, percent
};

class SoundSender {
public:
    // pause(ms) waits and returns false when the sender flag dropped
    // meanwhile: the step then ends.
    using Pause = std::function<bool(int ms)>;
    // read() gives the level and the newest peak as they are now: modes 3
    // and 4 read them when the step starts, mode 2 after the bar's fall.
    using Read = std::function<SoundReading()>;
    // `previousLevel`: where the mode 2 bar stands (the engine keeps it
    // from one run to the next).
    SoundSender(SoundWave& engine, Pause pause, Read read, int previousLevel = 0);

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
    Read m_Read;
    int m_PreviousLevel = 0; // mode 2
    bool m_Beat = false;     // mode 3
};
