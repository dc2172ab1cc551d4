// The keyboard's writer: the ids and the register base read from the
// keyboard, the image at that base in runs of at most 8 bytes inside 8-byte
// blocks, the save on the same keyboard, then its name and ids. It holds
// its own copy of the keyboard's device object.
#pragma once

#include "device/DeviceWriter.h"
#include "keyboard/KeyboardApply.h"

class KeyboardWriter : public DeviceWriter {
public:
    explicit KeyboardWriter(KeyboardApply model) : m_Model(std::move(model)) {}

    DeviceKind Kind() const override { return DeviceKind::Keyboard; }
    ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) override;
    // An image that does not fit (or a macro that cannot be written) posts
    // WM_MAX_DATA_WARN to the owner window.
    BuiltImage BuildImage() override;
    // The mode just written carries over to the next image.
    ApplyResult WriteAfterImage(FindDev& channel, hid::Handle handle) override;
    // Then the keyboard carries its name and the ids just read from it.
    std::optional<IdentityAfterImage> IdentityToWrite() const override;

    const KeyboardApply& Model() const { return m_Model; }
    KeyboardApply& Model() { return m_Model; }

private:
    KeyboardApply m_Model;
    bool m_IdentityRead = false;
    int m_Base = 0;
};
