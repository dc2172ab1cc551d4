// Top-level collections of a HID report descriptor, as Windows splits a
// device into interfaces: usage page, usage, report lengths (including the
// report id byte) and the input and feature report ids that belong to each.
// Both transports take their interfaces from here: hidapi from the
// descriptors of the hidraw nodes, sim from those of its virtual devices.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"

namespace hid {

struct Collection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t inputReportLength = 0;
    std::uint16_t outputReportLength = 0;
    std::uint16_t featureReportLength = 0;
    std::set<std::uint8_t> inputReportIds;   // empty when the device uses no ids
    std::set<std::uint8_t> featureReportIds; // likewise
};

std::vector<Collection> ParseReportDescriptor(const std::vector<std::uint8_t>& descriptor);

// The interface a collection of a device makes; path and device key are
// the transport's to fill in.
InterfaceInfo InterfaceOfCollection(const Collection& collection, std::uint16_t vendorId,
                                    std::uint16_t productId, const std::wstring& product);

// True when the collection carries the feature report with this id (id 0
// when the device uses no ids).
bool CarriesFeatureReport(const Collection& collection, std::uint8_t reportId);

} // namespace hid
