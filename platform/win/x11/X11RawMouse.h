// Raw mouse buttons through XInput 2: raw button events of every pointer
// device (also while another program has the focus), read by an event
// thread of the service's own connection while a window is registered. The
// source device is named with its USB ids when the X server exposes its
// device node.
#pragma once

#include "platform/win/RawMouse.h"
#include "platform/win/x11/X11Display.h"
#include "platform/win/x11/X11EventThread.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win::x11 {

class X11RawMouse : public RawMouseService {
public:
    // Null when the server lacks XInput 2.
    static std::shared_ptr<X11RawMouse> Create(std::shared_ptr<X11Display> display);
    ~X11RawMouse() override;

protected:
    bool Start() override;
    void Stop() override;

private:
    X11RawMouse(std::shared_ptr<X11Display> display, int opcode);
    void OnEvent(XEvent& event);
    void Select(bool on);
    std::wstring DeviceName(int deviceId);

    std::shared_ptr<X11Display> m_display;
    int m_opcode;
    std::mutex m_namesMutex;
    std::map<int, std::wstring> m_names;
    std::unique_ptr<X11EventThread> m_thread; // last: stops first
};

// The USB ids of an evdev node ("/dev/input/event5") from sysfs; false when
// the path is not an event node or the ids are unknown.
bool UsbIdsOfEventNode(const std::string& node, std::uint16_t& vid, std::uint16_t& pid);

} // namespace win::x11
