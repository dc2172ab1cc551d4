// The three outside parts of the hidapi transport, each behind a small
// interface: the calls of libhidapi-hidraw on one node, the sysfs walk over
// the hidraw nodes, and the udev events of nodes coming and going.
// SystemParts() binds them to the real libraries; tests stand in for the
// kernel with virtual devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hid::hidapi {

// One open hidraw node; closed when destroyed.
class HidrawDevice {
public:
    virtual ~HidrawDevice() = default;
    // hid_send_feature_report and hid_get_feature_report (data[0] is the
    // report id): bytes moved, or -1 on failure.
    virtual int SendFeatureReport(const std::uint8_t* data, std::size_t length) = 0;
    virtual int GetFeatureReport(std::uint8_t* data, std::size_t length) = 0;
    // hid_read_timeout: the bytes of one input report, 0 when none came in
    // time, -1 on failure (a node that is gone fails every call).
    virtual int ReadTimeout(std::uint8_t* data, std::size_t length, int milliseconds) = 0;
};

class HidrawLibrary {
public:
    virtual ~HidrawLibrary() = default;
    // hid_open_path; nullptr when the node cannot be opened.
    virtual std::unique_ptr<HidrawDevice> Open(const std::string& devicePath) = 0;
};

// What sysfs tells of one hidraw node.
struct NodeFacts {
    std::string devicePath;     // "/dev/hidrawN"
    std::string physicalDevice; // the USB device above the node (its sysfs folder)
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::wstring product; // the USB device's product string
    std::vector<std::uint8_t> reportDescriptor;
};

class NodeTree {
public:
    virtual ~NodeTree() = default;
    // Names of the present nodes ("hidraw0", ...).
    virtual std::vector<std::string> Nodes() = 0;
    // nullopt when the node is gone or cannot be read.
    virtual std::optional<NodeFacts> Node(const std::string& name) = 0;
};

// Arrival (added) and removal of a node by name ("hidrawN").
using NodeCallback = std::function<void(bool added, const std::string& name)>;

// Delivers node events while it lives; after its destruction no callback
// runs any more.
class NodeWatch {
public:
    virtual ~NodeWatch() = default;
};

class NodeEvents {
public:
    virtual ~NodeEvents() = default;
    virtual std::unique_ptr<NodeWatch> Watch(NodeCallback callback) = 0;
};

struct Parts {
    std::shared_ptr<HidrawLibrary> library;
    std::shared_ptr<NodeTree> tree;
    std::shared_ptr<NodeEvents> events;
};

// libhidapi-hidraw, /sys/class/hidraw and a libudev monitor.
Parts SystemParts();

} // namespace hid::hidapi
