// Catches the protocol errors of one connection while it lives (a key grab
// that another client holds answers BadAccess), instead of Xlib's default
// handler ending the process. Errors of other connections go on to the
// handler that was installed before. One trap at a time per process.
#pragma once

#include <mutex>

typedef struct _XDisplay Display;

namespace win::x11 {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer every request so far; true when one of
    // them failed since the trap was set.
    bool Sync();
    int errorCode() const;

private:
    std::unique_lock<std::mutex> m_lock;
    Display* m_display;
};

} // namespace win::x11
