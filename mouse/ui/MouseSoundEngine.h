// What the mouse page asks of the sound-reactive lighting engine. The page
// owns one through this interface; without one, the page behaves as on a
// system without an audio mixer (sound mode is refused).
#pragma once

#include <array>

#include "mouse/MouseConfigData.h"
#include "platform/dui/core/PaintManager.h"

// The page's light settings as the engine keeps its own copy of them.
struct SoundLightSettings {
    int ledCount = 0;
    int currentDpi = 0;
    std::array<std::array<int, 3>, kMouseDpiLevels> dpiColours{}; // the device's colour nibbles
    int colourMask = 0;                                           // bit i: lighting colour i enabled
    int ledMode = 0;
    int speed = 0;
    int direction = 0;
    int brightness = 0;
    bool symmetry = false;
    bool operator==(const SoundLightSettings&) const = default;
};

class MouseSoundEngine {
public:
    virtual ~MouseSoundEngine() = default;
    // Whether an audio mixer exists and opens.
    virtual bool HasAudioMixer() = 0;
    // Where the engine draws its spectrum (the control "SpectrumView").
    virtual void SetPaintManager(DuiLib::CPaintManagerUI* pm) = 0;
    virtual void SetSoundMode(int mode) = 0;
    // Starts following the audio in the sound mode (2, 3 or 4), reporting
    // to the main window; nothing when it runs already.
    virtual void Start(int soundMode, DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) = 0;
    // Stops and sends the page's normal light settings to the device.
    virtual void SendLightSettings() = 0;
    // Whether the engine follows the audio now.
    virtual bool IsRunning() const = 0;
    // Stops and joins the engine's threads, sending nothing.
    virtual void Stop() = 0;
    // The page's current light settings.
    virtual void StorePageState(const SoundLightSettings& settings) = 0;
};
