// What the mouse page asks of its key-assignment panel (the panel that
// edits one button's function inside the page, beside the key buttons).
// The page owns one through this interface; without one, choosing a key
// only marks it.
#pragma once

#include <cstdint>
#include <vector>

#include "device/FindDev.h"
#include "macro/MacroRecords.h"
#include "macro/MacroStore.h"
#include "mouse/MouseConfigData.h"
#include "platform/dui/core/PaintManager.h"

class MouseKeyPanel {
public:
    virtual ~MouseKeyPanel() = default;
    // Binds the panel to one key button of the current profile and fills
    // its controls.
    virtual void InitForKey(DuiLib::CControlUI* keyButton, MouseConfigData& config, MacroStore& macros,
                            DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd, const DuiLib::CDuiString& tip,
                            const DuiLib::CDuiString& onlyOneKey, const DuiLib::CDuiString& messageOK,
                            const DuiLib::CDuiString& messageCancel, const DuiLib::CDuiString& noRandomDelay,
                            int interaction, int selectedDevice, std::vector<DevEntry> devices,
                            const DuiLib::CDuiString& onlyLeft, const DuiLib::CDuiString& textCombo) = 0;
    // A notification of one of the panel's own controls (those its layout
    // file lists).
    virtual void Notify(DuiLib::TNotifyUI& msg) = 0;
    // A key the main window captured for the combination recorder: virtual
    // key, scan code, 256 down or 257 up.
    virtual void ShowRecordKey(std::uint32_t vk, std::uint32_t scanCode, int message) = 0;
    // The gun macros the panel edits, replaced by the settings model's.
    virtual void SetGunMacros(const std::vector<MacroInfo>& guns) = 0;
    // The gun macros as the panel has edited them, and the gun it shows.
    virtual const std::vector<MacroInfo>& GunMacros() const = 0;
    virtual unsigned CurrentGun() const = 0;
    // The device's keyboard shortcuts (profile -> device key slot -> macro):
    // handed the device's ComboMac.json when the device opens, then added
    // to by the panel's recordings.
    virtual void SetShortcutMacros(ComboMacroMap macros) = 0;
    virtual const ComboMacroMap& RecordedShortcuts() const = 0;
};
