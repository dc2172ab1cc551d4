// Desktop services on an X server: cursor position (XQueryPointer), the work
// area of the current desktop (_NET_WORKAREA, else the whole screen) and the
// double-click time given by the toolkit. File dialogs and message boxes
// need a toolkit: here they answer as cancelled / IDOK, and the UI host
// overrides them.
#pragma once

#include "platform/win/Desktop.h"
#include "platform/win/x11/X11Display.h"

#include <atomic>
#include <memory>

namespace win::x11 {

class X11Desktop : public DesktopServices {
public:
    explicit X11Desktop(std::shared_ptr<X11Display> display);
    POINT GetCursorPos() override;
    RECT GetWorkArea() override;
    UINT GetDoubleClickTime() override { return m_doubleClickTime; }
    std::optional<std::wstring> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
    int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
    bool ActivateProcessWindow(int pid, const std::wstring& title) override;

    void SetDoubleClickTime(UINT ms) { m_doubleClickTime = ms; }

private:
    std::shared_ptr<X11Display> m_display;
    std::atomic<UINT> m_doubleClickTime{400};
};

} // namespace win::x11
