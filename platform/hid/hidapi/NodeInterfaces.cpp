/*
 * Turns hidraw nodes into interface records. Each top-level collection parsed from a node's report
 * descriptor becomes one NodeInterface, carrying a Windows-style interface path, the physical
 * device key and the collection's input report ids. AllInterfaces walks every node the NodeTree
 * lists, skips nodes whose facts cannot be read, and concatenates the results in node order.
 */
#include "platform/hid/hidapi/NodeInterfaces.h"

#include <cstdio>
#include <iterator>

#include "platform/hid/ReportDescriptor.h"

namespace hid::hidapi {

std::vector<NodeInterface> InterfacesOfNode(const std::string& name, const NodeFacts& facts) {
    std::vector<NodeInterface> out;
    // Collection numbers start at 1 and follow descriptor order. For example, the second
    // collection of node hidraw3 gets COL02 and the suffix hidraw3&2.
    int index = 1;
    for (const Collection& c : ParseReportDescriptor(facts.reportDescriptor)) {
        NodeInterface ni;
        ni.info = InterfaceOfCollection(c, facts.vendorId, facts.productId, facts.product);
        char path[200];
        std::snprintf(path, sizeof path,
                      "\\\\?\\HID#VID_%04X&PID_%04X&COL%02d#%s&%d#{4D1E55B2-F16F-11CF-88CB-001111000030}",
                      facts.vendorId, facts.productId, index, name.c_str(), index);
        ++index;
        ni.info.path = path;
        ni.info.deviceKey = facts.physicalDevice;
        ni.name = name;
        ni.node = facts.devicePath;
        ni.inputReportIds = c.inputReportIds;
        out.push_back(std::move(ni));
    }
    return out;
}

std::vector<NodeInterface> AllInterfaces(NodeTree& tree) {
    std::vector<NodeInterface> out;
    for (const std::string& name : tree.Nodes()) {
        const auto facts = tree.Node(name);
        if (!facts)
            continue;
        auto more = InterfacesOfNode(name, *facts);
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return out;
}

} // namespace hid::hidapi
