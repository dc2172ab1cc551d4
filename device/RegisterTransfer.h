// Writing a built register image to one device through the command channel:
// the device's lock held for the whole transfer, the runs to the device's
// handle with the share written reported after each, then the save on that
// same device (never on whichever device is selected by then). The mouse,
// keyboard and pad writers all end their image this way.
#pragma once

#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "platform/hid/Hid.h"

// Progress told to a sink as OnApplyProgress; nothing without a sink.
RegisterProgress SinkProgress(ApplyProgressSink* sink);

// Writes the image below writeEnd in runs of at most runMax bytes, then the
// save. Written when every run and the save were accepted; a refused run
// ends the transfer at once (DeviceRefused, no save), a refused save gives
// SaveRefused; either failure reports 0. Success reports no 100 of its own:
// the writer says when its whole apply is done.
ApplyResult WriteImageToDevice(FindDev& channel, hid::Handle handle, const RegisterImage& image, int writeEnd,
                               const RegisterProgress& progress, int runMax = kRegisterRunMax);
