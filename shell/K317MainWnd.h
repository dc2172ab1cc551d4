// Brisling's main window: the owner of the mouse and macro pages, the
// device bar, the no-device box, the hotkey and the software macro player;
// what it shares with Wrenfold's window (tray, languages, fonts, update
// check, device list and event threads, the orderly end) is MainWindowBase.
// Its parts live in several files: start-up (InitWindow and "windowinit"),
// notifications, the window-message hub, the device bar, languages and
// the end.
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
#include "shell/MainWindowBase.h"
#include "shell/MessageTable.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "uikit/BrislingMessages.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"
#include "uikit/PopPush.h"

#include <array>
#include <atomic>
#include <cstdint>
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
// The scan code the F13 tap carries.
inline constexpr std::uint8_t kF13Scan = 100;

class CK317MainWnd : public MainWindowBase {
public:
    explicit CK317MainWnd(std::unique_ptr<IMousePage> mousePage = nullptr,
                          std::unique_ptr<IMacroPage> macroPage = nullptr);
    ~CK317MainWnd() override;

    // ---- device bar (DeviceBar.cpp) ----
    void OnInitFindDev();
    void LoadAllDeviceConfigs();
    void UpdateDevResponThread();
    void ResetSummaryUiDev();
    void SelectDevice(const DuiLib::CDuiString& buttonName);
    void ClickDevice(int index, const wchar_t* eventName);
    void JumpDev(int vid, int pid);
    void RouteNotify(DuiLib::TNotifyUI& msg) override;
    void BuildDeviceLayout();

    // ---- settings, version window and updates (MainWndUpdate.cpp) ----
    // The settings window, modal over this one.
    void OpenSettings();
    // The version window, modal over this one.
    void OpenVersionWindow();
    // Brings the running updater forward, or starts it from its fixed path
    // in the program folder; tells the user when it is not there.
    bool StartAutoUpdate(); // true when the updater runs

    // ---- state (read by tests and the entry) ----
    int GetSelDevice() const { return m_SelDevice; }
    int GetOldDevice() const { return m_OldDevice; }
    bool HasPresentDevice() const { return m_totolHavingSum != 0; }
    const std::vector<int>& PresentDevices() const { return m_PresentDevs; }
    MouseConfigData* DeviceConfig(int index);
    CMsgWnd* NoDeviceBox() const;
    bool IsHotkeyRegistered() const { return m_bHotkey; }
    IMousePage& MousePage() { return *m_pMousePage; }
    IMacroPage& MacroPage() override { return *m_pMacroPage; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    // Escape closes the page's open drop-down lists.
    DuiLib::LRESULT ResponseDefaultKeyEvent(DuiLib::WPARAM wParam) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;
    // MainWindowBase
    void InitEditionWindow() override;
    void ApplyPageTexts(int index, const LanguageTexts& texts) override;
    void AfterLanguageApplied() override;
    const TextTable* PageTextTable(const LanguageTexts& texts, int page) const override;
    const wchar_t* MenuTargetName(const std::wstring& item) const override;
    bool IsApplying() override;
    // The mouse page saved its settings: the device event threads take them
    // at once. An Apply saves before its progress window starts the write,
    // so the mouse's first press after the write is read by the settings
    // it was given.
    void AfterPageSaved(int kind) override;
    void BeforeRestore() override;
    void AfterTrayRestore() override;
    void CloseOwnWindows() override;
    void StopOwnServices() override;
    void AfterShutdown() override;

private:
    // start-up (MainWndStartup.cpp)
    void OnWindowInit();
    void RegisterHotkey();
    // notifications (MainWndNotify.cpp)
    void OnClickLink(const DuiLib::CDuiString& name);
    void OnDeviceTab();
    // hub (MainWndMessages.cpp): the named handlers of the message table
    template <void (CK317MainWnd::*Event)(int, int)>
    DuiLib::LRESULT OnDeviceEvent(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool&) {
        (this->*Event)(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    DuiLib::LRESULT OnPopColorOk(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool& bHandled);
    DuiLib::LRESULT OnPopSetValue(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool& bHandled);
    DuiLib::LRESULT OnConsumerKeyMessage(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMacroButtonMessage(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool&);
    DuiLib::LRESULT OnKeysReleased(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnDeviceConfig(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam, bool&);
    // Stores and switches to the language of a code; answers 0, nothing
    // switched, when Set.ini cannot be written.
    DuiLib::LRESULT OnLanguageChange(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnStartupOptions(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMaxDataWarn(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnClickDeviceMessage(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnResetSummary(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnApplyEnded(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnSyncPageState(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnCombinationKey(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                     bool& bHandled);
    DuiLib::LRESULT OnActivateRequest(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnStartHidden(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnWindowMoved(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnActivated(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMouseActivate(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnInputLanguageChange(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMinimiseCommand(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnHotkey(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnTimer(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    // hub, the system's input (MainWndInput.cpp)
    DuiLib::LRESULT OnDeviceChange(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnRawInput(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMouseMessage(DuiLib::UINT uMsg, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    void TapF13();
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
    // The DPI notification for a level of the device (0-based; shown 1-based
    // with that level's DPI).
    void ShowDpiPush(int device, int level);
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
    CMsgWnd* m_pNoDevMsgWnd = nullptr; // valid while m_hNoDevMsgWnd is a window
    DuiLib::HWND m_hNoDevMsgWnd = nullptr;
    // The last device went away while an apply ran: the "no device" box
    // follows the apply's own result once the apply has ended.
    bool m_bNoDeviceBoxDue = false;
    std::vector<int> m_BarDevices = {-1}; // the devices the bar shows now (-1: not built)
    int m_BarSelected = -1;
    DuiLib::RECT m_rcMain{};

    // device list and bar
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
    int m_bNotify = 0;
    bool m_bHotkey = false;
    bool m_bWindowInitDone = false;
    MiddleClickDetector m_MiddleClicks;

    // what the event threads read, published by the UI thread
    struct DeviceSnapshot {
        std::vector<hid::Handle> writeHandles; // by device index
        int selected = -1;
        std::array<ButtonFunction, kMouseUiKeys> functions{};
    };
    std::mutex m_SnapshotMutex;
    DeviceSnapshot m_Snapshot;

    // the software macro player (started at "windowinit"); it plays on the
    // device itself while the selected entry's IsStore is not 0
    std::atomic<int> m_SelIsStore{0};
    SteadyPlaybackClock m_PlaybackClock;
    std::unique_ptr<SoftwareMacroPlayer> m_MacroPlayer;
};
