// Runs one apply under the progress window, modally over a window, for
// pages that only hand over the job: the window covers `owner`, starts the
// worker (Brisling: at once, as its start message is posted here) and shows
// the progress. Once the window has closed, a failed apply shows a box
// naming the device and what went wrong, in the language in use; the call
// returns the outcome after it. (Data that does not fit is the exception:
// the writer's own warning says so.)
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
    DuiLib::CDuiString deviceName; // the device written, as the user sees it
};

// The text of the failure box for an outcome: the language file's text of
// the cause with the device named, or `fallback` without one.
DuiLib::CDuiString ApplyFailureText(ApplyResult result, const DuiLib::CDuiString& deviceName,
                                    const DuiLib::CDuiString& fallback);

ApplyResult RunApplyWindow(win::HWND owner, std::function<ApplyJob(ApplyProgressSink*)> makeJob,
                           const ApplyWindowTexts& texts = {});

// The same for a page's request (the mouse page's applies): its texts, where
// given, replace the defaults.
ApplyResult RunApplyWindow(ApplyWindowRequest request);

// The progress window over the owner for work that runs on a thread the
// caller keeps (the shared lighting's worker): `start` hands the work the
// window's sink (ApplyProgressWnd.h, m_StartWork) and returns at once; the
// window shows the progress the work reports and closes on its outcome,
// which is returned. The caller tells the user what went wrong.
ApplyResult RunProgressWindow(win::HWND owner, std::function<void(ApplyProgressSink*)> start);
