// The product line's devices in the sim devices file (HID_SIM_DEVICES):
//   {"devices": [{"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX1",
//                 "kind": "mouse" | "keyboard" | "pad", "reportWord": 0,
//                 "generation": 0, "profile": 0, "inputReportLength": 64,
//                 "serial": "DEMO-VX1",
//                 "memory": [{"address": 0, "bytes": [1, 2]}]}]}
// vid and pid as hex text or numbers; vid defaults to the line's.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "device/VirtualRegisterDevice.h"

// The register device one entry describes, its memory filled in; throws
// std::exception with a message when the entry is malformed.
hid::sim::MadeDevice MakeRegisterDeviceFromEntry(const nlohmann::json& entry);

// Makes the process's virtual bus build its devices with the above. Done
// once, by the device list; later calls do nothing.
void UseRegisterDevicesOnSim();
