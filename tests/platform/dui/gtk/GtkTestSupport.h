// Helpers of the tests that drive the GTK host on a display: skipping
// without one (SKIP_WITHOUT_DISPLAY), running the loop until something holds
// and handling everything that has arrived.
#pragma once

#include "platform/dui/core/PaintManager.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/x11/X11TestSupport.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <thread>

namespace gtktest {

// Handles the posted messages, then one round of GTK's events (so that each
// key's message runs while the key state is as that key left it), as the
// message loop does. True when there was anything.
inline bool HandlePending() {
    bool any = false;
    win::MSG msg;
    while (win::PeekMessage(msg)) {
        if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
            win::DispatchMessage(msg);
        any = true;
    }
    if (g_main_context_iteration(nullptr, FALSE))
        any = true;
    return any;
}

// Handles messages and events until pred holds or a generous limit passes.
template <class Pred> bool PumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        const bool any = HandlePending();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Handles everything that has arrived: the X server has answered (XSync),
// then messages and events until a few rounds bring none.
inline void Drain(Display* d) {
    XSync(d, False);
    for (int idle = 0; idle < 3;) {
        const bool any = HandlePending();
        idle = any ? 0 : idle + 1;
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One GTK host for the suites of a test program (GTK opens the display once),
// ended by ReleaseSuiteHost before the process ends (the UI thread's message
// queue must still exist when the host detaches from it).
inline std::shared_ptr<DuiLib::gtk::CGtkHost>& SuiteHost() {
    static std::shared_ptr<DuiLib::gtk::CGtkHost> host;
    return host;
}

// The suite's host, made on first use and installed as the UI host.
inline std::shared_ptr<DuiLib::gtk::CGtkHost> UseSuiteHost() {
    if (!SuiteHost())
        SuiteHost() = DuiLib::gtk::CGtkHost::Create();
    DuiLib::SetUIHost(SuiteHost());
    return SuiteHost();
}

inline void ReleaseSuiteHost() {
    DuiLib::SetUIHost(nullptr);
    SuiteHost().reset();
}

} // namespace gtktest
