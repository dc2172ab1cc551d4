// Wrenfold's main window: the mice, keyboards and pads of the line side by
// side. It owns the pages (behind the tabs "btn_console", "btn_Mac",
// "btn_Null", "btn_kb" and "btn_pad" of "tab_main"), the device list with
// one settings record and one input-report reader per present device, the
// tray icon, the DPI notification window and the language texts. Its parts
// live in several files: start-up (WrenfoldStartup.cpp), the message hub
// (WrenfoldMessages.cpp), device tabs and selection (WrenfoldTabs.cpp),
// device events (WrenfoldDeviceEvents.cpp) and the orderly end
// (WrenfoldShutdown.cpp).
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
#include "shell/ExtraFonts.h"
#include "shell/UpdateRequests.h"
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

class CMainWnd : public DuiLib::WindowImplBase, private DeviceEventSink {
public:
    explicit CMainWnd(WrenfoldPages pages = {});
    ~CMainWnd() override;

    void SetCommandLine(const DuiLib::CDuiString& commandLine) { m_CmdLine = commandLine; }
    // The start-up's update check: whether it found a newer version, and
    // whether it still runs (on its worker thread).
    bool IsUpdateAvailable() const { return m_bUpdateAvailable; }
    bool IsCheckingForUpdate() const { return m_Updates.Checking(); }

    // The orderly end (see above); safe to call more than once.
    void Shutdown();
    // The tray menu's "exit" and a termination signal: the window goes.
    void RequestExit();
    bool IsShutDown() const { return m_bShutDown; }
    void RestoreWindow();

    // ---- languages (WrenfoldStartup.cpp) ----
    void SwitchLanguage(int index);
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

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
    void RouteNotify(DuiLib::TNotifyUI& msg);

    // ---- state (read by tests) ----
    FindDev& Devices() { return m_FindDev; }
    const std::vector<int>& PresentDevices() const { return m_PresentDevs; }
    int CurDevIndex() const { return m_CurDevIndex; }
    int CurKind() const { return m_CurKind; }
    // The entry whose page is in front; -1 on the console and macro tabs.
    int ShownDevice() const;
    const DuiLib::CDuiString& LastTabButton() const { return m_LastTabBtn; }
    // The selected entry of a kind (1 mouse, 2 keyboard, 3 pad).
    int SelectedOfKind(int kind) const;
    const std::map<std::wstring, int>& PublicLedTable() const { return m_PublicLedDevs; }
    MouseConfigData* MouseRecord(int index);
    // The saved settings of a present keyboard or pad, read at the scan
    // (null for another entry).
    const KBConfigData* KeyboardRecord(int index) const;
    const PadConfigData* PadRecord(int index) const;
    const DeviceKeyMaps* KeyMapsOf(int index) const;
    DeviceEventThreads& EventThreads() { return *m_EventThreads; }
    int GetLanguageIndex() const { return m_CurLangIndex; }
    bool IsHiddenInTray() const { return m_bHidden; }
    const std::map<std::filesystem::path, std::filesystem::path>& InstalledFonts() const {
        return m_Fonts.Installed();
    }
    DuiLib::CTrayIcon& TrayIcon() { return m_Tray; }
    CPopPush* PopPush() const { return m_PopPush.Peek(); }
    DuiLib::CPaintManagerUI& PM() { return m_pm; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::CDuiString GetSkinFile() override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;
    DuiLib::LRESULT OnNcHitTest(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                bool& bHandled) override;
    DuiLib::LRESULT OnDestroy(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                              bool& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;

private:
    // Hides the window to the tray; minimises it when the desktop has none
    // (WrenfoldMessages.cpp).
    void HideToTray();
    // start-up (WrenfoldStartup.cpp)
    void OnWindowInit();
    void ReadStartupSettings();
    void OnUpdateChecked(bool newer);
    void CleanAutostart();
    void BringToFront();
    // hub (WrenfoldMessages.cpp)
    void OnMenuClick(const DuiLib::MenuCmd* cmd);
    void OnDeviceChange(DuiLib::WPARAM wParam);
    // Stores and switches to the language of a code; false, nothing
    // switched, when Set.ini cannot be written.
    bool OnChangeLanguage(const wchar_t* code, DuiLib::LPARAM option);
    void OnDeviceConfig(int kind, int action);
    void OnMaxDataWarn(const TextTable& pageTexts);
    void OnMouseActivate();
    void OnMouseMove();
    void OnInputLanguageChange();
    void ReloadTexts();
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

    DuiLib::CDuiString m_CmdLine;
    WrenfoldPages m_Pages;
    ExtraFonts m_Fonts;
    // Control names of each page's layouts: mouse, keyboard, pad, macro, shared lighting.
    std::vector<DuiLib::CDuiString> m_MouseCtrlNames, m_KBCtrlNames, m_PadCtrlNames, m_MacroCtrlNames,
        m_PublicLedCtrlNames;
    DuiLib::CTrayIcon m_Tray;
    DuiLib::CMenuWnd* m_pTrayMenu = nullptr;
    std::vector<DevEntry> m_PrevDevList;
    int m_CurLangIndex = 0;
    int m_LangIndex = 0;
    std::map<std::wstring, int> m_PublicLedDevs;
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
    FindDev m_FindDev;
    std::vector<int> m_PresentDevs;
    int m_CurDevIndex = 0;
    // Entry selected for each kind (mouse, keyboard, pad).
    int m_SelMouseIndex = 0;
    int m_SelKBIndex = 0;
    int m_SelPadIndex = 0;
    PopPushSlot m_PopPush;
    std::vector<MouseConfigData> m_MouseConfigs; // by entry
    std::vector<KBConfigData> m_KBConfigs;       // by entry
    std::vector<PadConfigData> m_PadConfigs;     // by entry
    std::vector<DeviceKeyMaps> m_KeyMaps;        // by entry

    bool m_bHidden = false;
    bool m_bWindowInitDone = false;
    std::atomic<bool> m_bShutDown{false};
    bool m_bExitApp = false;

    // What the event threads read (write handles by entry), published by the UI thread.
    std::mutex m_HandlesMutex;
    std::vector<hid::Handle> m_WriteHandles;

    UpdateRequests m_Updates;
    bool m_bUpdateAvailable = false;
    std::unique_ptr<DeviceEventThreads> m_EventThreads;
};
