// Brisling's main window: the owner of the device list, the pages, the
// tray icon, the notification popup, the device event threads and the
// language texts. Its parts live in several files: start-up (InitWindow and
// "windowinit"), notifications, the window-message hub, the device bar,
// languages, fonts and the orderly end.
//
// Every way out (the tray menu's "exit", "btn_closeDevOptPage", the window
// being destroyed, a termination signal) goes through Shutdown once: a
// running Apply is waited for, the tray icon and the fonts are removed, the
// device event threads stop and join, the log is flushed and the message
// loop ends.
#pragma once

#include "device/DeviceEventThreads.h"
#include "device/FindDev.h"
#include "macro/MacroRecords.h"
#include "macro/PlaybackClock.h"
#include "mouse/MouseConfigData.h"
#include "mouse/SoftwareMacroPlayer.h"
#include "platform/dui/UIlib.h"
#include "shell/ExtraFonts.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "shell/UpdateRequests.h"
#include "uikit/BrislingMessages.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"
#include "uikit/PopPush.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CMsgWnd;

inline constexpr int kHotkeyId = 1;
// The main window's own start-up message when it is created hidden.
inline constexpr DuiLib::UINT kStartHidden = brisling::WM_START_HIDDEN;
// Timers of the main window.
inline constexpr DuiLib::UINT_PTR kF13UpTimer = 0x4B32; // releases F13 after the tap

class CK317MainWnd : public DuiLib::WindowImplBase, private DeviceEventSink {
public:
    explicit CK317MainWnd(std::unique_ptr<IMousePage> mousePage = nullptr,
                          std::unique_ptr<IMacroPage> macroPage = nullptr);
    ~CK317MainWnd() override;

    // The command line without the program path, copied in before Create.
    void SetCommandLine(const DuiLib::CDuiString& commandLine) { m_CommandLine = commandLine; }
    const DuiLib::CDuiString& GetCommandLine() const { return m_CommandLine; }

    // The orderly end (see above); safe to call more than once.
    void Shutdown();
    // Every way out asks here: the window is destroyed (and the program
    // ends) at once, or as soon as a running Apply is over.
    void RequestExit();
    bool IsShutDown() const { return m_bShutDown; }
    // Brings the window back from the tray or the taskbar.
    void RestoreWindow();

    // ---- languages (MainWndLanguage.cpp) ----
    void SwitchLanguage(int index);
    void LoadLanguageTexts(const std::filesystem::path& file);
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;
    int GetLanguageIndex() const { return m_nCurLanguage; }

    // ---- fonts (ExtraFonts.cpp) ----
    void InstallFonts(const std::filesystem::path& exFontJson) { m_Fonts.Install(exFontJson); }
    void RemoveInstalledFonts() { m_Fonts.RemoveAll(!m_bShutDown); }
    // resource file -> font file, one per registered font.
    const std::map<std::filesystem::path, std::filesystem::path>& InstalledFonts() const {
        return m_Fonts.Installed();
    }

    // ---- device bar (DeviceBar.cpp) ----
    void OnInitFindDev();
    void LoadAllDeviceConfigs();
    void UpdateDevResponThread();
    void ResetSummaryUiDev();
    void SelectDevice(const DuiLib::CDuiString& buttonName);
    void ClickDevice(int index, const wchar_t* eventName);
    void JumpDev(int vid, int pid);
    void RouteNotify(DuiLib::TNotifyUI& msg);
    void BuildDeviceLayout();

    // ---- settings, version window and updates (MainWndUpdate.cpp) ----
    // The settings window, modal over this one.
    void OpenSettings();
    // The version window, modal over this one.
    void OpenVersionWindow();
    // Brings the running updater forward, or starts it from its fixed path
    // in the program folder; tells the user when it is not there.
    bool StartAutoUpdate(); // true when the updater runs
    bool IsUpdateAvailable() const { return m_bUpdateAvailable; }
    bool IsCheckingForUpdate() const { return m_Updates.Checking(); }

    // ---- state (read by tests and the entry) ----
    FindDev& Devices() { return m_FindDev; }
    int GetSelDevice() const { return m_SelDevice; }
    int GetOldDevice() const { return m_OldDevice; }
    bool HasPresentDevice() const { return m_totolHavingSum != 0; }
    const std::vector<int>& PresentDevices() const { return m_PresentDevs; }
    bool IsHiddenInTray() const { return m_bHidden != 0; }
    const std::map<std::wstring, int>& PublicLedTable() const { return m_PublicLed; }
    MouseConfigData* DeviceConfig(int index);
    DeviceEventThreads& EventThreads() { return *m_EventThreads; }
    CMsgWnd* NoDeviceBox() const;
    DuiLib::CTrayIcon& TrayIcon() { return m_Tray; }
    bool IsHotkeyRegistered() const { return m_bHotkey; }
    IMousePage& MousePage() { return *m_pMousePage; }
    IMacroPage& MacroPage() { return *m_pMacroPage; }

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
    // Escape closes the page's open drop-down lists.
    DuiLib::LRESULT ResponseDefaultKeyEvent(DuiLib::WPARAM wParam) override;
    DuiLib::LRESULT OnDestroy(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                              bool& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;

private:
    // start-up (MainWndStartup.cpp)
    void OnWindowInit();
    void RegisterHotkey();
    void ReadStartupSettings();
    // notifications (MainWndNotify.cpp)
    void OnClickLink(const DuiLib::CDuiString& name);
    void OnDeviceTab();
    // Hides the window to the tray; minimises it when the desktop has none.
    void HideToTray();
    void Minimise();
    // hub (MainWndMessages.cpp)
    void OnTrayNotify(DuiLib::LPARAM mouseMessage);
    void OnMenuClick(const DuiLib::MenuCmd* cmd);
    void OnDeviceChange(DuiLib::WPARAM wParam, DuiLib::LPARAM lParam);
    void OnRawInput(DuiLib::WPARAM wParam);
    // Stores and switches to the language of a code; false, nothing
    // switched, when Set.ini cannot be written.
    bool OnLanguageChange(const wchar_t* code);
    void OnMouseMessage(DuiLib::UINT uMsg, bool& bHandled);
    void TapF13();
    // True when the user's request (wParam 1) has the updater running.
    bool OnCheckUpdate(DuiLib::WPARAM wParam);
    void OnUpdateChecked(bool updateAvailable);
    void OnActivateRequest();
    // device events (MainWndDeviceEvents.cpp)
    void OnDeviceDpiLevel(int wParam, int device);
    void OnDeviceProfile(int wParam, int device);
    // A DPI level or profile reported by the device: shown on the page,
    // kept in the device's settings, announced by the DPI notification
    // (for `pushLevel`, or the settings' current level).
    void OnDeviceState(int device, int button, bool (*isFunction)(int), const std::function<void()>& show,
                       const std::function<void(MouseConfigData&)>& store, std::optional<int> pushLevel);
    void OnDeviceKeyEvent(int key, int device);
    void OnDeviceConfigChanged(int code, int device);
    void OnConsumerKey(int code);
    // A button bound to a macro went down or up on the device: the macro it
    // stands for goes into the player's slot and the press or release rule
    // applies (the selected mouse only). `packed` as WM_DEV_MACRO_BUTTON carries it.
    void OnDeviceMacroButton(DuiLib::WPARAM packed, int device);
    void ShowDpiPush(int device);
    bool LoadDeviceConfig(int device);
    void SaveDeviceConfig(int device);
    std::filesystem::path MouseConfigPath(int device) const;
    bool IsSelectedMouse(int device) const;
    bool IsPresent(int device) const;
    void PublishDeviceSnapshot();
    // The page saved the selected mouse's settings: what its buttons do is
    // read again from the file, for the event threads too.
    void ReloadSelectedConfig();
    // device bar (DeviceBar.cpp)
    void OpenDevicePage(const wchar_t* eventName, const DevEntry& entry);
    void ShowNoDeviceBox();
    // A present device this program configures (Brisling: a mouse).
    bool IsConfigurable(int device) const;
    // The selection in res/Set.ini [Device]: its key's index and "En", and
    // curDeviceID.
    void RememberSelection();
    bool IsSettingOpen() const;
    void CloseNoDeviceBox();
    void SetWriteHandle();
    ChipEntry* RecordForKey(const DuiLib::CDuiString& key);
    void SelectNavigationPage();

    // DeviceEventSink (reader and consumer threads)
    void Deliver(DeviceMessage message, int wParam, int devId) override;
    ButtonFunction FunctionOf(int devId, int buttonIndex) override;
    void MacroButton(int devId, int buttonIndex, int code, bool pressed) override;
    void AllKeysReleased(int devId) override;
    void LockWorkstation() override;
    hid::Handle WriteHandleOf(int devId) override;

    std::unique_ptr<IMousePage> m_pMousePage;
    std::unique_ptr<IMacroPage> m_pMacroPage;
    PopPushSlot m_PopPush;
    DuiLib::CTrayIcon m_Tray;
    DuiLib::CMenuWnd* m_pTrayMenu = nullptr;
    CMsgWnd* m_pNoDevMsgWnd = nullptr; // valid while m_hNoDevMsgWnd is a window
    DuiLib::HWND m_hNoDevMsgWnd = nullptr;
    // The last device went away while an apply ran: the "no device" box
    // follows the apply's own result once the apply has ended.
    bool m_bNoDeviceBoxDue = false;
    std::vector<int> m_BarDevices = {-1}; // the devices the bar shows now (-1: not built)
    int m_BarSelected = -1;
    DuiLib::RECT m_rcMain{};
    DuiLib::RECT m_rcMinimised{};

    // languages and fonts
    int m_nLanguage = 0;    // configured
    int m_nCurLanguage = 0; // in use
    ExtraFonts m_Fonts;
    std::map<std::wstring, int> m_PublicLed;

    // device list and bar
    FindDev m_FindDev;
    int m_SelDevice = 0;
    int m_OldDevice = 0;
    int m_PageDevice = -1; // the device whose page the mouse page shows
    int m_totolHavingSum = 0;
    std::vector<int> m_PresentDevs;
    std::vector<int> m_AbsentDevs;
    int m_DevicePageOpen = 0;
    std::vector<DuiLib::CDuiString> m_MousePageCtrlNames;
    DuiLib::CDuiString m_CurPageBtn = L"NULL";
    std::vector<MouseConfigData> m_DevMouseConfigs;

    // start-up state
    DuiLib::CDuiString m_CommandLine;
    int m_bHidden = 0;
    int m_bNotify = 0;
    bool m_bHotkey = false;
    bool m_bWindowInitDone = false;
    bool m_bExitPending = false;
    std::atomic<bool> m_bShutDown{false};
    MiddleClickDetector m_MiddleClicks;

    // what the event threads read, published by the UI thread
    struct DeviceSnapshot {
        std::vector<hid::Handle> writeHandles; // by device index
        int selected = -1;
        std::array<ButtonFunction, kMouseUiKeys> functions{};
    };
    std::mutex m_SnapshotMutex;
    DeviceSnapshot m_Snapshot;

    std::unique_ptr<DeviceEventThreads> m_EventThreads;

    // the software macro player (started at "windowinit"); it plays on the
    // device itself while the selected entry's IsStore is not 0
    std::atomic<int> m_SelIsStore{0};
    SteadyPlaybackClock m_PlaybackClock;
    std::unique_ptr<SoftwareMacroPlayer> m_MacroPlayer;
    // the update check runs here, off the UI thread
    UpdateRequests m_Updates;
    bool m_bUpdateAvailable = false;
};
