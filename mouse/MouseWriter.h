// The mouse's writers for the apply worker. A register-image mouse gets its
// whole image (MouseImageWriter); the older generations get their direct
// commands (MouseCommandWriter). Each holds its own copy of the settings
// model, made on the UI thread by MakeMouseApplyJob.
#pragma once

#include "device/ApplyThread.h"
#include "device/DeviceWriter.h"
#include "mouse/MouseApply4th.h"

// Generation of the devices that take a register image.
inline constexpr int kRegisterImageGeneration = 4;

// Whether a mouse of that generation is written as a register image (the
// older generations take direct commands).
bool TakesRegisterImage(const EditionProfile& edition, int generation);

class MouseImageWriter : public DeviceWriter {
public:
    explicit MouseImageWriter(MouseApply4th model) : m_Model(std::move(model)) {}

    DeviceKind Kind() const override { return DeviceKind::Mouse; }
    // The ids read from the device itself: Brisling's custom-identity flag
    // comes from them; Wrenfold keeps them for the identity write.
    ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) override;
    // An image that does not fit posts WM_MAX_DATA_WARN to the main window.
    BuiltImage BuildImage() override;
    // Where the profile writes the mouse's identity after the image: the
    // device's name (the catalogue name the page copied into the model) and
    // the ids just read from this device. Nothing is written when the ids
    // could not be read or the name is empty, and nothing when the device
    // already holds that identity.
    std::optional<IdentityAfterImage> IdentityToWrite() const override;

    const MouseApply4th& Model() const { return m_Model; }

private:
    MouseApply4th m_Model;
    bool m_IdentityRead = false;
    int m_Pid = 0;
    int m_Vid = 0;
};

class MouseCommandWriter : public DeviceWriter {
public:
    MouseCommandWriter(MouseApply4th model, int generation);

    DeviceKind Kind() const override { return DeviceKind::Mouse; }
    ApplyResult ReadIdentity(FindDev&, hid::Handle) override { return ApplyResult::Written; }
    BuiltImage BuildImage() override { return {}; }
    // Key map, DPI levels, lighting mode and (generation 0) the current
    // level, as direct commands.
    ApplyResult Write(FindDev& channel, hid::Handle handle, const ImageTransfer& transfer,
                      const RegisterProgress& progress) override;

private:
    MouseApply4th m_Model;
};

// The apply of the page's model to a device entry, made on the UI thread:
// the key map and the shortcut macros are prepared on the page's model,
// which the writer then copies. Every mouse is written through the entry's
// own handle when it is present (the job checks it reaches that device).
ApplyJob MakeMouseApplyJob(MouseApply4th& model, const DevEntry& entry, ApplyProgressSink* sink);

// Mode value of the older generations' mode command, from the lighting
// mode and speed.
int LegacyModeValue(int generation, int ledMode, int speed);
