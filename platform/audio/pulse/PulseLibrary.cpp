#include "platform/audio/pulse/PulseLibrary.h"

#include "platform/win/ProcessLibrary.h"

namespace audio::pulse {

const PulseApi* LoadPulse(std::string* error) {
    return win::LoadForProcess<PulseApi>(
        "libpulse.so.0", "PulseAudio",
        [](const win::SharedLibrary& library, PulseApi& api, std::string& why) {
#define PULSE_ENTRY_POINT_BIND(name) library.Bind("pa_" #name, api.name, why);
            PULSE_ENTRY_POINTS(PULSE_ENTRY_POINT_BIND)
#undef PULSE_ENTRY_POINT_BIND
        },
        error);
}

} // namespace audio::pulse
