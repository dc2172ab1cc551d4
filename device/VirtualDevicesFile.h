// The product line's devices in the sim devices file (HID_SIM_DEVICES):
//   {"devices": [{"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX1",
//                 "kind": "mouse" | "keyboard" | "pad", "reportWord": 0,
//                 "generation": 0, "profile": 0, "inputReportLength": 64,
//                 "serial": "DEMO-VX1", "refuseWrites": false,
//                 "memory": [{"address": 0, "bytes": [1, 2]}]}]}
// vid and pid as hex text or numbers; vid defaults to the line's. The
// serial, when given, must be a plain name: it names the device's state file.
// "refuseWrites": true makes a device that answers its identity and probe
// reads but refuses every register write, commit and save (a device whose
// configuration cannot be changed). "stallWrites": true makes a device that
// hangs in each register write: the write gets no answer and fails once
// the host gives it up (five seconds).
// The texts (kind, product, serial) hold at most 126 characters each.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "device/VirtualRegisterDevice.h"
#include "platform/hid/sim/SimDevicesFile.h"

// The register device one entry describes; throws std::exception with a
// message when the entry is malformed. With a state folder, a device with a
// serial powers up with what it saved in an earlier run and keeps what it
// saves from now on; without a state file it starts fresh, with the
// entry's memory, and without an unusable one (cut short, corrupt, or saved
// by another device) too, and a warning then says why.
hid::sim::MadeDevice MakeRegisterDeviceFromEntry(const nlohmann::json& entry,
                                                 const hid::sim::DeviceContext& context);

// Makes the process's virtual bus build its devices with the above. Done
// once, by the device list; later calls do nothing.
void UseRegisterDevicesOnSim();
