#include "platform/audio/pulse/PulseLibrary.h"

#include "platform/win/SharedLibrary.h"

namespace audio::pulse {

namespace {

// The run-time name of the library the headers describe.
constexpr const char* kLibraryName = "libpulse.so.0";

struct LoadedPulse {
    win::SharedLibrary library;
    PulseApi api;
    std::string error; // why it is not usable; empty when it is
};

LoadedPulse Load() {
    LoadedPulse loaded;
    loaded.library = win::SharedLibrary::Open(kLibraryName);
    if (!loaded.library) {
        loaded.error = "PulseAudio could not be loaded: " + loaded.library.GetError();
        return loaded;
    }
#define PULSE_ENTRY_POINT_BIND(name)                                                                           \
    loaded.api.name = loaded.library.Function<decltype(loaded.api.name)>("pa_" #name);                         \
    if (!loaded.api.name && loaded.error.empty())                                                              \
        loaded.error = std::string(kLibraryName) + " has no pa_" #name;
    PULSE_ENTRY_POINTS(PULSE_ENTRY_POINT_BIND)
#undef PULSE_ENTRY_POINT_BIND
    return loaded;
}

} // namespace

const PulseApi* LoadPulse(std::string* error) {
    // Never unloaded: a meter's main-loop thread may run until the process
    // ends.
    static const LoadedPulse* const loaded = new LoadedPulse(Load());
    if (!loaded->error.empty()) {
        if (error)
            *error = loaded->error;
        return nullptr;
    }
    return &loaded->api;
}

} // namespace audio::pulse
