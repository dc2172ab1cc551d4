// The pages of the main windows as the main windows use them: the mouse
// page (behind the device tab "btn_Null") and the macro page (behind
// "btn_Mac"); in Wrenfold also the keyboard page ("btn_kb"), the pad page
// ("btn_pad") and the shared-lighting page (the console, "btn_console").
// The main windows call them only through these interfaces, so the pages
// live in their own folders and include nothing of the shell but the UI
// kit. Every call comes on the UI thread. The default bodies do nothing: a
// page that is not part of the program shows an empty tab.
#pragma once

#include "platform/dui/core/PaintManager.h"
#include "platform/dui/string/CDuiString.h"
#include "uikit/Language.h"

#include <vector>

// The pages know these by name only: the mouse and keyboard pages are
// handed the macro page's store, the mouse page the main window's device list.
class MacroStore;
struct MacroInfo;
struct DevEntry;

// What the main window hands a page about the selected device.
struct SelectedDevice {
    int index = -1;         // in the device list
    DuiLib::CDuiString key; // the device key (ChipString): what the page's writes go to
    int kind = 0;           // 1 mouse, 2 keyboard, 3 pad
    int vid = 0;
    int pid = 0;
    int isStore = 0;
    DuiLib::CDuiString folder;      // DevFolder
    DuiLib::CDuiString devicePath;  // "./res/MouseDock/" + folder
    DuiLib::CDuiString displayName; // the device button's tooltip
};

class IMousePage {
public:
    virtual ~IMousePage() = default;
    // "windowinit": binds the page to the main window's controls and to the
    // macro page's store (null when the program has no macro page).
    virtual void Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd, MacroStore* macros) {
        (void)pm;
        (void)mainWnd;
        (void)macros;
    }
    // "windowinit": the main window's device list and its selected index,
    // both living as long as the main window.
    virtual void SetDeviceList(const std::vector<DevEntry>* devices, const int* selected) {
        (void)devices;
        (void)selected;
    }
    // A device was chosen ("ClickDevice"): the page keeps it and returns the
    // control names of its layout files (notifications from those controls
    // are routed to it).
    virtual std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) {
        (void)device;
        return {};
    }
    // The device tab was chosen again ("ClickOption"): refresh the key texts.
    virtual void RefreshDevice() {}
    // WM_DeviceConfig: lParam 1 loads the device's settings into the page,
    // lParam 2 saves the page's settings.
    virtual void InitMousePage() {}
    virtual void SaveMouseSettings() {}
    virtual void SetLanguageTexts(const LanguageTexts& texts) { (void)texts; }
    // The language changed: refresh the texts the language file does not reach.
    virtual void OnLanguageChanged() {}
    virtual void OnNotify(DuiLib::TNotifyUI& msg) { (void)msg; }
    // Mouse messages of the main window (before the UI library sees them);
    // set handled to swallow one.
    virtual void OnMainWindowMouse(DuiLib::UINT message, DuiLib::CControlUI* underCursor, bool& handled) {
        (void)message;
        (void)underCursor;
        (void)handled;
    }
    // The page's open drop-down lists close (Escape, another page shown).
    virtual void CloseDropDowns() {}
    // Device events (the device is the selected one).
    virtual void SelectDpiLevel(int level) { (void)level; }
    virtual void SelectProfile(int profile) { (void)profile; }
    virtual void SelectLedMode(int mode) { (void)mode; }
    virtual void ChangeProfile(int profile) { (void)profile; }
    virtual void StorePageState() {}
    // The page is being reset by a device change (set, then cleared).
    virtual void SetResetting(bool resetting) { (void)resetting; }
    // Set around the page calls of device events: an Apply started meanwhile
    // is refused.
    virtual void SetBusy(bool busy) { (void)busy; }
    // An Apply is running (the program waits for it before it ends).
    virtual bool IsApplying() const { return false; }
    // The macro a device button plays in software, by the button's function
    // code in profile `profile`: codes 40 to 49 the shortcut preset code - 40,
    // other codes the macro the button is bound to by its group and macro
    // GUIDs. Null when there is none; valid until the page changes.
    virtual const MacroInfo* SoftwareMacro(int code, const DuiLib::CDuiString& groupGuid,
                                           const DuiLib::CDuiString& macroGuid, int profile) const {
        (void)code;
        (void)groupGuid;
        (void)macroGuid;
        (void)profile;
        return nullptr;
    }
};

// Wrenfold's keyboard page.
class IKeyboardPage {
public:
    virtual ~IKeyboardPage() = default;
    // "windowinit": binds the page to the main window's controls and to the
    // macro page's store (the one store of the program; the page binds keys
    // to its macros), builds its key-function table and texts; returns its
    // control names.
    virtual std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd,
                                                 MacroStore* macros) {
        (void)pm;
        (void)mainWnd;
        (void)macros;
        return {};
    }
    // "windowinit": the main window's device list and the index of the
    // keyboard selected, both living as long as the main window (the page
    // writes on that keyboard's own handle).
    virtual void SetDeviceList(const std::vector<DevEntry>* devices, const int* selectedKeyboard) {
        (void)devices;
        (void)selectedKeyboard;
    }
    // A keyboard was chosen whose page is not loaded: its layout is built;
    // returns the control names.
    virtual std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) {
        (void)device;
        return {};
    }
    // The keyboard's tab was chosen again: the key texts of macro
    // assignments are computed again from the store.
    virtual void RefreshKeyState() {}
    // WM_DeviceConfig 2: load (1) and store (2).
    virtual void InitKBPage() {}
    virtual void SaveKBConfig() {}
    virtual void OnNotify(DuiLib::TNotifyUI& msg) { (void)msg; }
    virtual void SetLanguageTexts(const LanguageTexts& texts) { (void)texts; }
    // The keyboard layout of the system changed: key texts again.
    virtual void RefreshKeyText() {}
    // The main window is activated or the pointer left the keys.
    virtual void HideTip() {}
    virtual void SetKeyFunction() {}
};

// Wrenfold's pad lighting page.
class IPadPage {
public:
    virtual ~IPadPage() = default;
    virtual std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) {
        (void)pm;
        (void)mainWnd;
        return {};
    }
    // "windowinit": the main window's device list and the index of the
    // selected pad, both living as long as the main window (Apply and Reset
    // write that pad).
    virtual void SetDeviceList(const std::vector<DevEntry>* devices, const int* selectedPad) {
        (void)devices;
        (void)selectedPad;
    }
    virtual std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) {
        (void)device;
        return {};
    }
    // WM_DeviceConfig 3: load (1) and store (2; false when the file could
    // not be written, which the page has told the user).
    virtual void ShowConfig() {}
    virtual bool SavePadSettings() { return true; }
    // The page shows again: its hint as the file's marks say now (another
    // page may have written the pad meanwhile).
    virtual void ShowUnappliedHint() {}
    virtual void Notify(DuiLib::TNotifyUI& msg) { (void)msg; }
    virtual void SetLanguageTexts(const LanguageTexts& texts) { (void)texts; }
};

// One row of the shared-lighting membership: a product name, whether a
// device of it is present, and its value (-1 when it never had one).
struct PublicLedRow {
    DuiLib::CDuiString name;
    bool present = false;
    int value = -1;
};

// Wrenfold's shared-lighting page (the console tab).
class IPublicLedPage {
public:
    virtual ~IPublicLedPage() = default;
    virtual std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) {
        (void)pm;
        (void)mainWnd;
        return {};
    }
    virtual void ShowDevices(const std::vector<PublicLedRow>& rows) { (void)rows; }
    // A copy of the main window's device list: the devices a
    // synchronisation writes (taken before each one, so it never uses the
    // handles of a device that has gone).
    virtual void SetDeviceList(const std::vector<DevEntry>& devices) { (void)devices; }
    virtual void Notify(DuiLib::TNotifyUI& msg) { (void)msg; }
    // WM_PUBLICLED_SYNC: the timer's synchronisation starts (it may run on
    // a thread of the page's own; the call does not wait for it).
    virtual void SyncToDevices() {}
    virtual void SetLanguageTexts(const LanguageTexts& texts) { (void)texts; }
};

class IMacroPage {
public:
    virtual ~IMacroPage() = default;
    virtual void Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) {
        (void)pm;
        (void)mainWnd;
    }
    virtual void LoadLanguageText(int languageIndex, const LanguageTexts& texts) {
        (void)languageIndex;
        (void)texts;
    }
    virtual void Notify(DuiLib::TNotifyUI& msg) { (void)msg; }
    // The macro store the page owns (the mouse page works on it); null when
    // the page has none.
    virtual MacroStore* GetMacroStore() { return nullptr; }
    // A key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP)
    // for the macro recorder: virtual key and scan code.
    virtual int OnRecordKey(DuiLib::UINT message, DuiLib::WPARAM virtualKey, DuiLib::LPARAM scanCode) {
        (void)message;
        (void)virtualKey;
        (void)scanCode;
        return -2;
    }
    virtual bool IsRecording() const { return false; }
    virtual void CancelRecord() {}
    // Mouse messages of the main window, as for the mouse page.
    virtual void OnMainWindowMouse(DuiLib::UINT message, DuiLib::CControlUI* underCursor, bool& handled) {
        (void)message;
        (void)underCursor;
        (void)handled;
    }
    // WM_RELOAD_MACROS: save the macro store and select the current macro again.
    virtual void ReloadMacros() {}
    // WM_MACRO_SAVE_FAILED: a save of the macro store could not be written.
    virtual void OnMacroSaveFailed() {}
    // WM_INPUTLANGCHANGE while the macro page shows.
    virtual void OnInputLanguageChange() {}
    // The buttons of a raw mouse event (RI_MOUSE_* flags), for the recorder.
    virtual void OnRawMouseButtons(DuiLib::UINT buttonFlags) { (void)buttonFlags; }
};
