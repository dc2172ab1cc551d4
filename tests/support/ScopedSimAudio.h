// A sound server in the process, installed as the audio backend for one
// scope; the previous backend comes back when it ends.
//
//   testsupport::ScopedSimAudio audio;
//   audio->Play(std::vector<float>(4800, 0.5f)); // the next reading: 0.5
//   audio->SetServerRunning(false);              // the server goes away
#pragma once

#include <memory>

#include "platform/audio/Audio.h"
#include "platform/audio/sim/SimAudio.h"

namespace testsupport {

class ScopedSimAudio {
public:
    ScopedSimAudio() : sim_(std::make_shared<audio::sim::SimAudio>()) {
        previous_ = audio::SetBackend(audio::sim::MakeBackend(sim_));
    }
    ~ScopedSimAudio() { audio::SetBackend(std::move(previous_)); }
    ScopedSimAudio(const ScopedSimAudio&) = delete;
    ScopedSimAudio& operator=(const ScopedSimAudio&) = delete;

    audio::sim::SimAudio* operator->() { return sim_.get(); }
    audio::sim::SimAudio& sim() { return *sim_; }

private:
    std::shared_ptr<audio::sim::SimAudio> sim_;
    std::shared_ptr<audio::Backend> previous_;
};

} // namespace testsupport
