// One connection to the X server, owned. Each X11 service keeps its own
// connection, so that a service thread never shares Xlib state with the UI
// toolkit; requests from several threads go through lock().
#pragma once

#include <memory>
#include <mutex>

typedef struct _XDisplay Display;

namespace win::x11 {

class X11Display {
public:
    // Null when no display can be opened (name null: $DISPLAY).
    static std::shared_ptr<X11Display> Open(const char* name = nullptr);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Display* get() const { return m_display; }
    unsigned long root() const;
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

private:
    explicit X11Display(Display* display) : m_display(display) {}
    Display* m_display;
    std::mutex m_mutex;
};

// True when $DISPLAY names a server that answers.
bool DisplayAvailable();

} // namespace win::x11
