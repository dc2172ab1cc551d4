// What a device page hands the program's apply progress window: the window
// the progress window covers, how the apply is made once the window starts
// it, and the texts of the error box. The page does not know the window
// itself (it lives above the pages); the program gives each page a runner.
#pragma once

#include <functional>
#include <string>

#include "device/ApplyThread.h"
#include "platform/win/WindowTypes.h"

struct ApplyWindowRequest {
    win::HWND owner = nullptr; // the main window: the progress window covers it exactly
    // Makes the apply on the UI thread when the window starts it; the sink
    // given is the one the job reports to.
    std::function<ApplyJob(ApplyProgressSink* sink)> makeJob;
    std::wstring errorTitle;   // "Error"
    std::wstring errorText;    // what the error box says when the write failed
    std::wstring errorConfirm; // "MessageOK"
    std::wstring deviceName;   // the device the page shows, named in the failure box
};

// Creates the progress window over the owner, starts the apply and runs the
// window modally; returns the outcome when the apply has ended and the
// window closed.
using ApplyWindowRunner = std::function<ApplyResult(ApplyWindowRequest request)>;
