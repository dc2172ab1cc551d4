// Runs one apply under the progress window, modally over a window, for
// pages that only hand over the job: the window covers `owner`, starts the
// worker (Brisling: at once, as its start message is posted here), shows the
// progress and a failure, and the call returns the outcome once the window
// has closed.
#pragma once

#include <functional>

#include "device/ApplyThread.h"
#include "device/ApplyWindowRequest.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"

struct ApplyWindowTexts {
    DuiLib::CDuiString error{L"Error"};
    DuiLib::CDuiString applyErr{L"The settings could not be written to the device."};
    DuiLib::CDuiString messageOK{L"OK"};
};

ApplyResult RunApplyWindow(win::HWND owner, std::function<ApplyJob(ApplyProgressSink*)> makeJob,
                           const ApplyWindowTexts& texts = {});

// The same for a page's request (the mouse page's applies): its texts, where
// given, replace the defaults.
ApplyResult RunApplyWindow(ApplyWindowRequest request);
