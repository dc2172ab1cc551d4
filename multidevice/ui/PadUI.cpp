/*
 * Runs the pad lighting page inside the main window. OpenDevice sets the dock folder and the
 * target pad and applies the page's layouts. ShowConfig loads Padconfig.json into m_Settings and
 * the controls, and Notify routes control events to handlers that edit m_Settings and set which
 * controls each mode shows. Apply saves the file and writes m_Settings to the target pad through a
 * PadWriter job run by the apply window, while UnappliedSettings tracks whether the pad holds the
 * file. Reset and Import replace the file, then reload the page from it. Each file path comes from
 * m_DockFolder, so OpenDevice must come first.
 */
#include "multidevice/ui/PadUI.h"

#include <array>
#include <string>

#include "core/SettingsFile.h"
#include "multidevice/PadWriter.h"
#include "multidevice/ui/ColourSlots.h"
#include "multidevice/ui/PadConfigExchange.h"
#include "platform/win/Debug.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "uikit/LayoutFile.h"
#include "uikit/MoreMenu.h"
#include "uikit/MsgWnd.h"
#include "uikit/PageControls.h"
#include "uikit/SharedLightingTimer.h"

using namespace DuiLib;
using namespace pagecontrols;

namespace {

// Option group names. OnSelectChanged compares an option's group with these, so they must match
// the groups in the layout files.
constexpr const wchar_t* kDirectionGroup = L"PadLedDirtect";
constexpr const wchar_t* kChoiceGroup = L"PadLedColSel";
constexpr const wchar_t* kColourTypeGroup = L"PadLedColType";

// The colour panel a mode shows: none, the panel picked by singlecycle, or the row of choice
// options.
enum class Panel { Null, ByColourType, Choice };

// Which lighting controls a mode shows.
struct ModeControls {
    // One flag per set of controls, each set shown when its flag is true.
    bool colours, enables, brightness, speed, symmetryDirection, twoway, cover;
    Panel panel;
};

// One row per mode, indexed by curselmode; the trailing number is that index. Row 2 (Constant),
// for example, shows colours, enable boxes, brightness and speed with the choice panel, but no
// symmetry, direction, two-way or cover controls.
constexpr std::array<ModeControls, kPadModeCount> kModeControls{{
    {false, false, false, false, false, false, false, Panel::Null},     // 0 Mute
    {true, true, true, true, false, false, false, Panel::ByColourType}, // 1 Breathing
    {true, true, true, true, false, false, false, Panel::Choice},       // 2 Constant
    {false, false, true, false, false, false, false, Panel::Null},      // 3 Response
    {false, false, true, true, false, false, false, Panel::Null},       // 4 Neon
    {false, false, true, true, true, false, false, Panel::Null},        // 5 Ambilight
    {true, true, true, true, true, true, false, Panel::ByColourType},   // 6 CometTail
    {true, true, true, true, true, true, false, Panel::ByColourType},   // 7 Single
    {true, true, true, true, true, true, true, Panel::ByColourType},    // 8 Flow
    {true, false, true, true, false, false, false, Panel::Null},        // 9 Flashing
    {false, false, true, true, true, false, false, Panel::Null},        // 10 Wave
    {false, false, true, false, false, false, false, Panel::Null},      // 11 Partition
}};

// Slot control names: ("btn_PadLed_ColVal", 3) gives btn_PadLed_ColVal3.
std::wstring Indexed(const wchar_t* prefix, int i) {
    return prefix + std::to_wstring(i);
}

// Wide text becomes a path by way of UTF-8.
std::filesystem::path PathOf(const CDuiString& text) {
    return std::filesystem::path(win::WideToUtf8(text.str()));
}

} // namespace

PadUI::PadUI(ApplyWindowRunner applyWindow) : m_ApplyWindow(std::move(applyWindow)) {}
PadUI::~PadUI() = default;

// Only the list is kept and the selection is unused, since the pad is looked up again through
// m_Target.
void PadUI::SetDeviceList(const std::vector<DevEntry>* devices, const int*) {
    m_pDevices = devices;
}

// Runs again whenever the texts may change. Each text falls back to its English default when the
// [PadUI] pairs lack its key. It returns no control names, because the controls come with
// OpenDevice.
std::vector<CDuiString> PadUI::Init(CPaintManagerUI* pm, HWND mainWnd) {
    m_pm = pm;
    m_Colours.Bind(pm);
    m_Unapplied.Bind(pm);
    m_hMainWnd = mainWnd;
    const auto text = [this](const wchar_t* key, const wchar_t* fallback) {
        const CDuiString* found = FindText(m_Pairs, key);
        return found ? *found : CDuiString(fallback);
    };
    m_Texts.error = text(L"Error", L"Error");
    m_Texts.importErr = text(L"ImportErr", L"The file could not be imported.");
    m_Texts.exportErr = text(L"ExportErr", L"The settings could not be exported.");
    m_Texts.messageOK = text(L"MessageOK", L"OK");
    m_Texts.messageCancel = text(L"MessageCancel", L"Cancel");
    m_Texts.saveErr = text(L"SaveErr", L"The settings could not be saved.");
    m_Texts.resetErr = text(L"ResetErr", L"The factory settings file could not be read.");
    m_Texts.applyErr = text(L"ApplyErr", L"The settings could not be written to the pad.");
    return {};
}

void PadUI::SetLanguageTexts(const LanguageTexts& texts) {
    m_Pairs = ReadIniSection(texts.file, L"PadUI");
    // Taking the texts needs the paint manager. Before the first Init only the pairs are stored,
    // and Init reads them later.
    if (m_pm)
        Init(m_pm, m_hMainWnd);
}

std::vector<CDuiString> PadUI::OpenDevice(const SelectedDevice& device) {
    // The dock folder is the program's ./res/PadDock/ followed by the device's folder. Every
    // config and layout path is built from it.
    m_DockFolder = CDuiString(win::ProgramPathW(L"./res/PadDock/") + device.folder.str());
    // The target is filled in before SelectedPad, because SelectedPad looks the pad up by it.
    m_Target.kind = DeviceKind::Pad;
    m_Target.key = device.key;
    m_Target.index = device.index;
    const DevEntry* entry = SelectedPad();
    // Without a device list or a matching entry, the name falls back to the display name.
    m_DevName = entry ? entry->DevName : device.displayName;
    m_PadName = m_DevName;
    return LoadLayout(m_DockFolder);
}

std::vector<CDuiString> PadUI::LoadLayout(const CDuiString& dockFolder) {
    std::vector<CDuiString> names;
    // The names from all three files are joined in file order.
    for (const wchar_t* file :
         {L"/Position/Pad_main.json", L"/Position/Pad_base.json", L"/Position/Padlight.json"}) {
        const std::vector<CDuiString> some = ApplyLayoutFile(m_pm, CDuiString(dockFolder.str() + file));
        names.insert(names.end(), some.begin(), some.end());
    }
    return names;
}

std::filesystem::path PadUI::ConfigFile() const {
    // Padconfig.json under the dock folder's Config folder. With no dock folder this is the
    // relative path Config/Padconfig.json.
    return PathOf(m_DockFolder) / "Config" / "Padconfig.json";
}

std::filesystem::path PadUI::FactoryFile() const {
    return PathOf(m_DockFolder) / "Config" / "ResetPadconfig.json";
}

const DevEntry* PadUI::SelectedPad() const {
    // Null without a list; otherwise whatever FindTargetEntry finds for m_Target.
    return m_pDevices ? FindTargetEntry(*m_pDevices, m_Target) : nullptr;
}

void PadUI::ShowConfig() {
    m_Settings.LoadPadConfig(ConfigFile());
    for (int i = 0; i < kPadColourSlots; ++i) {
        const PadColourGroup& group = m_Settings.ledcolorgroup[static_cast<std::size_t>(i)];
        m_Colours.Show(i, group.ledcolor, group.enable != 0);
    }
    // The pad's brightness ceiling comes from the dock folder. A stored brightness above it is
    // lowered in m_Settings itself: a stored 150 under a maximum of 100 is shown and kept as 100.
    m_BrightMax = PadConfigData::ReadBrightMax(PathOf(m_DockFolder));
    m_Settings.brightnessvalue = std::min(m_Settings.brightnessvalue, m_BrightMax);
    ShowLevel(m_pm, L"slider_PadLed_BrightVal", L"label_PadLed_BrightValText", m_Settings.brightnessvalue,
              m_BrightMax);
    ShowLevel(m_pm, L"slider_PadLed_SpeedVal", L"label_PadLed_SpeedValText", m_Settings.frequencyvalue);
    SetCheck(m_pm, L"Chk_PadLed_SymnetryVal", m_Settings.issysmetry);
    if (auto* list = static_cast<CListUI*>(m_pm->FindControl(L"btn_PadLed_LedMode"))) {
        const int mode = m_Settings.curselmode;
        // A mode outside the list's items selects no item; no notification is sent either way.
        list->SelectItem(mode >= 0 && mode < list->GetCount() ? mode : -1, false);
    }
    // ShowModeControls ignores a mode outside the table.
    ShowModeControls(m_Settings.curselmode);
    // Selected without notifications: the loaded values stay as they are.
    SetSelectedOptionIndex(m_pm, kDirectionGroup, m_Settings.directionsel, false);
    SetSelectedOptionIndex(m_pm, kChoiceGroup, m_Settings.colsel, false);
    SetSelectedOptionIndex(m_pm, kColourTypeGroup, m_Settings.singlecycle, false);
    // Runs again now that the option groups hold the loaded selections.
    ShowModeControls(m_Settings.curselmode);
    // Before a pad is opened, an empty path is passed.
    m_Unapplied.ShowFile(m_DockFolder.IsEmpty() ? std::filesystem::path() : ConfigFile());
}

bool PadUI::SavePadSettings() {
    // Nothing can be saved before a pad is opened.
    if (m_DockFolder.IsEmpty())
        return false;
    // UnappliedSettings gets three things: the save step, whether the file would change, and the
    // box to show if saving fails.
    return m_Unapplied.SaveEdits([this](std::string* error) { return SaveSettingsFile(error); },
                                 SettingsFileChanges(), SaveFailureBox());
}

bool PadUI::SaveSettingsFile(std::string* error) {
    if (m_DockFolder.IsEmpty())
        return false;
    return m_Settings.SavePadConfig(ConfigFile(), error);
}

bool PadUI::SettingsFileChanges() const {
    // The settings are serialised as a save would write them and compared with the file. The
    // result is true when they differ.
    nlohmann::json document;
    m_Settings.WritePadConfig(document);
    return !FileHoldsDocument(ConfigFile(), document);
}

UnappliedSettings::SaveFailureBox PadUI::SaveFailureBox() const {
    const DevEntry* pad = SelectedPad();
    // The box names the pad by its entry's UI text name, or by m_DevName when there is no entry.
    return {m_hMainWnd, m_Texts.error, m_Texts.messageOK, (pad ? pad->UITextName : m_DevName).str(), {}};
}

void PadUI::ShowModeControls(int mode) {
    // A mode outside the table changes nothing.
    if (mode < 0 || mode >= kPadModeCount)
        return;
    const ModeControls& c = kModeControls[static_cast<std::size_t>(mode)];
    for (int i = 0; i < kPadColourSlots; ++i) {
        // Colour buttons and enable boxes are shown or hidden per slot. The Off text appears only
        // in mode 0.
        SetVisible(m_pm, Indexed(L"btn_PadLed_ColVal", i), c.colours);
        SetVisible(m_pm, Indexed(L"chk_PadLed_ColEn", i), c.enables);
    }
    SetVisible(m_pm, L"label_PadLed_ColText", c.colours);
    SetVisible(m_pm, L"label_PadLed_OffText", mode == 0);
    SetVisible(m_pm, {L"label_PadLed_BrightText", L"slider_PadLed_BrightVal", L"label_PadLed_BrightValText"},
               c.brightness);
    SetVisible(m_pm, {L"label_PadLed_SpeedText", L"slider_PadLed_SpeedVal", L"label_PadLed_SpeedValText"},
               c.speed);
    SetVisible(m_pm,
               {L"label_PadLed_SymmeText", L"Chk_PadLed_SymnetryVal", L"label_PadLed_DirtectText",
                L"opt_PadLed_BackwardVal", L"opt_PadLed_PositiveVal"},
               c.symmetryDirection);
    SetVisible(m_pm, L"opt_PadLed_TwowayVal", c.twoway);
    SetVisible(m_pm, L"opt_PadLed_CoverVal", c.cover);
    switch (c.panel) {
    case Panel::Null:
        ShowColourPanel(L"NullUI");
        break;
    case Panel::Choice:
        ShowColourPanel(L"SelUI");
        break;
    case Panel::ByColourType:
        // For the colour-type panel, singlecycle 0 gives SigleUI and 1 gives CycleUI. Any other
        // value passes an empty name, which ShowColourPanel ignores, so the panel stays as it was.
        ShowColourPanel(m_Settings.singlecycle == 0   ? L"SigleUI"
                        : m_Settings.singlecycle == 1 ? L"CycleUI"
                                                      : L"");
        break;
    }
}

void PadUI::ShowColourPanel(const wchar_t* name) {
    // SigleUI shows the type bar and the choice options; CycleUI shows the bar only; SelUI shows
    // the choices only; NullUI shows neither. Any other name returns before any control changes.
    const std::wstring panel = name;
    bool bar = false, choices = false;
    if (panel == L"SigleUI")
        bar = choices = true;
    else if (panel == L"CycleUI")
        bar = true;
    else if (panel != L"SelUI" && panel != L"NullUI")
        return;
    else
        choices = panel == L"SelUI";
    SetVisible(m_pm, {L"opt_PadLed_SigleCycleBar", L"opt_PadLed_SigleColor", L"opt_PadLed_CycleColor"}, bar);
    for (int i = 0; i < kPadColourSlots; ++i)
        SetVisible(m_pm, Indexed(L"opt_PadLed_ColSel", i), choices);
}

void PadUI::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // A colour button opens the picker when it takes focus, not when it is clicked.
    if (msg.sType == L"setfocus" && name.Find(L"btn_PadLed_ColVal") == 0) {
        OpenColourPicker(msg.pSender);
    } else if (msg.sType == L"popcolor_ok") {
        // popcolor_ok carries the picked colour in lParam.
        OnColourChosen(static_cast<std::uint32_t>(msg.lParam));
    } else if (msg.sType == L"click") {
        OnClick(msg.pSender);
    } else if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg.pSender);
    } else if (msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged") {
        OnValueChanged(msg.pSender);
    } else if (msg.sType == L"itemselect" && name == L"btn_PadLed_LedMode") {
        OnModeSelected(msg.pSender);
    } else if (msg.sType == L"MyMenuClick") {
        // The menu's record, valid during the call.
        if (const auto* cmd = reinterpret_cast<const MenuCmd*>(msg.wParam))
            OnMenuCommand(CDuiString(cmd->szName));
    }
}

void PadUI::OpenColourPicker(CControlUI* button) {
    // Focus first moves to btn_Pad_Temp, so the colour button no longer holds it. The button's
    // name is kept for OnColourChosen.
    if (CControlUI* sink = m_pm->FindControl(L"btn_Pad_Temp"))
        sink->SetFocus();
    m_ColourButton = button->GetName();
    m_Colours.OpenPicker(m_ColourButton, m_hMainWnd, m_DockFolder, kPadColourTarget);
}

void PadUI::OnColourChosen(std::uint32_t colour) {
    // PaintChosen gives the button's slot, or a negative value if the name belongs to no slot.
    // Only a slot updates m_Settings.
    const int slot = m_Colours.PaintChosen(m_ColourButton, colour);
    if (slot >= 0)
        m_Settings.ledcolorgroup[static_cast<std::size_t>(slot)].ledcolor = colour;
}

void PadUI::OnClick(CControlUI* sender) {
    if (!sender)
        return;
    const CDuiString name = sender->GetName();
    if (name == L"btn_Pad_apply") {
        ApplyToPad();
    } else if (name.Find(L"chk_PadLed_ColEn") == 0) {
        // The enable flags go to ColourSlots in an array. It may change them and colsel, and the
        // array is copied back into the settings.
        ColourEnables enables{};
        for (int i = 0; i < kPadColourSlots; ++i)
            enables[static_cast<std::size_t>(i)] =
                m_Settings.ledcolorgroup[static_cast<std::size_t>(i)].enable;
        m_Colours.OnBoxClick(name, enables, m_Settings.colsel);
        for (int i = 0; i < kPadColourSlots; ++i)
            m_Settings.ledcolorgroup[static_cast<std::size_t>(i)].enable =
                enables[static_cast<std::size_t>(i)];
    } else if (name == L"Chk_PadLed_SymnetryVal") {
        // The click comes before the box toggles.
        m_Settings.issysmetry = !IsChecked(m_pm, name.str());
    } else if (name == L"btn_Pad_More") {
        OpenMoreMenu(sender);
    }
}

void PadUI::OnSelectChanged(CControlUI* control) {
    // A sender that is not an option is ignored.
    COptionUI* option = OptionOf(control);
    if (!option)
        return;
    const CDuiString group = option->GetGroup();
    if (group == kDirectionGroup) {
        // A group with nothing selected gives -1, which is stored as 0.
        m_Settings.directionsel = std::max(GetSelectedOptionIndex(m_pm, kDirectionGroup), 0);
    } else if (group == kChoiceGroup) {
        m_Settings.colsel = std::max(GetSelectedOptionIndex(m_pm, kChoiceGroup), 0);
    } else if (group == kColourTypeGroup) {
        m_Settings.singlecycle = std::max(GetSelectedOptionIndex(m_pm, kColourTypeGroup), 0);
        // The panel is first set from the new colour type, then ShowModeControls sets it again
        // from the mode's row. In Constant mode, for example, the choice panel stays.
        ShowColourPanel(m_Settings.singlecycle == 0 ? L"SigleUI" : L"CycleUI");
        ShowModeControls(m_Settings.curselmode);
    }
}

void PadUI::OnValueChanged(CControlUI* slider) {
    TakeLightingLevel(m_pm, L"PadLed", slider, m_Settings.brightnessvalue, m_Settings.frequencyvalue);
}

void PadUI::OnModeSelected(CControlUI* control) {
    // The cast relies on Notify, which passes only the control named btn_PadLed_LedMode.
    auto* list = static_cast<CListUI*>(control);
    const int mode = list->GetCurSel();
    // An index outside the table, including -1 for no selection, leaves the mode unchanged.
    if (mode < 0 || mode >= kPadModeCount)
        return;
    m_Settings.curselmode = mode;
    // A new mode starts from the first direction.
    SetSelectedOptionIndex(m_pm, kDirectionGroup, 0, false);
    m_Settings.directionsel = 0;
    ShowModeControls(mode);
}

void PadUI::OpenMoreMenu(CControlUI* button) {
    ::OpenMoreMenu(m_pm, m_hMainWnd, button);
}

void PadUI::ShowBox(const CDuiString& message) {
    ShowMsgBoxModeless(m_hMainWnd, m_Texts.error, message, m_Texts.messageOK, m_Texts.messageCancel);
}

ApplyResult PadUI::WriteToPad() {
    // The pad name comes from the selected entry, or m_DevName without one. The settings are
    // handed to m_PadApply even when no runner exists.
    const DevEntry* pad = SelectedPad();
    m_PadApply.m_DevName = pad ? pad->DevName : m_DevName;
    m_PadApply.SetSettings(m_Settings);
    // Without a runner nothing is written and NoDevice is returned.
    if (!m_ApplyWindow)
        return ApplyResult::NoDevice;
    ApplyWindowRequest request;
    request.owner = m_hMainWnd;
    // The job is built when the write starts, so the target is looked up at that moment rather
    // than now.
    request.makeJob = [this](ApplyProgressSink* sink) {
        // The pad this page shows, found again when the write starts.
        if (!m_pDevices) {
            // With no device list, the job carries no writer.
            ApplyJob none(m_PadApply.m_FindDev.Edition());
            none.sink = sink;
            return none;
        }
        return MakeTargetedJob(m_PadApply.m_FindDev.Edition(), *m_pDevices, m_Target,
                               std::make_unique<PadWriter>(m_PadApply), sink);
    };
    // The progress window's name and error texts.
    request.deviceName = (pad ? pad->UITextName : m_DevName).str();
    request.errorTitle = m_Texts.error.str();
    request.errorText = m_Texts.applyErr.str();
    request.errorConfirm = m_Texts.messageOK.str();
    return m_ApplyWindow(std::move(request));
}

std::optional<ApplyResult> PadUI::ApplyToPad() {
    // The shared-lighting timer is stopped before the save and write.
    StopSharedLightingTimer(m_hMainWnd);
    UnappliedSettings::Steps steps;
    // With no dock folder, the file counts as unchanged.
    steps.fileChanges = !m_DockFolder.IsEmpty() && SettingsFileChanges();
    steps.save = [this](std::string* error) { return SaveSettingsFile(error); };
    steps.write = [this] { return WriteToPad(); };
    steps.box = SaveFailureBox();
    return m_Unapplied.SaveAndWrite(steps);
}

std::optional<ApplyResult> PadUI::ResetToFactory() {
    StopSharedLightingTimer(m_hMainWnd);
    // The file takes the factory settings, which the pad does not hold
    // until the write below.
    m_Unapplied.MarkBeforeChange();
    // The factory file is read and checked before it replaces the settings.
    bool copied = false;
    // A factory file that cannot be read leaves copied false.
    if (const auto factory = settingsfile::ReadJsonFile(FactoryFile())) {
        std::string why;
        // Only a valid document is written over Padconfig.json. Any cause the check or the write
        // gives is logged.
        copied = PadConfigData::IsValidPadConfigDocument(*factory, &why) &&
                 settingsfile::WriteJsonFile(ConfigFile(), *factory, &why);
        if (!why.empty())
            win::OutputDebugStringA("pad reset: " + why + "\n");
    }
    if (!copied) {
        win::OutputDebugStringA("pad reset: the factory file could not be used; defaults written\n");
        // The defaults are set on a copy, so m_Settings stays as it is until ShowConfig reloads it
        // from the file.
        PadConfigData defaults = m_Settings;
        defaults.SetDefaults();
        std::string error;
        // A failed save of the defaults is reported as a save-only failure, and the reset still
        // goes on.
        if (!defaults.SavePadConfig(ConfigFile(), &error))
            TellSaveFailure(SaveFailureBox(), error, SaveFailureOutcome::SaveOnly);
    }
    // The page shows what the file holds now, and the pad is given it.
    ShowConfig();
    if (!copied)
        ShowBox(m_Texts.resetErr);
    // Only the write step is given, because the file already holds the new settings.
    return m_Unapplied.Write(
        nullptr, [this] { return WriteToPad(); }, nullptr);
}

void PadUI::OnMenuCommand(const CDuiString& item) {
    ExchangeTexts texts;
    texts.error = m_Texts.error;
    texts.importErr = m_Texts.importErr;
    texts.exportErr = m_Texts.exportErr;
    texts.messageOK = m_Texts.messageOK;
    texts.messageCancel = m_Texts.messageCancel;
    // The exchange calls take the config path as wide text.
    const CDuiString configFile(win::Utf8ToWide(ConfigFile().string()));
    if (item == L"Import") {
        // A refused file leaves the settings file and the page's unsaved
        // edits as they are; only a file put in place is shown (and the pad
        // does not hold it until an Apply).
        m_Unapplied.MarkBeforeChange();
        // A successful import reloads the page and takes the texts again. A refused one cancels
        // the mark set just above.
        if (ImportPadConfig(texts, m_hMainWnd, configFile, m_PadName)) {
            ShowConfig();
            Init(m_pm, m_hMainWnd);
        } else {
            m_Unapplied.ChangeDropped();
        }
    } else if (item == L"Export") {
        // Export leaves the page, the file and the unapplied mark unchanged.
        ExportPadConfig(texts, m_hMainWnd, configFile, m_PadName);
    } else if (item == L"Reset") {
        ResetToFactory();
    }
}
