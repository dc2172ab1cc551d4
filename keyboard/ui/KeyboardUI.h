// The keyboard page of Wrenfold: a plain object of the main window that
// shows and edits the settings of the keyboard on the keyboard tab: the key
// buttons (each given another function or a macro through CPopSetWnd), the
// two knobs (through a small menu), the Fn-row functions, the three lock
// switches, the profiles, the lighting controls and the Import / Export /
// Reset / Apply commands. Everything runs on the UI thread.
//
// The page binds keys to the macros of the program's one macro store (the
// macro page's), so a macro made there can be bound at once; saves write
// KBconfig.json, put the keyboard's bindings into the store and post
// WM_RELOAD_MACROS (wParam 2) so the main window saves the store. Apply and Reset write the keyboard through
// the modal progress window (device kind 2) on the keyboard's own handle.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apply/UnappliedSettings.h"
#include "device/DeviceTarget.h"
#include "keyboard/KBConfigData.h"
#include "keyboard/KBFunctionTable.h"
#include "keyboard/KeyboardApply.h"
#include "macro/MacroStore.h"
#include "platform/dui/UIlib.h"
#include "platform/hid/Hid.h"
#include "uikit/ConfigExchange.h"
#include "uikit/Language.h"

class CPopSetWnd;
class CPopTipWnd;

// The knob-menu items: item name -> knob function code; -1 for another name.
int KnobCodeOfItem(const DuiLib::CDuiString& name);
// The item name of a knob code; empty for codes without an item (4, 5, 6).
DuiLib::CDuiString KnobItemOfCode(int code);

// The lighting modes by name ("Mute" 0 .. "Partition" 11); -1 for another name.
int KBLedModeOfName(const DuiLib::CDuiString& name);
// Which lighting controls a mode shows: the six groups of KBLedModeLayout.
struct KBLedModeControls {
    bool colourButtons = false;
    bool colourEnables = false;
    bool brightness = false;
    bool speed = false;
    bool symmetryDirection = false;
    bool twowayCover = false;
    bool checkAllEnables = false; // the enables hidden and all checked (Wave)
};
// The controls of a mode 0..11; nothing shown for another mode.
KBLedModeControls KBLedModeLayoutOf(int mode);
// The colour panel of a mode and colour type: "SigleUI", "CycleUI",
// "SelUI", "NullUI", or empty (no change).
DuiLib::CDuiString KBLedPanelOf(int mode, int colourType);
// Sets the visibility of the 27 lighting controls for a mode.
void KBLedModeLayout(DuiLib::CPaintManagerUI* pm, int mode);
// Shows or hides the colour-type and colour-choice controls of a panel.
void KBLedColorUI(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& panel);
// Enables the colour button and colour choice of slot n exactly when enabled.
void KBLedShowColorSlot(DuiLib::CPaintManagerUI* pm, int n, int enabled);

class KeyboardUI {
public:
    KeyboardUI();
    ~KeyboardUI();
    KeyboardUI(const KeyboardUI&) = delete;
    KeyboardUI& operator=(const KeyboardUI&) = delete;

    // ---- Set up by the main window ----
    // Binds the page to the main window (whose skin holds the page's
    // skin), builds the key-function table and creates the tip window.
    void Attach(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd);
    // The language file's [Keyboard] and [KeyboardPopUI] sections.
    void SetTextPairs(TextTable keyboard, TextTable popup);
    void ReloadText();
    // The keyboard shown: its folder ("./res/KeyboardDock/<DevFolder>"), its
    // name (bindings and exchange files), the device entry's name and where
    // the keyboard's own write handle is found at the time of a write, with
    // what the worker checks that handle against (none: no check).
    void SetDevice(const DuiLib::CDuiString& devDir, const DuiLib::CDuiString& kbName,
                   const DuiLib::CDuiString& devName, std::function<hid::Handle()> writeHandle,
                   std::function<std::optional<WriteTarget>()> writeTarget = nullptr);

    std::vector<DuiLib::CDuiString> LoadLayout(const DuiLib::CDuiString& devDir);
    // Loads the keyboard's files into the page, its macro bindings checked
    // against the bound macro store.
    void InitKBPage();
    // Binds the macro store the page works on (null: a store of the page's
    // own) and takes its macros: a key bound to a macro that is gone falls
    // back to its own function.
    void SetMacroStore(MacroStore* store);
    DuiLib::CDuiString MacroNameOf(const DuiLib::CDuiString& groupGuid,
                                   const DuiLib::CDuiString& macroGuid) const;
    void RefreshKeyText();
    void RefreshOtherKeyText();
    void RefreshKeyState();
    void RefreshOtherKeyState();
    void ShowFnKeyFunction(const DuiLib::CDuiString& name);
    void SetKeyFunction();
    void OnNotify(DuiLib::TNotifyUI& msg);
    void OnClick(DuiLib::CControlUI* sender);
    void OnItemSelect(const DuiLib::CDuiString& name);
    void OnPopupResult(DuiLib::TNotifyUI& msg);
    void ApplyKBConfig(DuiLib::CControlUI* sender);
    void HideTip();
    // The system's keyboard layout changed: key names again.
    void OnKeyboardLayoutChanged();

    // ---- Lighting (KeyboardUILighting.cpp) ----
    void ShowLedPage();
    // `notify` false while the page loads, so the loaded direction stays.
    void ShowLedMode(int mode, bool notify = true);
    void OpenColorPopup(const DuiLib::CDuiString& name);
    void ToggleColorSlot(const DuiLib::CDuiString& name);
    void OnSelectChanged(DuiLib::CControlUI* option);
    void OnSliderChanged(DuiLib::CControlUI* sender);

    // ---- Profiles, files and apply (KeyboardUIProfiles.cpp) ----
    void OnProfileSelect();
    void OnMenuCommand(DuiLib::TNotifyUI& msg);
    void ResetKBConfig();
    // False when KBconfig.json could not be written (the old file stays),
    // with the cause in *error.
    bool SaveKBConfig(std::string* error = nullptr);
    // The tab is left: edits are saved when the file would change, a
    // failure is told.
    void SaveSettings();
    // The page shows again: its hint as the file's marks say now.
    void ShowUnappliedHint() { m_Unapplied.ShowHint(); }
    void UpdateMacroBindings();
    // Apply: saves, then writes the keyboard (the file and the keyboard
    // kept in step by UnappliedSettings).
    void ApplyAll();
    // Writes the settings to the keyboard under the progress window.
    ApplyResult ShowApplyProgress();

    // ---- Read by the main window and tests ----
    const KBConfigData& Config() const { return m_KBConfig; }
    KBConfigData& Config() { return m_KBConfig; }
    const MacroStore& PageMacroStore() const { return Macros(); }
    const KBFunctionTable& FunctionTable() const { return m_KBFunctionTable; }
    const DuiLib::CDuiString& DevDir() const { return m_DevDir; }
    CPopTipWnd* TipWindow() const { return Tip(); }

private:
    CPopTipWnd* Tip() const;
    KBKeyItem* KeyEntry(const DuiLib::CDuiString& name);
    KBOtherKeyItem* OtherKeyEntry(const DuiLib::CDuiString& name);
    DuiLib::CDuiString Text(const wchar_t* key) const;
    void ShowTip(DuiLib::CControlUI* sender);
    // What a knob's tip shows for its function's short name ("spdup").
    static DuiLib::CDuiString KnobText(const DuiLib::CDuiString& shortName);
    void OpenKnobMenu(DuiLib::CControlUI* sender);
    void OpenKeyPopup(DuiLib::CControlUI* sender);
    void OpenMoreMenu(DuiLib::CControlUI* sender);
    void OnLockSwitch(const DuiLib::CDuiString& name, DuiLib::CControlUI* sender);
    void SelectProfileCombo();
    MacroStore& Macros() { return m_pMacroStore ? *m_pMacroStore : m_OwnMacroStore; }
    const MacroStore& Macros() const { return m_pMacroStore ? *m_pMacroStore : m_OwnMacroStore; }
    DuiLib::CDuiString ConfigPath(const wchar_t* file) const;
    std::filesystem::path SettingsFile() const; // <device folder>/Config/KBconfig.json
    // Whether saving would give KBconfig.json other settings than it holds.
    bool SettingsFileChanges() const;
    // Saves with `save` (KBconfig.json and the bindings), then writes the
    // keyboard.
    void SaveAndWrite(const std::function<bool(std::string*)>& save);
    UnappliedSettings::SaveFailureBox SaveFailureBox() const;

    DuiLib::CDuiString m_SelKnobName;
    std::vector<DuiLib::CDuiString> m_CtrlNames;
    std::vector<DuiLib::CDuiString> m_KeyCtrlNames;
    ExchangeTexts m_ExchangeTexts; // "Error", "ImportErr", "ImportOtherDevice", "ExportErr", "MessageOK",
                                   // "MessageCancel"
    DuiLib::CMenuWnd* m_pKnobMenu = nullptr;
    KBConfigData m_KBConfig;
    KeyboardApply m_KeyboardApply{EditionProfile::Of(CurrentEdition())};
    CPopSetWnd* m_pPopSet = nullptr;
    DuiLib::CDuiString m_JsonWarn, m_Tip, m_MessageOK, m_MessageCancel, m_MaxMacroWarn, m_FullKeyWarn;
    DuiLib::CDuiString m_ApplyErr{L"The settings could not be written to the keyboard."};
    KBFunctionTable m_KBFunctionTable;
    MacroStore* m_pMacroStore = nullptr; // the program's store, living as long as the page
    MacroStore m_OwnMacroStore{EditionProfile::Of(CurrentEdition())}; // when the program gives none
    DuiLib::CDuiString m_KBName;
    DuiLib::CDuiString m_DevName;
    DuiLib::CDuiString m_EditCtrlName;
    DuiLib::CDuiString m_DevDir;
    TextTable m_TextPairs;
    TextTable m_PopTextPairs;
    DuiLib::HWND m_hMainWnd = nullptr;
    CPopTipWnd* m_pTipWnd = nullptr; // a window that deletes itself
    DuiLib::HWND m_hTipWnd = nullptr;
    DuiLib::CPaintManagerUI* m_pPM = nullptr;
    std::function<hid::Handle()> m_WriteHandle;
    std::function<std::optional<WriteTarget>()> m_WriteTarget;
    // The knob function chosen last in a knob menu (0 at start).
    int m_SelKnobCode = 0;
    // A knob item was chosen since the knob menu opened: only then does
    // SetKeyFunction store m_SelKnobCode in the knob.
    bool m_KnobChosen = false;
    // Whether the keyboard holds what the page shows (KBconfig.json's mark
    // and the hint beside Apply).
    UnappliedSettings m_Unapplied{L"label_KB_Unapplied"};
};
