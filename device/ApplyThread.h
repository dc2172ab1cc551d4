// The apply worker: writes the mouse settings model to the selected device
// on its own thread, one apply at a time (the process-wide apply mutex).
// Devices of the register-image protocol get the whole image; the older
// generations get their direct commands. Progress and the outcome go to a
// sink (the progress window, or a test's).
#pragma once

#include <functional>
#include <thread>

#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "device/MouseApply4th.h"
#include "platform/win/Sync.h"

struct ApplyJob {
    const std::vector<DevEntry>* devices = nullptr; // the device list
    const int* selected = nullptr;                  // index of the selected entry
    MouseApply4th* model = nullptr;
    ApplyProgressSink* sink = nullptr;
};

// Wrenfold's apply: by device kind, the mouse image or the keyboard or pad
// writer (they belong to their pages), without the apply mutex or logging.
struct WrenfoldApplyJob {
    int kind = 1; // 1 mouse, 2 keyboard, 3 pad
    MouseApply4th* mouse = nullptr;
    hid::Handle mouseHandle = hid::kInvalidHandle; // the mouse's write handle
    std::function<ApplyResult(ApplyProgressSink*)> keyboardWriter;
    std::function<ApplyResult(ApplyProgressSink*)> padWriter;
    ApplyProgressSink* sink = nullptr;
};

// Allows one apply at a time across the process.
win::Mutex& ApplyMutex();

// The whole apply on the calling thread; ends with sink->OnApplyFinished.
ApplyResult ApplyThd(const ApplyJob& job);

// Wrenfold's worker; ends with sink->OnApplyFinished.
ApplyResult WrenfoldApplyThd(const WrenfoldApplyJob& job);

// Mode value of the older generations' mode command, from the lighting
// mode and speed.
int LegacyModeValue(int generation, int ledMode, int speed);

// Runs ApplyThd on a thread of its own; joined by Join or the destructor.
class ApplyWorker {
public:
    ApplyWorker() = default;
    ~ApplyWorker() { Join(); }
    ApplyWorker(const ApplyWorker&) = delete;
    ApplyWorker& operator=(const ApplyWorker&) = delete;

    void Start(const ApplyJob& job);
    void Start(const WrenfoldApplyJob& job);
    void Join();

private:
    std::thread thread_;
};
