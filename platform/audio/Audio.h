// The level of what the computer plays: the peak of the default audio
// output, read at the caller's pace. The source is a backend chosen once per
// process: PulseAudio (the monitor source of the default sink) unless a test
// or a benchmark installs another one (sim/SimAudio.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace audio {

// Reads one output's level. A meter is used by one thread at a time (made
// on one, read on another is fine): a reading takes, on the reading
// thread, what the source sent since the previous one.
class OutputMeter {
public:
    virtual ~OutputMeter() = default;
    // The largest absolute sample value (0..1) played since the previous
    // reading (since the meter opened for the first one); nothing once the
    // source is gone (the sound server ended, the output was removed).
    virtual std::optional<float> ReadPeak() = 0;
};

// Where the level comes from.
class Backend {
public:
    virtual ~Backend() = default;
    // The backend's name for messages: "pulse" or "sim".
    virtual const char* Name() const = 0;
    // True when a sound server answers and has a default output.
    virtual bool HasDefaultOutput() = 0;
    // A meter on the default output; null with *error set when no sound
    // server answers or it has no default output.
    virtual std::unique_ptr<OutputMeter> OpenDefaultOutput(std::string* error) = 0;
};

// The process-wide backend (PulseAudio until replaced).
std::shared_ptr<Backend> CurrentBackend();
// Replaces the process-wide backend; returns the previous one. Meters that
// are open keep working on the backend that made them.
std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);

// The same on the current backend.
bool HasDefaultOutput();
std::unique_ptr<OutputMeter> OpenDefaultOutputMeter(std::string* error);

} // namespace audio
