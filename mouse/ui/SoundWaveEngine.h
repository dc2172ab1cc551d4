// The mouse page's sound engine over the sound-reactive lighting engine
// (SoundWave): the page's calls handed on, its light settings copied into
// the engine's own form.
#pragma once

#include "mouse/sound/SoundWave.h"
#include "mouse/ui/MouseSoundEngine.h"

class SoundWaveEngine : public MouseSoundEngine {
public:
    bool HasAudioMixer() override;
    void SetPaintManager(DuiLib::CPaintManagerUI* pm) override;
    void SetSoundMode(int mode) override;
    void Start(int soundMode, DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) override;
    void SendLightSettings() override;
    bool IsRunning() const override;
    void Stop() override;
    void StorePageState(const SoundLightSettings& settings) override;

    // The engine (its state is what tests look at).
    const SoundWave& Wave() const { return m_Wave; }

    // The page's light settings in the engine's form.
    static SoundWaveSettings ToWaveSettings(const SoundLightSettings& settings);

private:
    SoundWave m_Wave;
};
