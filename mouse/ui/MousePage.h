// The mouse page as Brisling's main window takes it: the page object with
// its key-assignment panel and sound engine plugged in.
#pragma once

#include <memory>

#include "shell/uikit/DevicePages.h"

std::unique_ptr<IMousePage> MakeMousePage();
