// Virtual devices named in a JSON file:
//   {"devices": [{...}, {...}]}   (a top-level array works too)
// The bus knows no kind of device; each entry goes whole to a factory that
// the layer knowing the devices registers, and the device it makes is added
// to the bus.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/hid/sim/SimBus.h"

namespace hid::sim {

// What the devices of a bus are told when they are made: where they keep
// what they save between runs (HID_SIM_STATE for the process; empty: they
// keep nothing) and where their warnings go.
struct DeviceContext {
    std::filesystem::path stateFolder;
    std::function<void(const std::string&)> warn;
};

// Makes the device one entry describes; throws std::exception with a
// message when the entry is malformed.
using DeviceFactory = std::function<MadeDevice(const nlohmann::json& entry, const DeviceContext& context)>;

// The most devices one file may name (each holds its own register memory).
inline constexpr std::size_t kMaxSimDevices = 256;

// Adds the devices of the file in order. Returns false with a message that
// names the file when it is missing or malformed, or names more than
// kMaxSimDevices devices (then none is made); devices made before another
// fault stay.
bool LoadDevices(Bus& bus, const std::filesystem::path& file, const DeviceFactory& factory,
                 const DeviceContext& context, std::string* error = nullptr);

// The factory of the process transport (SimTransport.h). Registered once
// by the layer that knows the devices; a later call replaces it.
void SetDeviceFactory(DeviceFactory factory);

} // namespace hid::sim
