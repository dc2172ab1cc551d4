// Real devices through libhidapi-hidraw, hot-plug from udev.
#pragma once

#include <memory>

#include "platform/hid/Hid.h"

namespace hid::hidapi {

std::unique_ptr<Transport> MakeTransport();

} // namespace hid::hidapi
