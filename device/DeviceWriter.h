// How settings reach a device: each device kind's folder supplies a writer,
// a table of named operations in the manner of a driver table (read
// identity, build image, write, live frames), and RunDeviceWrite runs them
// on one device with one failure and progress rule. The device link itself
// knows no kind.
//
// A writer holds everything it writes: an apply makes it (a copy of the
// page's model and of the device entry) on the UI thread and hands it to
// the worker, which then touches nothing the UI thread owns.
#pragma once

#include <optional>

#include "device/ApplyProgress.h"
#include "device/DeviceKind.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "platform/hid/Hid.h"

// What building an image gave: the transfer, or why nothing is sent.
struct BuiltImage {
    ApplyResult status = ApplyResult::Written; // anything else: nothing is sent
    ImageTransfer transfer;
};

// How a kind writes the device's name and ids after a complete image.
struct IdentityRule {
    int nameAddress = 0;
    // Ids of 0 count as not read: the write is skipped.
    bool zeroIdsUnread = false;
    // An empty name skips the write; otherwise the device is asked to take
    // it and the write is refused (unless the device already carries it).
    bool emptyNameSkips = false;
    // Debug line when the ids were not read; null for none.
    const char* unreadNote = nullptr;
};

// What the identity write after the image takes: the kind's rule, the name
// and the ids read from this very device at the start of the write.
struct IdentityAfterImage {
    IdentityRule rule;
    DuiLib::CDuiString name;
    int productId = 0;
    int vendorId = 0;
    bool idsRead = false;
};

class DeviceWriter {
public:
    virtual ~DeviceWriter() = default;

    virtual DeviceKind Kind() const = 0;

    // Reads from the device what the image depends on (its ids, its
    // register base). Anything but Written ends the write before a byte is
    // sent.
    [[nodiscard]] virtual ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) = 0;

    // The register image from the writer's own fields and what
    // ReadIdentity found. An image with no runs sends nothing.
    virtual BuiltImage BuildImage() = 0;

    // Sends the built image: the register transfer, then the kind's writes
    // that follow a complete transfer (WriteAfterImage). Devices that take
    // direct commands instead of an image replace the whole step.
    [[nodiscard]] virtual ApplyResult Write(FindDev& channel, hid::Handle handle,
                                            const ImageTransfer& transfer, const RegisterProgress& progress);

    // Writes that follow a complete transfer, before the identity; none by
    // default.
    [[nodiscard]] virtual ApplyResult WriteAfterImage(FindDev& channel, hid::Handle handle);

    // The name and ids the device is to carry after a complete write;
    // nothing for a kind (or program) that writes none.
    virtual std::optional<IdentityAfterImage> IdentityToWrite() const { return std::nullopt; }

    // The short frames that show settings at once without writing the
    // device's memory; none by default. A refused frame is not repeated;
    // false when one was refused.
    [[nodiscard]] virtual bool SendLiveFrames(FindDev& channel, hid::Handle handle);
};

// Sends a transfer to one device: its runs to the handle with the share
// written reported after each, then the save on that same device (never on
// whichever device is selected by then). Written when every run and the
// save were accepted; an invalid image gives BadSettings (nothing sent), a
// refused run DeviceRefused (no later run, no save), a refused save
// SaveRefused.
[[nodiscard]] ApplyResult TransferImage(FindDev& channel, hid::Handle handle, const ImageTransfer& transfer,
                                        const RegisterProgress& progress);

// The identity step after a complete write: the name and ids by the kind's
// rule. Written when they were written or the rule skips them;
// DeviceRefused when the device did not take them.
[[nodiscard]] ApplyResult WriteIdentityAfterImage(FindDev& channel, hid::Handle handle,
                                                  const IdentityAfterImage& identity);

// One write to one device, on the calling thread, with the device's lock
// held throughout so no other sender gets between its reports: identity
// read, image, write, the identity write. The rule for every kind: a failure at any step ends the
// write there and reports 0; a complete write reports 100 and gives
// Written. Without a valid handle nothing is sent (NoDevice).
[[nodiscard]] ApplyResult RunDeviceWrite(DeviceWriter& writer, FindDev& channel, hid::Handle handle,
                                         const RegisterProgress& progress = {});

// The live frames of a writer on one device, under the device's lock;
// false without a valid handle or when a frame was refused.
[[nodiscard]] bool RunLiveFrames(DeviceWriter& writer, FindDev& channel, hid::Handle handle);

// Progress told to a sink as OnApplyProgress; nothing without a sink.
RegisterProgress SinkProgress(ApplyProgressSink* sink);
