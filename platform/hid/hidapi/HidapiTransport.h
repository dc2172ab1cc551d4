// Real devices through libhidapi-hidraw, hot-plug from udev.
#pragma once

#include <memory>

#include "platform/hid/Hid.h"
#include "platform/hid/hidapi/HidapiParts.h"

namespace hid::hidapi {

// The transport on the system's parts.
std::unique_ptr<Transport> MakeTransport();
// The transport on the given parts (tests).
std::unique_ptr<Transport> MakeTransport(Parts parts);

} // namespace hid::hidapi
