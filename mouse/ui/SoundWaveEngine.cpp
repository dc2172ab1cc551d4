/*
 * Passes each MouseSoundEngine call through to the SoundWave member. Start sets the sound mode,
 * paint manager and main window before starting the engine, and StorePageState converts the page's
 * settings with ToWaveSettings before handing them over.
 */
#include "mouse/ui/SoundWaveEngine.h"

bool SoundWaveEngine::HasAudioMixer() {
    return ::HasAudioMixer();
}

void SoundWaveEngine::SetPaintManager(DuiLib::CPaintManagerUI* pm) {
    m_Wave.SetPaintManager(pm);
}

void SoundWaveEngine::SetSoundMode(int mode) {
    m_Wave.SetSoundMode(mode);
}

void SoundWaveEngine::Start(int soundMode, DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) {
    m_Wave.SetSoundMode(soundMode);
    m_Wave.SetPaintManager(pm);
    m_Wave.SetMainWindow(mainWnd);
    m_Wave.Start();
}

void SoundWaveEngine::SendLightSettings() {
    m_Wave.SendLightSettings();
}

bool SoundWaveEngine::IsRunning() const {
    return m_Wave.IsStarted();
}

void SoundWaveEngine::Stop() {
    m_Wave.Stop();
}

void SoundWaveEngine::StorePageState(const SoundLightSettings& settings) {
    m_Wave.SetLightSettings(ToWaveSettings(settings));
}

SoundWaveSettings SoundWaveEngine::ToWaveSettings(const SoundLightSettings& settings) {
    SoundWaveSettings s;
    // Only as many DPI colours as both arrays hold are copied; any other engine entries keep their
    // default values.
    for (std::size_t i = 0; i < s.dpiColours.size() && i < settings.dpiColours.size(); ++i)
        s.dpiColours[i] = settings.dpiColours[i];
    s.ledCount = settings.ledCount;
    s.curDpiLevel = settings.currentDpi;
    s.lightMask = settings.colourMask;
    s.ledMode = settings.ledMode;
    s.speed = settings.speed;
    s.direction = settings.direction;
    s.brightness = settings.brightness;
    // The symmetry flag becomes 1 or 0 in the engine's form.
    s.symmetry = settings.symmetry ? 1 : 0;
    return s;
}
