// The mouse page as the main window takes it: the page object with its
// key-assignment panel and sound engine plugged in, and the program's
// apply progress window to run its applies in.
#pragma once

#include <memory>

#include "device/ApplyWindowRequest.h"
#include "uikit/DevicePages.h"

std::unique_ptr<IMousePage> MakeMousePage(ApplyWindowRunner applyWindow = {});
