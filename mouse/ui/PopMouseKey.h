// The key-assignment panel of the mouse page: it changes what one mouse
// button does. It is no window: it drives the controls of the page's key
// sub-page ("ver_mousekeysel") through the main window's paint manager,
// edits the key entry of one button in the current profile of the loaded
// settings, and reports each commit to the main window with WM_POPSET_VALUE
// (wParam 1, lParam 1 applied or 2 cancelled), which the page answers by
// showing the entry's text on the button.
//
// Besides the function pages it records key combinations as shortcut
// macros (code 100) and edits the gun macros (code 150 + n); the page hands
// both to the settings model when it applies.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "device/FindDev.h"
#include "macro/MacroRecords.h"
#include "macro/MacroStore.h"
#include "mouse/MouseConfigData.h"
#include "mouse/ui/ComboKeyCapture.h"
#include "mouse/ui/GunMacroFields.h"
#include "mouse/ui/KeyCombination.h"
#include "mouse/ui/KeyEntries.h"
#include "mouse/ui/MouseKeyPanel.h"
#include "platform/dui/UIlib.h"

class PopMouseKey : public MouseKeyPanel {
public:
    PopMouseKey();
    ~PopMouseKey() override;
    PopMouseKey(const PopMouseKey&) = delete;
    PopMouseKey& operator=(const PopMouseKey&) = delete;

    // Binds the panel to a key button and fills the controls. The settings
    // and the macro store belong to the page and outlive the binding. A
    // recording that runs ends here.
    void InitForKey(DuiLib::CControlUI* keyButton, MouseConfigData& config, MacroStore& store,
                    DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd, const DuiLib::CDuiString& title,
                    const DuiLib::CDuiString& onlyOneKey, const DuiLib::CDuiString& messageOK,
                    const DuiLib::CDuiString& messageCancel, const DuiLib::CDuiString& noRandomDelay,
                    int interaction, int selDevice, std::vector<DevEntry> devices,
                    const DuiLib::CDuiString& onlyLeft, const DuiLib::CDuiString& textCombo) override;

    // Every notification of the panel's controls (the page routes them).
    void Notify(DuiLib::TNotifyUI& msg) override;
    // A key of the recorder's capture: virtual key, scan code (0xE000 added
    // for an extended key), 256 down or 257 up.
    void ShowRecordKey(std::uint32_t vk, std::uint32_t scanCode, int message) override;
    // Commits the choice of the open page into the key entry; returns the
    // text shown on the button, empty when nothing was stored.
    DuiLib::CDuiString ApplySelection();

    // Ends a recording: the recorder's option is deselected, the capture
    // removed and the confirm button enabled when a combination is shown.
    // The page calls it when the user clicks outside the recorder.
    void StopRecording();
    bool IsRecording() const { return m_Capture != nullptr; }

    // Gun macros (from the gun presets) and the gun the controls show.
    void SetGunMacros(const std::vector<MacroInfo>& guns) override;
    const std::vector<MacroInfo>& GunMacros() const override { return m_GunMacros; }
    unsigned CurrentGun() const override { return m_CurGun; }
    // Recorded shortcut macros, profile -> device key index -> macro (the
    // page seeds them with the device's saved combinations, so an Apply
    // never drops those).
    void SetShortcutMacros(ComboMacroMap macros) override { m_ShortcutMacros = std::move(macros); }
    const ComboMacroMap& RecordedShortcuts() const override { return m_ShortcutMacros; }

private:
    // ---- binding and pages (PopMouseKey.cpp)
    DuiLib::CDuiString EntryName() const;
    MouseKeyRecord* Entry();
    bool RegisterImageDevice() const;
    void ClearMacroFields();
    void SelectCodeEntry(int code);
    void FillGroupList(int selected);
    void FillMacroList(int group, int selected);
    bool RefuseOnlyLeftClick();
    void OnClick(DuiLib::TNotifyUI& msg);
    void OnItemClick(DuiLib::TNotifyUI& msg);
    void PostResult(int result);
    void SendResult(int result);
    int ShowBox(const DuiLib::CDuiString& text);
    bool Store(const KeyChoice& choice);

    // ---- left-button macro (PopMouseKey.cpp)
    void UpdateLeftMacro(bool toggle);
    void ShowLeftMacroColours();
    void OnLeftMacroClick();

    // ---- key-combination capture (PopMouseKeyCombo.cpp)
    bool HasRecorder() const;
    std::optional<KeyChoice> CommitCombination();
    void OnRecorderClick();
    void UpdateRecordConfirm();
    int DeviceKeyIndex() const;
    const MacroInfo* StoredShortcut() const;

    // ---- gun macros (PopMouseKeyGun.cpp)
    void FillGunControls();
    void ShowGunLoopMode(const MacroInfo& gun);
    void StoreGunValues(bool forced);
    void OnGunEdit(DuiLib::TNotifyUI& msg);
    void OnGunChoice();
    void OnGunClick(const DuiLib::CDuiString& name);
    MacroInfo* CurrentGunMacro();

    std::uint8_t m_MacroBoundAtStart = 0; // the key was bound to a macro at the last binding
    int m_BoundGroup = 0;
    int m_BoundMacro = 0;
    DuiLib::CTabLayoutUI* m_pSwitch = nullptr;
    std::uint8_t m_Ready = 0; // "itemselect" counts only when 1

    KeyCombination m_Combination;
    int m_Recorded = 0; // a combination was captured and not stored yet
    std::unique_ptr<ComboKeyCapture> m_Capture;
    ComboMacroMap m_ShortcutMacros;

    DuiLib::CPaintManagerUI* m_pm = nullptr;
    int m_CurCode = 0;
    int m_CurButton = 0;
    int m_MacroBound = 1;
    unsigned m_CurGun = 0;
    MacroStore* m_Store = nullptr;
    MouseConfigData* m_Config = nullptr;
    DuiLib::CControlUI* m_KeyButton = nullptr;
    DuiLib::HWND m_hMainWnd = nullptr;

    DuiLib::CDuiString m_Title, m_OnlyOneKey, m_MessageOK, m_MessageCancel, m_OnlyLeft, m_NoRandomDelay,
        m_TextCombo;
    int m_Interaction = 0;
    int m_SelDevice = 0;
    std::vector<DevEntry> m_Devices;
    std::vector<MacroInfo> m_GunMacros;
};
