// A device event: what an input-report reader hands to the event consumer.
// Sixteen bytes, four 32-bit integers. The event names its device by its
// index in the device list; whoever needs the device's handle looks it up
// when it handles the event (a handle copied into the event could belong to
// a device that has gone meanwhile).
#pragma once

#include <cstdint>

struct DevEvent {
    std::int32_t devId = 0; // index of the device in the device list
    std::int32_t type = 0;  // DevEventType
    std::int32_t value = 0; // byte 1 of the input report
    std::int32_t extra = 0; // kButtonState: byte 2 of the report (the state)
};
static_assert(sizeof(DevEvent) == 16);

enum DevEventType : std::int32_t {
    kDevEventButtonState = 1, // a button's state; the consumer reports the DPI level
    kDevEventProfile = 2,     // the consumer asks the device for its profile
    kDevEventReport = 4,      // the consumer asks the device for its report, then reports the key
};
