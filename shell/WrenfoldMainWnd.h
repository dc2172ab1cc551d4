// Wrenfold's main window: the mice, keyboards and pads of the line side by
// side. It owns the pages (behind the tabs "btn_console", "btn_Mac",
// "btn_Null", "btn_kb" and "btn_pad" of "tab_main"), the device list with
// one settings record and one input-report reader per present device, the
// tray icon, the DPI notification window and the language texts. Its parts
// live in several files: start-up (WrenfoldStartup.cpp), the message hub
// (WrenfoldMessages.cpp), device tabs and selection (WrenfoldTabs.cpp),
// and device events (WrenfoldDeviceEvents.cpp). What it shares with
// Brisling's window (tray, languages, fonts, update check, device list and
// event threads, the orderly end) is MainWindowBase.
//
// Every way out (the tray menu's "exit", the window being destroyed, a
// termination signal) goes through Shutdown once: the tray icon and the
// fonts are removed, the readers and the consumer stop and join.
#pragma once

#include "device/DeviceEventThreads.h"
#include "device/FindDev.h"
#include "keyboard/KBConfigData.h"
#include "mouse/MouseConfigData.h"
#include "multidevice/PadConfigData.h"
#include "platform/dui/UIlib.h"
#include "platform/win/ProfileWriteThread.h"
#include "shell/MainWindowBase.h"
#include "shell/MessageTable.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"
#include "uikit/PopPush.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Device kinds as the main window's messages carry them.
namespace wrenfold {
inline constexpr int kMouse = 1;
inline constexpr int kKeyboard = 2;
inline constexpr int kPad = 3;
inline constexpr int kPublicLed = 4; // the colour popup's target of the shared-lighting page
} // namespace wrenfold

// The pages Wrenfold's main window shows; a page not given is an empty tab.
struct WrenfoldPages {
    std::unique_ptr<IMousePage> mouse;
    std::unique_ptr<IKeyboardPage> keyboard;
    std::unique_ptr<IPadPage> pad;
    std::unique_ptr<IPublicLedPage> publicLed;
    std::unique_ptr<IMacroPage> macro;
};

// Keys of a present device, read when it opens (the readers only queue
// events; the UI thread reads these without changing them).
struct DeviceKeyMaps {
    KeyIndexMap mouseKeys; // mouse: key number -> button index
    DockKeyMap dockKeys;   // keyboard, pad: key index -> key-down code; pad keys with key-up 233
};

class CMainWnd : public MainWindowBase {
public:
    explicit CMainWnd(WrenfoldPages pages = {});
    ~CMainWnd() override;

    // ---- device tabs and selection (WrenfoldTabs.cpp) ----
    void OnInitFindDev();
    void InitDockPaths();
    void UpdateDevResponThread();
    void ResetDevTabs();
    void ShowDevButtons();
    void SavePublicLedDevs();
    void SelectCurDevice(const DuiLib::CDuiString& name);
    void ClickDevice(int index, const wchar_t* eventName);
    void OnTabButton(const DuiLib::CDuiString& name);
    void RouteNotify(DuiLib::TNotifyUI& msg) override;

    // ---- state (read by tests) ----
    const std::vector<int>& PresentDevices() const { return m_PresentDevs; }
    int CurDevIndex() const { return m_CurDevIndex; }
    int CurKind() const { return m_CurKind; }
    // The entry whose page is in front; -1 on the console and macro tabs.
    int ShownDevice() const;
    const DuiLib::CDuiString& LastTabButton() const { return m_LastTabBtn; }
    // The selected entry of a kind (1 mouse, 2 keyboard, 3 pad).
    int SelectedOfKind(int kind) const;
    MouseConfigData* MouseRecord(int index);
    // The saved settings of a present keyboard or pad, read at the scan
    // (null for another entry).
    const KBConfigData* KeyboardRecord(int index) const;
    const PadConfigData* PadRecord(int index) const;
    const DeviceKeyMaps* KeyMapsOf(int index) const;
    CPopPush* PopPush() const { return m_PopPush.Peek(); }
    // Waits until the settings handed to the settings writer are on disk.
    void FlushSettingsWrites() { m_SettingsWrites.Flush(); }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;
    // MainWindowBase
    void InitEditionWindow() override;
    void ApplyPageTexts(int index, const LanguageTexts& texts) override;
    const TextTable* PageTextTable(const LanguageTexts& texts, int page) const override;
    IMacroPage& MacroPage() override { return *m_Pages.macro; }
    const wchar_t* MenuTargetName(const std::wstring& item) const override;
    void ShowUpdateAnswer(bool newer) override;

private:
    // start-up (WrenfoldStartup.cpp)
    void OnWindowInit();
    void CleanAutostart();
    void BringToFront();
    // hub (WrenfoldMessages.cpp): the named handlers of the message table
    template <void (CMainWnd::*Event)(int, int)>
    DuiLib::LRESULT OnDeviceEvent(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool&) {
        (this->*Event)(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    DuiLib::LRESULT OnCloseMessage(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnDeviceChange(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnInputLanguageChange(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                          bool& bHandled);
    DuiLib::LRESULT OnMouseActivate(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnPointerMove(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMouseButton(DuiLib::UINT uMsg, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    // A popup's result goes to the page of its target (1 mouse, 2 keyboard,
    // 3 pad, 4 shared lighting).
    void NotifyTargetPage(DuiLib::WPARAM target, DuiLib::TNotifyUI& msg);
    DuiLib::LRESULT OnPopColorOk(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool& bHandled);
    DuiLib::LRESULT OnPopSetValue(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool& bHandled);
    DuiLib::LRESULT OnSetFocusControl(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnTimer(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnPublicLedSync(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnDeviceConfig(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool&);
    // Stores and switches to the language of a code; answers 0, nothing
    // switched, when Set.ini cannot be written.
    DuiLib::LRESULT OnChangeLanguage(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                     bool& bHandled);
    DuiLib::LRESULT OnMaxDataWarn(DuiLib::UINT uMsg, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnActivateRequest(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnStartHidden(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    // device events (WrenfoldDeviceEvents.cpp)
    void OnDeviceDpiLevel(int wParam, int device);
    void OnDeviceProfile(int wParam, int device);
    void OnDeviceKeyEvent(int key, int device);
    bool LoadMouseRecord(int device);
    // The keyboard's tables and its KBconfig.json into its record.
    void LoadKeyboardRecord(int device);
    void SaveMouseRecord(int device);
    void ShowDpiPush(int device, int level);
    // device tabs (WrenfoldTabs.cpp)
    bool IsPresent(int index) const;
    int KindOf(int index) const;
    void ClickKindDevice(int kind, const wchar_t* eventName, const DevEntry& entry);
    void LeavePage(const DuiLib::CDuiString& clicked);
    void SelectConsole();
    void OnDeviceRemoved();
    void SetWriteHandle(int index);
    // Its tile in the device row is marked as selected.
    void MarkShownDevice();
    void PublishWriteHandles();

    // DeviceEventSink (reader and consumer threads)
    void Deliver(DeviceMessage message, int wParam, int devId) override;
    ButtonFunction FunctionOf(int devId, int buttonIndex) override;
    void MacroButton(int devId, int buttonIndex, int code, bool pressed) override;
    void AllKeysReleased(int devId) override;
    void LockWorkstation() override;
    hid::Handle WriteHandleOf(int devId) override;

    WrenfoldPages m_Pages;
    // Control names of each page's layouts: mouse, keyboard, pad, macro, shared lighting.
    std::vector<DuiLib::CDuiString> m_MouseCtrlNames, m_KBCtrlNames, m_PadCtrlNames, m_MacroCtrlNames,
        m_PublicLedCtrlNames;
    std::vector<DevEntry> m_PrevDevList;
    int m_CurKind = 0;
    DuiLib::CDuiString m_MouseDockName = L"NULL";
    // The device each kind's page was opened for (its writes go there): a
    // second device of the same model opens the page again.
    int m_MousePageIndex = -1;
    int m_KBPageIndex = -1;
    int m_PadPageIndex = -1;
    DuiLib::CDuiString m_KBDockName = L"NULL";
    DuiLib::CDuiString m_PadDockName = L"NULL";
    DuiLib::CDuiString m_LastTabBtn = L"NULL";
    std::vector<int> m_PresentDevs;
    int m_CurDevIndex = 0;
    // Entry selected for each kind (mouse, keyboard, pad).
    int m_SelMouseIndex = 0;
    int m_SelKBIndex = 0;
    int m_SelPadIndex = 0;
    std::vector<MouseConfigData> m_MouseConfigs; // by entry
    std::vector<KBConfigData> m_KBConfigs;       // by entry
    std::vector<PadConfigData> m_PadConfigs;     // by entry
    std::vector<DeviceKeyMaps> m_KeyMaps;        // by entry

    bool m_bWindowInitDone = false;

    // What the event threads read (write handles by entry), published by the UI thread.
    std::mutex m_HandlesMutex;
    std::vector<hid::Handle> m_WriteHandles;

    // Writes Set.ini's device words off the UI thread; drained first when
    // the window goes.
    win::ProfileWriteThread m_SettingsWrites;
};
