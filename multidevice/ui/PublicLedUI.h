// Wrenfold's shared-lighting page (the console tab): one lighting scheme
// for every connected device. The user picks a mode, up to seven colours
// with their enable boxes and a chosen colour, brightness, speed and
// direction; Apply saves the scheme to PublicLedconfig.json, writes it into
// every present device's registers and sends the live frames, and keeps the
// devices in step with timer 1 of the main window (SharedLightingTimer.h),
// whose ticks come back as SyncToDevices. Every synchronisation runs on the
// page's worker (SharedLightingWorker.h); Apply waits for its own under the
// progress window, so the window keeps answering while a device hangs, and
// names the devices that did not take the scheme. The file and the devices
// are kept in step as every page keeps its own (UnappliedSettings): until
// every present device has taken the scheme saved, the file is marked and
// the page says so. A row of pictures shows which kinds of device take
// part. Every call comes on the UI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "apply/UnappliedSettings.h"
#include "device/FindDev.h"
#include "multidevice/PublicLedApply.h"
#include "multidevice/PublicLedConfigData.h"
#include "multidevice/ui/ColourSlots.h"
#include "multidevice/ui/SharedLightingWorker.h"
#include "platform/dui/UIlib.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"

// Result target of the shared-lighting page's colour picker.
inline constexpr int kPublicLedColourTarget = 4;

inline constexpr const wchar_t* kPublicLedConfigFile = L"./res/Home/LightShow/PublicLedconfig.json";
inline constexpr const wchar_t* kPublicLedResetFile = L"./res/Home/LightShow/ResetPublicLedconfig.json";
inline constexpr const wchar_t* kPublicLedLayoutFile = L"./res/Home/LightShow/PublicLed.json";

class PublicLedUI : public IPublicLedPage {
public:
    PublicLedUI();

    void SetLanguageTexts(const LanguageTexts& texts) override;
    // "windowinit": binds the page, applies its layout file and shows the
    // saved scheme (PublicLedconfig.json); returns the names of its controls.
    std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) override;
    // A copy of the main window's device list, taken when the page opens,
    // when devices come and go and before each synchronisation.
    void SetDeviceList(const std::vector<DevEntry>& devices) override;
    // Loads and shows the settings of a file (created with the defaults
    // when it is missing).
    void ShowConfig(const DuiLib::CDuiString& path);
    // The row of pictures: each kind's name, whether a device of it is
    // present, and its value (-1 when none was ever seen).
    void ShowDevices(const std::vector<PublicLedRow>& devices) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    // A tick of the timer: the live frames of the current scheme to every
    // present device (registers too when a write waits from a paused
    // synchronisation), sent by the worker with the device list and the
    // scheme as they are now. Nothing starts while a synchronisation runs,
    // nothing is sent while an apply runs.
    void SyncToDevices() override;

    // ---- parts of the page (public for the tests) ----
    void ShowModeControls(int mode);
    // Apply: timer, save, registers and live frames. The outcome of the
    // devices' writes (nothing when they were not written); a failure is
    // told to the user.
    std::optional<ApplyResult> ApplyScheme();
    // The device's lighting switch: the next mode, applied.
    void SwitchToNextMode();
    // The period the page last set the synchronisation timer to; 0 before
    // it set one.
    unsigned TimerPeriod() const { return m_TimerPeriod; }
    PublicLedConfigData& Settings() { return m_Settings; }
    // Waits until no synchronisation runs; the writer only then.
    void WaitForSync() { m_Sync.Wait(); }
    bool SyncRunning() const { return m_Sync.Running(); }
    PublicLedApply& Writer() { return m_Sync.Writer(); }

private:
    struct Texts {
        DuiLib::CDuiString error, messageOK, messageCancel, syncErr, syncFailedOn, theDevices;
    };

    void OnClick(DuiLib::CControlUI* sender);
    void OnSelectChanged(DuiLib::CControlUI* option);
    void OnValueChanged(DuiLib::CControlUI* slider);
    void OpenColourPicker(DuiLib::CControlUI* button);
    void OnColourChosen(std::uint32_t colour);
    // Starts the timer for the mode when it needs one, stops it otherwise.
    void ScheduleSync(int mode);
    // The registers and live frames of every present device, on the worker
    // under the progress window; a device that did not take them is named.
    ApplyResult WriteToDevices();
    std::filesystem::path SettingsFile() const;
    // Whether saving would give the file another scheme than it holds.
    bool SettingsFileChanges() const;
    void ShowBox(const DuiLib::CDuiString& message);
    // What a picture's tooltip calls a kind of device, in the language.
    DuiLib::CDuiString DeviceWord(const DuiLib::CDuiString& name) const;

    DuiLib::CPaintManagerUI* m_pm = nullptr;
    DuiLib::HWND m_hMainWnd = nullptr;
    TextTable m_Pairs; // [PublicLedUI]
    Texts m_Texts;
    DuiLib::CDuiString m_ColourButton;
    ColourSlotControls m_Colours{L"PublicLed", L"PublicLedColSel"};
    std::vector<DevEntry> m_Devices;
    PublicLedConfigData m_Settings;
    unsigned m_TimerPeriod = 0;
    // Whether every device holds the scheme the page shows
    // (PublicLedconfig.json's mark and the hint beside Apply).
    UnappliedSettings m_Unapplied{L"label_PublicLed_Unapplied"};
    SharedLightingWorker m_Sync; // last: its thread ends first
};
