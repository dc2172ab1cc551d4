/*
 * Keeps one process-wide audio backend behind a mutex and creates the PulseAudio one on first use
 * unless SetBackend installed another; the free functions forward to it.
 */
#include "platform/audio/Audio.h"

#include <mutex>

#include "platform/audio/pulse/PulseBackend.h"

namespace audio {

namespace {

std::mutex& BackendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Backend>& Current() {
    static std::shared_ptr<Backend> backend;
    return backend;
}

} // namespace

std::shared_ptr<Backend> CurrentBackend() {
    std::lock_guard lock(BackendMutex());
    if (!Current())
        Current() = pulse::MakeBackend();
    return Current();
}

std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend) {
    std::lock_guard lock(BackendMutex());
    // The previous backend comes back out through the by-value parameter.
    std::swap(Current(), backend);
    return backend;
}

bool HasDefaultOutput() {
    return CurrentBackend()->HasDefaultOutput();
}

std::unique_ptr<OutputMeter> OpenDefaultOutputMeter(std::string* error) {
    return CurrentBackend()->OpenDefaultOutput(error);
}

} // namespace audio
