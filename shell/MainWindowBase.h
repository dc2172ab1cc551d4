// What Brisling's and Wrenfold's main windows do alike, in one place both
// derive from: the command line, the tray icon and the way to the tray and
// back, the language texts and their lookup, the extra fonts, the update
// check, the device list with its event threads, the common steps of
// InitWindow, the hub's handlers that are the same in both, and the one
// orderly end.
//
// Its parts live in several files: start-up and window class
// (MainWindowBase.cpp), tray (MainWindowTray.cpp), languages
// (MainWindowLanguage.cpp), the shared handlers of the hub
// (MainWindowMessages.cpp) and the end (MainWindowShutdown.cpp).
#pragma once

#include "device/DeviceEventThreads.h"
#include "device/FindDev.h"
#include "platform/dui/UIlib.h"
#include "shell/ExtraFonts.h"
#include "shell/MessageTable.h"
#include "shell/UpdateRequests.h"
#include "uikit/BrislingMessages.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"
#include "uikit/PopPush.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How a program's window goes to the tray and comes back.
struct TrayRules {
    // Minimising keeps the window's rectangle first.
    bool keepRectOnMinimise = false;
    // A restore shows the window once more after SC_RESTORE.
    bool showAfterRestore = false;
};

class MainWindowBase : public DuiLib::WindowImplBase, private DeviceEventSink {
public:
    explicit MainWindowBase(TrayRules rules);
    ~MainWindowBase() override;

    // The command line without the program path, copied in before Create.
    void SetCommandLine(const DuiLib::CDuiString& commandLine) { m_CommandLine = commandLine; }
    const DuiLib::CDuiString& GetCommandLine() const { return m_CommandLine; }

    // The orderly end: the window's own boxes and popups close, the tray
    // icon and the fonts go, the device event threads stop and join, the
    // update check is cancelled. Safe to call more than once.
    void Shutdown();
    // Every way out asks here: the window is destroyed (and the program
    // ends) at once, or once every box, popup and running Apply is over.
    void RequestExit();
    bool IsShutDown() const { return m_bShutDown; }
    // Brings the window back from the tray or the taskbar.
    void RestoreWindow();
    bool IsHiddenInTray() const { return m_bHidden; }

    // ---- languages (MainWindowLanguage.cpp) ----
    // Loads the language of a number and applies it to the window and its pages.
    void SwitchLanguage(int index);
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;
    int GetLanguageIndex() const { return m_nCurLanguage; }

    // ---- fonts ----
    // resource file -> font file, one per registered font.
    const std::map<std::filesystem::path, std::filesystem::path>& InstalledFonts() const {
        return m_Fonts.Installed();
    }

    // ---- the update check ----
    // Whether the last check found a newer version, and whether one runs
    // (on its worker thread).
    bool IsUpdateAvailable() const { return m_bUpdateAvailable; }
    bool IsCheckingForUpdate() const { return m_Updates.Checking(); }

    // ---- state (read by tests) ----
    FindDev& Devices() { return m_FindDev; }
    DeviceEventThreads& EventThreads() { return *m_EventThreads; }
    const std::map<std::wstring, int>& PublicLedTable() const { return m_PublicLed; }
    DuiLib::CTrayIcon& TrayIcon() { return m_Tray; }
    DuiLib::CPaintManagerUI& PM() { return m_pm; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    // The steps both programs take, then InitEditionWindow.
    void InitWindow() final;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;
    DuiLib::LRESULT OnNcHitTest(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                bool& bHandled) override;
    DuiLib::LRESULT OnDestroy(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                              bool& bHandled) override;

    // ---- what each program adds ----
    // The rest of InitWindow, after the language is applied.
    virtual void InitEditionWindow() = 0;
    // The pages take the texts of a language (title and tray tip are set;
    // the skin's texts are reloaded afterwards).
    virtual void ApplyPageTexts(int index, const LanguageTexts& texts) = 0;
    // After a language is applied, for texts the skin's ids do not reach.
    virtual void AfterLanguageApplied() {}
    // The table of a page's own texts while "tab_main" shows `page` (the
    // macro page's table is looked up here for page 1); null: none.
    virtual const TextTable* PageTextTable(const LanguageTexts& texts, int page) const = 0;
    // Passes a notification to the page that is showing.
    virtual void RouteNotify(DuiLib::TNotifyUI& msg) = 0;
    virtual IMacroPage& MacroPage() = 0;
    // The name of the sender a page's menu item is routed with; null: the
    // item goes nowhere.
    virtual const wchar_t* MenuTargetName(const std::wstring& item) const = 0;
    // An Apply runs: the exit waits for it.
    virtual bool IsApplying() { return false; }
    // A page has saved its device's settings and its macro bindings
    // (WM_RELOAD_MACROS, after the macro store is saved); `kind` the device
    // kind of the page.
    virtual void AfterPageSaved(int /*kind*/) {}
    // Before the window comes back from the tray.
    virtual void BeforeRestore() {}
    // After the tray icon's double click brought the window back.
    virtual void AfterTrayRestore() {}
    // The answer of an update check, before a request waiting for it starts the updater.
    virtual void ShowUpdateAnswer(bool /*newer*/) {}
    // Steps of the end: the window's own boxes close first; its own
    // services stop before the devices close; a last word afterwards.
    virtual void CloseOwnWindows() {}
    virtual void StopOwnServices() {}
    virtual void AfterShutdown() {}

    // ---- shared steps ----
    // Hides the window to the tray; minimises it when the desktop has none.
    void HideToTray();
    void Minimise();
    // The window answers the skin's text ids again and every text is read anew.
    void ReloadTexts();
    // Stores the language in Set.ini, then switches to it; false, nothing
    // switched, when Set.ini cannot be written (`error`, and the answer to
    // WM_LANGUAGE_NOT_KEPT, say why).
    bool StoreAndSwitchLanguage(int index, std::string* error = nullptr);

    // ---- handlers both hubs name (MainWindowMessages.cpp) ----
    // The routes of the messages both windows handle alike.
    template <typename Window> static std::vector<typename MessageTable<Window>::Route> SharedRoutes() {
        return {
            {brisling::WM_TRAY_NOTIFY, &Window::OnTrayNotify},
            {brisling::WM_MENU_CLICK, &Window::OnMenuClick},
            {brisling::WM_MACSET_CLOSE, &Window::OnMacroStepPopupClosed},
            {brisling::WM_MACSET_CANCEL, &Window::OnMacroStepPopupClosed},
            {brisling::WM_HOOK_TAB, &Window::OnHookTab},
            {brisling::WM_RELOAD_MACROS, &Window::OnReloadMacros},
            {brisling::WM_MACRO_SAVE_FAILED, &Window::OnMacroSaveFailed},
            {brisling::WM_FILES_KEPT_ASIDE, &Window::OnFilesKeptAside},
            {brisling::WM_SETTING_CLOSED, &Window::OnSettingClosed},
            {brisling::WM_LANGUAGE_NOT_KEPT, &Window::OnLanguageNotKept},
            {brisling::WM_CHECK_UPDATE, &Window::OnCheckUpdate},
            {brisling::WM_UPDATE_CHECKED, &Window::OnUpdateChecked},
            {brisling::WM_SHUTDOWN_REQUEST, &Window::OnShutdownRequest},
            // keys the macro recorder's hook posts
            {win::WM_KEYDOWN, &Window::OnRecordedKey},
            {win::WM_KEYUP, &Window::OnRecordedKey},
            {win::WM_SYSKEYDOWN, &Window::OnRecordedKey},
            {win::WM_SYSKEYUP, &Window::OnRecordedKey},
        };
    }
    DuiLib::LRESULT OnTrayNotify(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM lParam, bool&);
    DuiLib::LRESULT OnMenuClick(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnMacroStepPopupClosed(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                           bool&);
    DuiLib::LRESULT OnHookTab(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM lParam, bool& bHandled);
    DuiLib::LRESULT OnRecordedKey(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                  bool& bHandled);
    DuiLib::LRESULT OnReloadMacros(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnMacroSaveFailed(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    // Files that could not be read were kept aside: one box names them.
    DuiLib::LRESULT OnFilesKeptAside(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnSettingClosed(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnLanguageNotKept(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    // The answer tells the settings window whether the updater runs.
    DuiLib::LRESULT OnCheckUpdate(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool& bHandled);
    DuiLib::LRESULT OnUpdateChecked(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM, bool&);
    DuiLib::LRESULT OnShutdownRequest(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool& bHandled);

    const TrayRules m_TrayRules;
    DuiLib::CDuiString m_CommandLine;
    DuiLib::CTrayIcon m_Tray;
    DuiLib::CMenuWnd* m_pTrayMenu = nullptr;
    PopPushSlot m_PopPush;
    ExtraFonts m_Fonts;
    int m_nLanguage = 0;           // configured (Set.ini, or the last choice)
    int m_nCurLanguage = 0;        // in use
    std::string m_LanguageNotKept; // why Set.ini did not keep the last language chosen
    std::map<std::wstring, int> m_PublicLed;
    bool m_bHidden = false; // hidden in the tray
    DuiLib::RECT m_rcMinimised{};
    // The program is ending: a close no longer only hides the window.
    bool m_bExitRequested = false;
    std::atomic<bool> m_bShutDown{false};
    FindDev m_FindDev{EditionProfile::Of(CurrentEdition())};
    std::unique_ptr<DeviceEventThreads> m_EventThreads;
    // The update check runs here, off the UI thread.
    UpdateRequests m_Updates;
    bool m_bUpdateAvailable = false;

private:
    // Set.ini's language and [PublicLed] section.
    void ReadStartupSettings();
};
