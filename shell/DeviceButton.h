// A device's button in a main window's device row: the catalogue's three
// pictures, size, margins and tooltip (the device's display name).
#pragma once

#include "device/FindDev.h"
#include "platform/dui/UIlib.h"

// A new button named `name`; `selected` shows the pressed picture as its
// normal one.
DuiLib::CButtonUI* MakeDeviceButton(const DevEntry& entry, const DuiLib::CDuiString& name, bool selected);

// Marks an existing device button as the selected one (its pressed picture
// as the normal one) or not.
void ShowDeviceButtonSelected(DuiLib::CButtonUI& button, const DevEntry& entry, bool selected);
