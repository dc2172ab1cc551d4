// How an Apply tells its progress and outcome. The progress window
// implements the sink (bar to the percentage; 0 and an error message on
// failure); tests and the benchmark use their own.
#pragma once

enum class ApplyResult {
    Written,       // every run and the save were accepted
    DeviceRefused, // a run was refused (unplugged device, ...): no save was sent
    SaveRefused,   // the runs went through, the save was refused
    TooLarge,      // the settings do not fit the device memory: nothing sent
    BadSettings,   // a macro stream or the device name does not fit, or the image is invalid: nothing sent
    NoDevice,      // no usable device is selected: nothing sent
    WrongDevice,   // the handle is not the page's device or the writer not of its kind: nothing sent
};

inline bool Succeeded(ApplyResult r) {
    return r == ApplyResult::Written;
}

class ApplyProgressSink {
public:
    virtual ~ApplyProgressSink() = default;
    // Percentage of the register image written so far (0..100).
    virtual void OnApplyProgress(int percent) = 0;
    // The apply is over: success shows 100, a failure 0 and an error. The
    // apply worker calls it when its writer returns; a sink takes the first
    // call as the outcome (a writer may also report it).
    virtual void OnApplyFinished(ApplyResult result) = 0;
};
