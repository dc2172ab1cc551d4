/*
 * Create checks that the connection's server has the XInput extension at version 2.0 and builds
 * the service with that extension's major opcode. Start selects raw button press and release
 * events on the root window for all master devices, then starts an event thread whose callback is
 * OnEvent. Stop drops the thread before deselecting. OnEvent keeps only this extension's generic
 * events, turns X button numbers 1 to 9 into raw-input button and wheel flags, and delivers them
 * under a per-device name that DeviceName builds once and caches.
 */
#include "platform/win/x11/X11RawMouse.h"

#include "platform/win/Text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cctype>
#include <fstream>

namespace win::x11 {
namespace {

// Reads one hexadecimal number from the file; a sysfs id file holding "046d" gives 0x046D. It
// returns false, leaving value as it was, when the file cannot be read, holds no hex number, or
// holds more than 16 bits.
bool ReadHex(const std::string& path, std::uint16_t& value) {
    std::ifstream in(path);
    unsigned v = 0;
    if (!(in >> std::hex >> v) || v > 0xFFFF)
        return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

// The string value of a device property ("Device Node"), or "".
std::string DeviceProperty(Display* display, int deviceId, const char* name) {
    // With True the atom is only looked up, never created: a name the server has never interned
    // cannot be on any device, so "" comes back at once.
    Atom prop = XInternAtom(display, name, True);
    if (prop == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // Reads from offset 0 without deleting the property; the returned data is freed whenever it
    // came back, even when its type or format does not match.
    if (XIGetProperty(display, deviceId, prop, 0, 256, False, XA_STRING, &type, &format, &count, &after,
                      &data) == Success &&
        data) {
        // Only an 8-bit string is copied; count is then its length in bytes.
        if (type == XA_STRING && format == 8)
            value.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return value;
}

} // namespace

// Accepts only "/dev/input/event" followed by 1 to 6 digits, so only "event" and digits are put
// into the sysfs path. When the vendor file reads but the product file does not, vid is already
// set although false is returned.
bool UsbIdsOfEventNode(const std::string& node, std::uint16_t& vid, std::uint16_t& pid) {
    const std::string prefix = "/dev/input/event";
    if (node.compare(0, prefix.size(), prefix) != 0 || node.size() == prefix.size() ||
        node.size() > prefix.size() + 6)
        return false;
    for (std::size_t i = prefix.size(); i < node.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(node[i])))
            return false;
    // The last '/' is the one ending the prefix, so "/dev/input/event5" gives
    // /sys/class/input/event5/device/id/vendor and .../product.
    const std::string base = "/sys/class/input/" + node.substr(node.rfind('/') + 1) + "/device/id/";
    return ReadHex(base + "vendor", vid) && ReadHex(base + "product", pid);
}

std::shared_ptr<X11RawMouse> X11RawMouse::Create(std::shared_ptr<X11Display> display) {
    if (!display)
        return nullptr;
    int opcode = 0;
    {
        auto lock = display->lock();
        int event = 0, error = 0;
        if (!XQueryExtension(display->get(), "XInputExtension", &opcode, &event, &error))
            return nullptr;
        // Asks for XI 2.0; anything other than Success (an older XInput on the server) means no
        // service.
        int major = 2, minor = 0;
        if (XIQueryVersion(display->get(), &major, &minor) != Success)
            return nullptr;
    }
    // The constructor is private, so the object is made with new rather than make_shared.
    return std::shared_ptr<X11RawMouse>(new X11RawMouse(std::move(display), opcode));
}

X11RawMouse::X11RawMouse(std::shared_ptr<X11Display> display, int opcode)
    : m_display(std::move(display)), m_opcode(opcode) {}

// Stop runs here so the event thread is gone before the members its callback uses are destroyed.
X11RawMouse::~X11RawMouse() {
    Stop();
}

// Callers hold the connection lock. With on false the mask is all zeros, which replaces the
// earlier selection on the root and so deselects the raw button events; XFlush sends the request
// at once.
void X11RawMouse::Select(bool on) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(m_display->get(), m_display->root(), &mask, 1);
    XFlush(m_display->get());
}

// A second Start while running changes nothing. Events are selected before the thread exists, so
// the thread's first read already sees them.
bool X11RawMouse::Start() {
    if (m_thread)
        return true;
    {
        auto lock = m_display->lock();
        Select(true);
    }
    m_thread = std::make_unique<X11EventThread>(m_display, [this](XEvent& event) { OnEvent(event); });
    return true;
}

void X11RawMouse::Stop() {
    if (!m_thread)
        return;
    m_thread.reset();
    auto lock = m_display->lock();
    Select(false);
}

// The cache is checked under m_namesMutex, but the mutex is not held during the X queries; the
// name is stored afterwards.
std::wstring X11RawMouse::DeviceName(int deviceId) {
    {
        std::lock_guard guard(m_namesMutex);
        auto it = m_names.find(deviceId);
        if (it != m_names.end())
            return it->second;
    }
    // Called on the event thread with the connection locked.
    std::string name;
    int count = 0;
    // vid and pid stay 0 when the device has no "Device Node" property or its ids cannot be read,
    // and the name is built with those zeros.
    XIDeviceInfo* info = XIQueryDevice(m_display->get(), deviceId, &count);
    if (info && count > 0 && info[0].name)
        name = info[0].name;
    if (info)
        XIFreeDeviceInfo(info);
    std::uint16_t vid = 0, pid = 0;
    UsbIdsOfEventNode(DeviceProperty(m_display->get(), deviceId, "Device Node"), vid, pid);
    std::wstring path = RawMouseDeviceName(Utf8ToWide(name), vid, pid);
    std::lock_guard guard(m_namesMutex);
    m_names[deviceId] = path;
    return path;
}

// Events of other extensions are dropped before any data is fetched. Once XGetEventData has loaded
// the cookie, it is freed at the end for every event type, not only raw buttons.
void X11RawMouse::OnEvent(XEvent& event) {
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != m_opcode)
        return;
    if (!XGetEventData(m_display->get(), cookie))
        return;
    if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawButtonRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const bool press = cookie->evtype == XI_RawButtonPress;
        RawMouseInput input;
        // X buttons 1, 2 and 3 are left, middle and right; 8 and 9 are the fourth and fifth
        // buttons. Wheel buttons count on press only: 4 gives +120 and 5 gives -120 on the
        // vertical wheel, 7 gives +120 and 6 gives -120 on the horizontal one. Their releases
        // leave buttonFlags at 0.
        switch (raw->detail) {
        case 1:
            input.buttonFlags = press ? RI_MOUSE_LEFT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_UP;
            break;
        case 2:
            input.buttonFlags = press ? RI_MOUSE_MIDDLE_BUTTON_DOWN : RI_MOUSE_MIDDLE_BUTTON_UP;
            break;
        case 3:
            input.buttonFlags = press ? RI_MOUSE_RIGHT_BUTTON_DOWN : RI_MOUSE_RIGHT_BUTTON_UP;
            break;
        case 4:
        case 5:
            if (press) {
                input.buttonFlags = RI_MOUSE_WHEEL;
                input.wheelDelta = raw->detail == 4 ? 120 : -120;
            }
            break;
        case 6:
        case 7:
            if (press) {
                input.buttonFlags = RI_MOUSE_HWHEEL;
                input.wheelDelta = raw->detail == 7 ? 120 : -120;
            }
            break;
        case 8:
            input.buttonFlags = press ? RI_MOUSE_BUTTON_4_DOWN : RI_MOUSE_BUTTON_4_UP;
            break;
        case 9:
            input.buttonFlags = press ? RI_MOUSE_BUTTON_5_DOWN : RI_MOUSE_BUTTON_5_UP;
            break;
        default:
            break;
        }
        // Nothing is delivered for unmapped buttons or wheel releases, and only delivered events
        // look up a device name.
        if (input.buttonFlags != 0) {
            // sourceid is the physical device that produced the event, not the master device the
            // selection was made on.
            input.deviceName = DeviceName(raw->sourceid);
            Deliver(input);
        }
    }
    XFreeEventData(m_display->get(), cookie);
}

} // namespace win::x11
