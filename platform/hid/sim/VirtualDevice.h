// What the virtual bus knows of a device: its description (ids, product
// string, serial and report descriptor) and an object that answers its
// feature reports. The bus makes one interface of each top-level collection
// of the descriptor and hands a feature report to the device only when the
// collection it was sent to carries that report id; refusals on request,
// unplugging, input reports and the report log are the bus's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"

namespace hid::sim {

struct DeviceDescription {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::wstring product;
    std::string serial; // part of the interface paths; "" = the bus numbers it
    std::vector<std::uint8_t> reportDescriptor;
};

class VirtualDevice {
public:
    virtual ~VirtualDevice() = default;
    // A set feature report (data[0] is the report id) sent to one of the
    // device's interfaces; false refuses it.
    virtual bool SetFeature(const InterfaceInfo& iface, const std::uint8_t* data, std::size_t length) = 0;
    // A get: data[0] holds the report id on entry, the answer replaces data;
    // false refuses it.
    virtual bool GetFeature(const InterfaceInfo& iface, std::uint8_t* data, std::size_t length) = 0;
    // Whether the device leaves this set report unanswered, as a device that
    // has stopped answering does: the bus then holds the sender as a host
    // holds an unanswered transfer (Bus::kUnansweredLimit) and the report
    // fails; the device never sees it.
    virtual bool LeavesUnanswered(const InterfaceInfo& iface, const std::uint8_t* data,
                                  std::size_t length) const {
        (void)iface;
        (void)data;
        (void)length;
        return false;
    }
};

// A device as a factory makes it: its description and the answering object.
struct MadeDevice {
    DeviceDescription description;
    std::shared_ptr<VirtualDevice> device;
};

} // namespace hid::sim
