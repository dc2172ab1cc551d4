// The frame log: with DUI_FRAME_LOG naming a file, the host appends a line
// when one of its windows maps and one for each frame GDK paints for it,
// stamped on CLOCK_MONOTONIC so that another process (the start-up
// benchmark) can set them against the moment it started the program:
//   <ns> map <window class>
//   <ns> frame <window class> <visible controls the frame drew>
// Without the variable nothing is opened and each event costs one test.
#pragma once

#include "platform/win/Window.h"

#include <string>

namespace DuiLib {
class CPaintManagerUI;
}

namespace DuiLib::gtk {

class FrameLog {
public:
    // The log of this process; null when DUI_FRAME_LOG is unset or its file
    // cannot be opened.
    static FrameLog* Get();

    explicit FrameLog(int fd) : m_fd(fd) {}
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void Map(win::HWND hwnd);
    void Frame(win::HWND hwnd, int controls);

    // Controls of the window's tree that are shown and lie in its client
    // area: what a frame painted now draws.
    static int VisibleControls(const CPaintManagerUI& manager);

private:
    void Write(const std::string& line);
    int m_fd;
};

} // namespace DuiLib::gtk
