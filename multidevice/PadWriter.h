// The mouse pad's writer: the ids read from the pad, its 26 lighting bytes
// in runs of at most 8 bytes inside 8-byte blocks, the save on the same
// pad, then the name check at 224. It holds its own copy of the pad's
// device object.
#pragma once

#include "device/DeviceWriter.h"
#include "multidevice/PadApply.h"

class PadWriter : public DeviceWriter {
public:
    explicit PadWriter(PadApply model) : m_Model(std::move(model)) {}

    DeviceKind Kind() const override { return DeviceKind::Pad; }
    ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) override;
    BuiltImage BuildImage() override;
    // The name check with the ids read at the start; skipped when that read
    // failed.
    std::optional<IdentityAfterImage> IdentityToWrite() const override;

    PadApply& Model() { return m_Model; }

private:
    PadApply m_Model;
    bool m_IdentityRead = false;
};
