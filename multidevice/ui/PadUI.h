// Wrenfold's mouse-pad lighting page: a plain object inside the main window
// (no window of its own) that shows and edits the selected pad's lighting
// (mode, seven colours with their enable boxes, one chosen or cycling
// colours, brightness, speed, symmetry, direction), keeps it in the pad's
// Config/Padconfig.json and writes it to the pad through PadApply under the
// apply progress window. Its More menu imports, exports and resets the
// settings. Every call comes on the UI thread.
#pragma once

#include <filesystem>
#include <vector>

#include "apply/UnappliedSettings.h"
#include "device/ApplyWindowRequest.h"
#include "device/DeviceTarget.h"
#include "device/FindDev.h"
#include "multidevice/PadApply.h"
#include "multidevice/PadConfigData.h"
#include "multidevice/ui/ColourSlots.h"
#include "platform/dui/UIlib.h"
#include "uikit/DevicePages.h"
#include "uikit/Language.h"

// Result target of the pad page's colour picker.
inline constexpr int kPadColourTarget = 3;

class PadUI : public IPadPage {
public:
    // `applyWindow` runs the page's applies under the program's progress
    // window; without it nothing is written.
    explicit PadUI(ApplyWindowRunner applyWindow = {});
    ~PadUI() override;

    // The main window's device list and its selection (the pad written by
    // Apply and Reset is the selected entry).
    void SetDeviceList(const std::vector<DevEntry>* devices, const int* selected) override;

    // "windowinit": binds the page to the main window and takes its texts.
    // The page's controls come with a pad (OpenDevice): none yet.
    std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) override;
    // The [PadUI] texts of the language in use.
    void SetLanguageTexts(const LanguageTexts& texts) override;
    // A pad was chosen: its dock folder and names; the page's layout files
    // are applied. Returns the names of the page's controls.
    std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) override;
    // Applies the three layout files of the dock folder, in order.
    std::vector<DuiLib::CDuiString> LoadLayout(const DuiLib::CDuiString& dockFolder);
    // WM_DeviceConfig 3: loads and shows the settings (1), saves them (2).
    void ShowConfig() override;
    bool SavePadSettings() override;
    void ShowUnappliedHint() override { m_Unapplied.ShowHint(); }
    void Notify(DuiLib::TNotifyUI& msg) override;

    // ---- parts of the page (public for the main window's tests) ----
    void ShowModeControls(int mode);
    void ShowColourPanel(const wchar_t* name);
    void OnMenuCommand(const DuiLib::CDuiString& item);
    // Saves, then writes the settings to the selected pad under the
    // progress window (after stopping the shared-lighting timer); the file
    // and the pad are kept in step by UnappliedSettings. Nothing when the
    // pad was not written.
    std::optional<ApplyResult> ApplyToPad();
    // The factory file replaces the settings (the defaults when it cannot
    // be used, which the user is told), and the pad is written at once.
    std::optional<ApplyResult> ResetToFactory();

    PadConfigData& Settings() { return m_Settings; }
    const DuiLib::CDuiString& DockFolder() const { return m_DockFolder; }
    int BrightMax() const { return m_BrightMax; }

private:
    struct Texts {
        DuiLib::CDuiString error, importErr, exportErr, messageOK, messageCancel, saveErr, resetErr, applyErr;
    };

    std::filesystem::path ConfigFile() const;
    std::filesystem::path FactoryFile() const;
    const DevEntry* SelectedPad() const;
    void OnClick(DuiLib::CControlUI* sender);
    void OnSelectChanged(DuiLib::CControlUI* option);
    void OnValueChanged(DuiLib::CControlUI* slider);
    void OnModeSelected(DuiLib::CControlUI* list);
    void OpenColourPicker(DuiLib::CControlUI* button);
    void OnColourChosen(std::uint32_t colour);
    void OpenMoreMenu(DuiLib::CControlUI* button);
    void ShowBox(const DuiLib::CDuiString& message);
    ApplyResult WriteToPad();
    // The page's settings to Padconfig.json; false with the cause.
    bool SaveSettingsFile(std::string* error);
    // Whether saving would give Padconfig.json other settings than it holds.
    bool SettingsFileChanges() const;
    UnappliedSettings::SaveFailureBox SaveFailureBox() const;

    PadApply m_PadApply{EditionProfile::Of(CurrentEdition())};
    DuiLib::CPaintManagerUI* m_pm = nullptr;
    DuiLib::HWND m_hMainWnd = nullptr;
    Texts m_Texts;
    TextTable m_Pairs; // [PadUI]
    int m_BrightMax = kPadBrightMaxDefault;
    PadConfigData m_Settings;
    DuiLib::CDuiString m_DockFolder; // ./res/PadDock/<DevFolder>
    DuiLib::CDuiString m_PadName;    // the name the exchange files carry
    DuiLib::CDuiString m_DevName;    // the name the pad must carry
    DuiLib::CDuiString m_ColourButton;
    ColourSlotControls m_Colours{L"PadLed", L"PadLedColSel"};
    ApplyWindowRunner m_ApplyWindow;
    const std::vector<DevEntry>* m_pDevices = nullptr;
    DeviceTarget m_Target; // the pad the page was opened for: its writes go there
    // Whether the pad holds what the page shows (Padconfig.json's mark and
    // the hint beside Apply).
    UnappliedSettings m_Unapplied{L"label_Pad_Unapplied"};
};
