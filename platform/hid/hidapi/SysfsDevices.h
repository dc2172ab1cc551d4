// The hidraw nodes as sysfs shows them: ids and report descriptor of the
// HID device, product string and folder of the USB device above it.
#pragma once

#include <memory>

#include "platform/hid/hidapi/HidapiParts.h"

namespace hid::hidapi {

std::shared_ptr<NodeTree> MakeSysfsTree();

} // namespace hid::hidapi
