// libpulse, loaded when the sound level is first asked for rather than with
// the program: the library and the thirty it needs (D-Bus, libsndfile and
// its codecs…) would otherwise be mapped and relocated before the first
// window appears, and only sound-reactive lighting uses them. Once loaded it
// stays for the rest of the process.
#pragma once

#include <pulse/pulseaudio.h>

#include <string>

namespace audio::pulse {

// The entry points the backend uses, each named after its pa_ function.
#define PULSE_ENTRY_POINTS(X)                                                                                \
    X(context_connect)                                                                                       \
    X(context_disconnect)                                                                                    \
    X(context_errno)                                                                                         \
    X(context_get_server_info)                                                                               \
    X(context_get_sink_info_by_name)                                                                         \
    X(context_get_state)                                                                                     \
    X(context_new)                                                                                           \
    X(context_unref)                                                                                         \
    X(mainloop_dispatch)                                                                                     \
    X(mainloop_free)                                                                                         \
    X(mainloop_get_api)                                                                                      \
    X(mainloop_iterate)                                                                                      \
    X(mainloop_new)                                                                                          \
    X(mainloop_poll)                                                                                         \
    X(mainloop_prepare)                                                                                      \
    X(operation_cancel)                                                                                      \
    X(operation_get_state)                                                                                   \
    X(operation_unref)                                                                                       \
    X(stream_connect_record)                                                                                 \
    X(stream_disconnect)                                                                                     \
    X(stream_drop)                                                                                           \
    X(stream_get_state)                                                                                      \
    X(stream_new)                                                                                            \
    X(stream_peek)                                                                                           \
    X(stream_readable_size)                                                                                  \
    X(stream_set_read_callback)                                                                              \
    X(stream_unref)                                                                                          \
    X(strerror)

struct PulseApi {
#define PULSE_ENTRY_POINT_MEMBER(name) decltype(&::pa_##name) name = nullptr;
    PULSE_ENTRY_POINTS(PULSE_ENTRY_POINT_MEMBER)
#undef PULSE_ENTRY_POINT_MEMBER
};

// The loaded library; null with *error set (the loader's reason) when it
// cannot be loaded. Safe from any thread; the first call loads it.
const PulseApi* LoadPulse(std::string* error);

} // namespace audio::pulse
