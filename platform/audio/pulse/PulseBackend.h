// The default output's level from PulseAudio (or a server that speaks its
// protocol, such as PipeWire's): a record stream on the monitor source of
// the default sink, with the server's peak detection. The server is never
// started on demand; when none answers within a short time there is no
// default output.
#pragma once

#include <memory>

#include "platform/audio/Audio.h"

namespace audio::pulse {

std::shared_ptr<Backend> MakeBackend();

} // namespace audio::pulse
