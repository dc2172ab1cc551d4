// The interfaces (top-level collections) of hidraw nodes, as Windows names
// them: "\\?\HID#VID_xxxx&PID_yyyy&COLnn#<node>&<n>#{...}".
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"
#include "platform/hid/hidapi/HidapiParts.h"

namespace hid::hidapi {

struct NodeInterface {
    InterfaceInfo info;
    std::string name; // "hidrawN"
    std::string node; // "/dev/hidrawN"
    std::set<std::uint8_t> inputReportIds;
};

// The interfaces of one node from what sysfs tells of it.
std::vector<NodeInterface> InterfacesOfNode(const std::string& name, const NodeFacts& facts);
// The interfaces of every node of the tree.
std::vector<NodeInterface> AllInterfaces(NodeTree& tree);

} // namespace hid::hidapi
