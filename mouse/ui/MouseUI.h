// The mouse settings page of Brisling: a plain object inside the main
// window (no window of its own) that owns what the page shows and edits:
// the loaded settings of the selected mouse, the settings model written to
// the device, the lighting modes of led.json, the key-assignment panel, the
// sound-reactive lighting engine, and the page's texts. It reaches the
// main window's controls through the main window's paint manager.
//
// Its parts live in several files: the object, its texts and the
// per-device initialisation (MouseUI.cpp), filling the controls and the
// layout (MouseUIControls.cpp), profiles, key buttons and macro bindings
// (MouseUIKeys.cpp), value edits, DPI levels and sound mode
// (MouseUIValues.cpp), the notifications and clicks (MouseUINotify.cpp),
// the "More" menu's import, export and reset and the page's save
// (MouseUISettings.cpp), and Apply (MouseUIApply.cpp).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apply/UnappliedSettings.h"
#include "device/ApplyWindowRequest.h"
#include "device/DeviceTarget.h"
#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigData.h"
#include "mouse/ui/LedModeTable.h"
#include "mouse/ui/MouseConfigExchange.h"
#include "mouse/ui/MouseKeyPanel.h"
#include "mouse/ui/MouseSoundEngine.h"
#include "platform/dui/UIlib.h"
#include "platform/win/AtomicFile.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"

class MouseUI : public IMousePage {
public:
    MouseUI();
    ~MouseUI() override;

    // The key-assignment panel and the sound engine the page works with.
    void SetKeyPanel(std::unique_ptr<MouseKeyPanel> panel);
    void SetSoundEngine(std::unique_ptr<MouseSoundEngine> engine);
    // What shows the apply progress window (the program's); without one an
    // Apply saves the files but writes nothing to the mouse.
    void SetApplyWindow(ApplyWindowRunner runner);

    // ---- what the main window calls (IMousePage) ----
    void Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd, MacroStore* macros) override;
    void SetDeviceList(const std::vector<DevEntry>* devices, const int* selected) override;
    std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) override;
    void RefreshDevice() override;
    void InitMousePage() override;
    void SaveMouseSettings() override;
    void SetLanguageTexts(const LanguageTexts& texts) override;
    void OnLanguageChanged() override;
    bool IsApplying() const override { return m_Applying; }
    void OnNotify(DuiLib::TNotifyUI& msg) override;
    void OnMainWindowMouse(DuiLib::UINT message, DuiLib::CControlUI* underCursor, bool& handled) override;
    void CloseDropDowns() override;
    void SelectDpiLevel(int level) override;
    void SelectProfile(int profile) override;
    void SelectLedMode(int mode) override;
    void ChangeProfile(int profile) override;
    void StorePageState() override;
    void SetResetting(bool resetting) override { m_Resetting = resetting ? 1 : 0; }
    void SetBusy(bool busy) override { m_Busy = busy ? 1 : 0; }

    // ---- object and initialisation (MouseUI.cpp) ----
    // Binds the page to the main window and its macro store, loads the
    // settings model's presets and the key names, and returns the names of
    // the controls the page's layout files place.
    std::vector<DuiLib::CDuiString> LoadLanguageText(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd,
                                                     MacroStore* macros);
    // Takes the page's texts from the [Mouse] pairs.
    void SetLanguageTexts();
    // Reads <folder>/Config/MouseConfig.json into the loaded settings.
    void LoadMouseConfig(const DuiLib::CDuiString& folder);
    // Writes the settings to `file` atomically; a failed write keeps the old
    // file and gives false and the cause in *error.
    bool SaveMouseConfig(const MouseConfigData& config, const std::filesystem::path& file,
                         std::string* error);

    // ---- controls and layout (MouseUIControls.cpp) ----
    void LoadLedTable();
    void FillLedModeList();
    void ApplyLedModeControls(int mode);
    void RefreshDpiControls();
    void RefreshLightControls();
    std::vector<DuiLib::CDuiString> LoadMousePositions(const DuiLib::CDuiString& folder);

    // ---- profiles, key buttons and macro bindings (MouseUIKeys.cpp) ----
    void ShowProfileKeyTexts();
    void SelectKeyForEdit(DuiLib::CControlUI* sender, DuiLib::CDuiString name);
    void RefreshKeyTexts();
    // The text of a macro assignment in profile `profile` ("Macro_Null"
    // when the macro is gone).
    DuiLib::CDuiString GetMacroAssignText(const DuiLib::CDuiString& groupGuid,
                                          const DuiLib::CDuiString& macroGuid, int prefixFlag,
                                          int profile) const;
    // Where a macro assignment of profile `profile` leads, first match
    // wins: a macro of the store (group and macro GUID), a gun macro (macro
    // GUID), a recorded key combination of that profile (macro GUID).
    enum class AssignedKind { Store, Gun, Combination };
    struct AssignedMacro {
        const MacroInfo* macro = nullptr;
        AssignedKind kind = AssignedKind::Store;
    };
    AssignedMacro FindAssignedMacro(const DuiLib::CDuiString& groupGuid, const DuiLib::CDuiString& macroGuid,
                                    int profile) const;
    void UpdateMacroBindings();
    const MacroInfo* SoftwareMacro(int code, const DuiLib::CDuiString& groupGuid,
                                   const DuiLib::CDuiString& macroGuid, int profile) const override;

    // ---- value edits, DPI levels and sound mode (MouseUIValues.cpp) ----
    void ToggleDpiLevel(const DuiLib::CDuiString& name);
    void OnSelectChanged(DuiLib::CControlUI* option);
    void OnItemSelect(DuiLib::CControlUI* control);
    void OnValueChanged(DuiLib::CControlUI* slider);
    void SetSoundMode(int restore);
    void StartSoundWave();

    // ---- notifications and clicks (MouseUINotify.cpp) ----
    void OnMousePageClick(DuiLib::CControlUI* sender);
    // "PopSetValue" and "popcolor_ok".
    void OnPopupResult(DuiLib::TNotifyUI& msg);
    // Wrenfold's profile box and list of lighting effects ("itemselect").
    void OnWrenfoldItemSelect(DuiLib::CControlUI* control);
    // The colour picker for the colour button `name`.
    void OpenColourPicker(const DuiLib::CDuiString& name);
    // Keeps the key buttons' and marks' look in step with the selected key.
    void SelectKeyButton(DuiLib::CDuiString name);

    // ---- "More" menu and the page's save (MouseUISettings.cpp) ----
    void OnMouseMenu(DuiLib::CControlUI* sender, DuiLib::TNotifyUI& msg);
    // Takes the key-name table in the language in use ("MouseFunctionText"
    // of LanguageText.json) and puts the names on the keys.
    void LoadKeyNames();

    // ---- Apply (MouseUIApply.cpp) ----
    // The Apply button: saves the page's files, then applies (the file
    // and the mouse kept in step by UnappliedSettings).
    void OnApplyClick();
    // Writes the settings to the mouse under the progress window; returns
    // when the write has ended, with its outcome (nothing when it did not
    // start: another one runs).
    std::optional<ApplyResult> ApplyMouseConfig();

    // ---- state (read by the main window and tests) ----
    MouseConfigData& Config() { return m_MouseConfig; }
    const LedModeTable& LedModes() const { return m_LedModes; }
    MouseApply4th& Model() { return m_MouseApply4th; }
    int SelectedKeyIndex() const { return m_SelKeyIndex; }
    // Wrenfold: the key-selection popup the page has open (null when none).
    DuiLib::HWND KeyPopupWindow() const { return m_hKeyPopup; }
    DuiLib::CControlUI* SelectedKeyButton() const { return m_pSelKeyButton; }
    const DuiLib::CDuiString& DevicePath() const { return m_DevicePath; }
    bool IsBusy() const { return m_Busy != 0; }

private:
    // The page's message texts, filled from the [Mouse] pairs.
    struct MessageTexts {
        DuiLib::CDuiString jsonWarn, tip, onlyOneKey, messageOK, messageCancel, noDevice, closeWarn,
            soundWarn, onlyLeft, noRandomDelay, chooseFirst, chooseFix, reopenWarn, reopenEnd, textCombo,
            mouseBkText, mouseBkText2, saveErr, resetErr, applyBusy, applyErr, error;
    };
    // What the shared page operations (exchange files, lighting controls)
    // work with.
    struct ControlState {
        DuiLib::CDuiString deviceFolder;
        LedModeTable ledModes;
        ExchangeTexts texts;
    };

    MacroStore& Macros();
    int SelectedDeviceKind() const; // IsStore of the selected device
    void ShowJsonWarning();
    void ShowNotice(const DuiLib::CDuiString& text);
    // The settings model from a copy of the loaded settings and of the
    // macro store (Wrenfold: and the catalogue name).
    void LoadModelFromPage();
    // The key panel's gun macros, gun and recorded key combinations go to
    // the settings model (the key pages that have them).
    void TakeKeyPanelEdits();
    // Wrenfold: the catalogue name of the selected device becomes the
    // model's device name.
    void TakeCatalogueName();
    // The macro store's record of this mouse's bound macros is rebuilt and
    // the main window saves it.
    void PublishMacroBindings();
    std::filesystem::path ConfigFile() const; // <device folder>/Config/MouseConfig.json
    // Reads the device's files and fills the page: with the files' settings,
    // or with `edits` made of them earlier.
    void FillPage(const MouseConfigData* edits);
    // The presets of the key panel the page has (Brisling's gun macros or
    // recorded key combinations); false when one was not written.
    bool SaveKeyPresets();
    // MouseConfig.json takes the page's settings; false with the cause.
    bool SaveSettingsFile(std::string* error);
    // Whether an apply may start now; when not, the user is told.
    bool ReadyToApply();
    // The apply under the progress window (ReadyToApply said yes).
    ApplyResult WriteToMouse();
    UnappliedSettings::SaveFailureBox SaveFailureBox() const;
    // The shown device's edits that its settings file does not hold are
    // kept for when it is shown again.
    void KeepUnsavedEdits();
    // True when the page's key panel is the gun-macro kind ("opt_MouseKey_Gun")
    // or the key-combination kind ("opt_MouseKey_Keyboard").
    bool HasGunPage() const;
    bool HasKeyboardPage() const;
    // Builds the key panel of the device's kind into "ver_mousekeysel".
    void BuildKeyPanel(bool gun);
    // Click handlers of single controls.
    void ToggleBackgroundLight();
    void ToggleSoundRunning();
    void ToggleLedColourSlot(const std::wstring& name);
    void ToggleSymmetry(DuiLib::CControlUI* box);
    void OpenMoreMenu(DuiLib::CControlUI* sender);
    void OnSoundOptionClick();
    // The "More" menu's commands.
    void ImportSettings();
    void ExportSettings();
    void ResetSettings();
    // The selected key button is bound again and shows the reset settings.
    void ReselectAfterReset();
    void ApplyBackgroundLight(bool requireLabel);
    // The picture the lighting preview shows: the lit mouse while the
    // background light is on, else the current lighting mode's picture.
    DuiLib::CDuiString PreviewPicture(bool backgroundLight) const;
    void RebindKeyPanel();
    // Wrenfold: the key-selection popup for the clicked key button, opened
    // beside it; the current profile's only left click is refused.
    void OpenKeyPopup(DuiLib::CControlUI* sender);
    // Closes the open key-selection popup: at once, or (from inside the
    // popup's own notification) once the popup's handler has returned.
    void CloseKeyPopup(bool now);
    // Shows the key panel in place of the hint (and the picture), or hides it.
    void ShowKeyPanel(bool show);
    bool InKeyPanel(const DuiLib::CControlUI* control) const;
    // The level becomes the current one; the slider and its label show it.
    void MakeDpiLevelCurrent(int level);
    // Colour buttons enabled by their slots (all seven in mode 11).
    void UpdateColourButtons();
    void OnColourChosen(DuiLib::DWORD colour);
    // Shows or hides the lighting-mode list under its button.
    void ToggleLedModeList();
    // Texts the page put on controls itself, taken from the language in
    // use (the effect button, the background-light label, the sound
    // switch's tooltip): set again after a language change.
    void ShowCopiedTexts();
    SoundLightSettings PageLightSettings() const;
    DuiLib::CDuiString GearText(int gear) const;
    // The name a key bound to a macro goes by in the macro's bindings: the
    // function its row showed when the macro was bound (the name the user
    // knows the button by), else the button's factory function.
    DuiLib::CDuiString BoundKeyName(int profile, const DuiLib::CDuiString& key, int defaultCode) const;
    // The bound keys' names again from the bindings the macro store keeps
    // for this mouse (their pairs follow the keys in profile and key order).
    void LearnBoundKeyNames();
    // The DPI slider over the mouse's gears (mouse/DpiGears.h): the gear map
    // of DeviceFeature.ini, one position per gear; in Wrenfold, for a mouse
    // without one, the line's DPI codes at the positions of DpiSliderPosition.
    int DpiSliderMax() const;
    int DpiSliderPositionOf(int gear) const;
    int DpiGearAt(int position) const;
    // A level's gear held to one the slider can show.
    int HeldDpiGear(int gear) const;
    void SetControlText(const wchar_t* name, const DuiLib::CDuiString& text);
    const DuiLib::CDuiString* MouseText(std::wstring_view key) const;

    std::vector<DuiLib::CDuiString> m_MouseCtrlNames;  // every control the layout files place
    std::vector<DuiLib::CDuiString> m_KeySelCtrlNames; // the key panel's (MouseKeySel.json)
    LedModeTable m_LedModes;
    int m_LedListOpened = 0;
    MouseConfigData m_MouseConfig;
    // What the shown device's settings file holds (as read, saved, or
    // changed by the device itself): the page's settings differ from it
    // while the user has edits not saved.
    MouseConfigData m_SavedConfig;
    // Other devices' edits not saved, by device key, until they are shown
    // again (the program keeps them while it runs).
    std::map<std::wstring, MouseConfigData> m_UnsavedEdits;
    ControlState m_ControlState;
    MacroStore* m_pMacroStore = nullptr;
    std::unique_ptr<MacroStore> m_OwnMacroStore; // when the program has no macro page
    std::unique_ptr<MouseKeyPanel> m_pKeyPanel;
    std::unique_ptr<MouseSoundEngine> m_pSoundWave;
    DuiLib::DWORD m_SelKeyColour = 0;
    DuiLib::DWORD m_SelKeyColourOverride = 0;
    std::vector<DuiLib::CDuiString> m_MarkImages; // selected images of the 13 key marks
    int m_SelKeyIndex = 0;
    TextTable m_MousePairs;   // [Mouse]
    TextTable m_MouseUIPairs; // [MouseUI]
    DuiLib::CControlUI* m_pSelKeyButton = nullptr;
    bool m_KeyPanelOpen = false; // the key panel is open (whichever page the page's tabs show)
    DuiLib::HWND m_hKeyPopup = nullptr; // Wrenfold's key-selection popup while it is open
    DuiLib::CDuiString m_ColourTarget;
    DuiLib::CDuiString m_DevicePath; // ./res/MouseDock/<folder>
    DuiLib::CDuiString m_DeviceName;
    // Bound keys' names by (profile, key-button name); the row's text when
    // the key popup opened, taken as the key's name when it binds a macro.
    std::map<std::pair<int, std::wstring>, DuiLib::CDuiString> m_BoundKeyNames;
    DuiLib::CDuiString m_KeyCaptionAtOpen;
    MouseApply4th m_MouseApply4th{EditionProfile::Of(CurrentEdition())};
    int m_Busy = 0;
    bool m_Applying = false;
    // Whether the mouse holds what the page shows (the settings file's mark
    // and the hint beside Apply).
    UnappliedSettings m_Unapplied{L"label_Mouse_Unapplied"};
    bool m_Chinese = false; // the language in use is Simplified Chinese (key names)
    ApplyWindowRunner m_ApplyWindow;
    DuiLib::CMenuWnd* m_pMoreMenu = nullptr; // the "More" menu opened last (it deletes itself)
    bool m_GunPanel = false;                 // the key panel built into the page is the gun kind
    int m_Resetting = 0;
    MessageTexts m_Texts;
    DuiLib::HWND m_hMainWnd = nullptr;
    DuiLib::CPaintManagerUI* m_pm = nullptr;
    // The device the page shows: every write from the page goes to it.
    DeviceTarget PageTarget() const;

    SelectedDevice m_Device;
    const std::vector<DevEntry>* m_pDevices = nullptr;
};
