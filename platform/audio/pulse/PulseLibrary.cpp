/*
 * Resolves every entry point in PulseApi from libpulse.so.0, each under its name prefixed with
 * "pa_".
 */
#include "platform/audio/pulse/PulseLibrary.h"

#include "platform/win/ProcessLibrary.h"

namespace audio::pulse {

const PulseApi* LoadPulse(std::string* error) {
    return WIN_LOAD_ENTRY_POINTS(PulseApi, PULSE_ENTRY_POINTS, "pa_", "libpulse.so.0", "PulseAudio", error);
}

} // namespace audio::pulse
