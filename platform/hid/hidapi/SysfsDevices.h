// The interfaces (top-level collections) of the hidraw nodes, read from
// sysfs: ids and report descriptor of the HID device, product string and
// identity of the USB device above it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"

namespace hid::hidapi {

struct NodeInterface {
    InterfaceInfo info;
    std::string node; // "/dev/hidrawN"
    std::set<std::uint8_t> inputReportIds;
};

// Interfaces of one node by its name ("hidraw3"); empty when unreadable.
std::vector<NodeInterface> InterfacesOfNode(const std::string& name);
// Interfaces of every hidraw node.
std::vector<NodeInterface> AllInterfaces();

} // namespace hid::hidapi
