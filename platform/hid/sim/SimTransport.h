// The virtual bus as a hid::Transport.
#pragma once

#include <memory>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/SimBus.h"

namespace hid::sim {

// A transport serving the devices of one bus.
std::unique_ptr<Transport> MakeTransport(std::shared_ptr<Bus> bus);

// The process transport for HID_TRANSPORT=sim: a bus with the devices of
// the JSON file named by HID_SIM_DEVICES, if any, made by the device
// factory (SimDevicesFile.h), keeping what they save in the folder named
// by HID_SIM_STATE, if any. When the factory is set only after the bus was
// made, the devices arrive then, with arrival events. With HID_SIM_INPUT
// set, tests play the devices through a socket (SimInputSocket.h).
// Problems go to stderr.
std::unique_ptr<Transport> MakeProcessTransport();

} // namespace hid::sim
