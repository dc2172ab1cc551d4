// A thread that reads the events of one connection and hands each to a
// handler (on that thread, with the connection locked). Other threads that
// make requests on the connection call Kick afterwards, so that events Xlib
// queued meanwhile are handled too. Stops and joins on destruction.
#pragma once

#include "platform/win/x11/X11Display.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

typedef union _XEvent XEvent;

namespace win::x11 {

class X11EventThread {
public:
    using Handler = std::function<void(XEvent&)>;
    X11EventThread(std::shared_ptr<X11Display> display, Handler handler);
    ~X11EventThread();
    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

    void Kick();

private:
    void Run();

    std::shared_ptr<X11Display> m_display;
    Handler m_handler;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace win::x11
