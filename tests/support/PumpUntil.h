// Dispatches the calling thread's messages (it is the UI thread of the
// windows it made) until something holds, or a generous limit passes.
//
//   ASSERT_TRUE(testsupport::PumpUntil([&] { return window.done; }));
#pragma once

#include <chrono>
#include <thread>

#include "platform/win/MessageQueue.h"

namespace testsupport {

// True when pred came to hold, false when the limit passed first.
template <class Pred> bool PumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        win::MSG msg;
        bool any = false;
        while (win::PeekMessage(msg)) {
            win::DispatchMessage(msg);
            any = true;
        }
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace testsupport
