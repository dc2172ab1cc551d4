/*
 * Runs the shared lighting page, which applies one scheme to every device in the stored list. Init
 * applies the layout and loads the scheme file into m_Settings and the controls, and Notify routes
 * control events to handlers that edit m_Settings. Apply schedules the shared-lighting timer,
 * saves the file and sends the scheme to the devices through m_Sync under the progress window,
 * while UnappliedSettings tracks the file's mark. An ledSwitchSync message steps to the next mode
 * and queues it, and SyncToDevices starts a quiet synchronisation. ShowDevices draws one picture
 * layer per device kind in the row.
 */
#include "multidevice/ui/PublicLedUI.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "apply/ApplyWindow.h"
#include "multidevice/ui/ColourSlots.h"
#include "multidevice/ui/SyncPeriod.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "uikit/LayoutFile.h"
#include "uikit/MsgWnd.h"
#include "uikit/PageControls.h"
#include "uikit/SharedLightingTimer.h"

using namespace DuiLib;
using namespace pagecontrols;

namespace {

// Option group names. OnSelectChanged compares an option's group with these, so they must match
// the layout's groups.
constexpr const wchar_t* kModeGroup = L"PublicLedMode";
constexpr const wchar_t* kLedDirectionGroup = L"PublicLedDirtect";
constexpr const wchar_t* kLedChoiceGroup = L"PublicLedColSel";

// Which controls a shared mode shows.
struct LedModeControls {
    // One flag per set of controls, each set shown when its flag is true.
    bool colourText, colours, choices, brightness, speed, direction, twoway;
};

// One row per mode, indexed by curselmode. Mode 1, for example, shows colours, choice options and
// brightness but no speed, while mode 7 hides them all.
constexpr std::array<LedModeControls, kPublicLedModeCount> kLedModeControls{{
    {true, true, false, true, true, false, false},     // 0
    {true, true, true, true, false, false, false},     // 1
    {true, true, false, true, true, true, true},       // 2
    {true, true, false, true, true, true, true},       // 3
    {true, true, false, true, true, true, true},       // 4
    {false, false, false, true, true, false, false},   // 5
    {false, false, false, true, true, true, false},    // 6
    {false, false, false, false, false, false, false}, // 7
}};

// ("btn_PublicLed_ColVal", 2) gives btn_PublicLed_ColVal2.
std::wstring IndexedName(const wchar_t* prefix, int i) {
    return prefix + std::to_wstring(i);
}

// A picture name is one path component of the pictures' folder.
bool PlainName(const std::wstring& name) {
    // "Mouse" passes; "", "..", "a/b", "a\b" and "x..y" fail.
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"/\\") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

bool PictureExists(const std::wstring& relative) {
    // The file is looked up under the paint manager's resource path. The error code makes a
    // missing file or folder give false instead of throwing.
    std::error_code ec;
    const std::filesystem::path file =
        std::filesystem::path(win::WideToUtf8(CPaintManagerUI::GetResourcePath().str())) /
        win::WideToUtf8(relative);
    return std::filesystem::is_regular_file(file, ec);
}

// The picture of a device kind: <name><value>_1.png (present) or _2.png
// (absent), <name>_NULL.png when none was ever seen; a kind without its
// own picture for the value takes the kind's picture <name>_1.png or
// _2.png.
std::wstring PictureOf(const PublicLedRow& device) {
    // For name Mouse, value 3 and present, the result is Home/LightShow/Mouse3_1.png if that file
    // exists, otherwise Home/LightShow/Mouse_1.png. Value -1 gives Home/LightShow/Mouse_NULL.png.
    const std::wstring folder = L"Home/LightShow/";
    const std::wstring name = device.name.str();
    if (device.value == -1)
        return folder + name + L"_NULL.png";
    const std::wstring state = device.present ? L"_1.png" : L"_2.png";
    const std::wstring own = folder + name + std::to_wstring(device.value) + state;
    return PictureExists(own) ? own : folder + name + state;
}

} // namespace

PublicLedUI::PublicLedUI() {
    // These writer values are set once, here, on the writer m_Sync uses.
    PublicLedApply& writer = m_Sync.Writer();
    writer.m_ColourOrder = L"RGB";
    writer.m_LedCount = kSharedMouseLedDefault;
    writer.m_ConstantWord = 0x3FFF;
}

void PublicLedUI::SetLanguageTexts(const LanguageTexts& texts) {
    // Only the texts are taken, each falling back to English. SyncFailedOn keeps a %s for the
    // device names.
    m_Pairs = ReadIniSection(texts.file, L"PublicLedUI");
    const auto text = [this](const wchar_t* key, const wchar_t* fallback) {
        const CDuiString* found = FindText(m_Pairs, key);
        return found ? *found : CDuiString(fallback);
    };
    m_Texts.error = text(L"Error", L"Error");
    m_Texts.messageOK = text(L"MessageOK", L"OK");
    m_Texts.messageCancel = text(L"MessageCancel", L"Cancel");
    m_Texts.syncErr = text(L"SyncErr", L"The lighting could not be written to every device.");
    m_Texts.syncFailedOn =
        text(L"SyncFailedOn", L"The lighting scheme did not reach %s: the device did not take it.");
    m_Texts.theDevices = text(L"TheDevices", L"the devices");
}

std::vector<CDuiString> PublicLedUI::Init(CPaintManagerUI* pm, HWND mainWnd) {
    m_pm = pm;
    m_hMainWnd = mainWnd;
    m_Colours.Bind(pm);
    m_Unapplied.Bind(pm);
    // The layout is applied before the scheme is shown in its controls. The layout's control names
    // are returned.
    std::vector<CDuiString> names =
        ApplyLayoutFile(m_pm, CDuiString(win::ProgramPathW(kPublicLedLayoutFile)));
    ShowConfig(CDuiString(win::ProgramPathW(kPublicLedConfigFile)));
    m_Unapplied.ShowFile(SettingsFile());
    return names;
}

void PublicLedUI::SetDeviceList(const std::vector<DevEntry>& devices) {
    m_Devices = devices;
}

void PublicLedUI::ShowConfig(const CDuiString& path) {
    m_Settings.LoadPublicLedConfig(std::filesystem::path(win::WideToUtf8(path.str())));
    for (int i = 0; i < kPublicLedColourSlots; ++i) {
        const PublicLedColour& slot = m_Settings.colours[static_cast<std::size_t>(i)];
        m_Colours.Show(i, slot.colour, slot.enable != 0);
    }
    // The choice options are selected without notifications, like the other groups below.
    SetSelectedOptionIndex(m_pm, kLedChoiceGroup, m_Settings.colsel_, false);
    ShowLevel(m_pm, L"slider_PublicLed_BrightVal", L"label_PublicLed_BrightValText",
              m_Settings.brightnessvalue);
    ShowLevel(m_pm, L"slider_PublicLed_SpeedVal", L"label_PublicLed_SpeedValText", m_Settings.frequencyvalue);
    SetCheck(m_pm, L"Chk_PublicLed_SymnetryVal", m_Settings.issysmetry);
    // Selected without notifications: the loaded values stay as they are.
    SetSelectedOptionIndex(m_pm, kModeGroup, m_Settings.curselmode, false);
    // ShowModeControls resets the direction group to 0, so the loaded direction is selected after
    // it.
    ShowModeControls(m_Settings.curselmode);
    SetSelectedOptionIndex(m_pm, kLedDirectionGroup, m_Settings.directionsel, false);
}

void PublicLedUI::ShowModeControls(int mode) {
    // The direction goes back to its first option, and colour button 0 is enabled in mode 1 or
    // else follows its enable box. Both happen even for a mode outside the table, which then
    // changes nothing else.
    SetSelectedOptionIndex(m_pm, kLedDirectionGroup, 0, false);
    if (mode == 1)
        SetEnabled(m_pm, L"btn_PublicLed_ColVal0", true);
    else
        SetEnabled(m_pm, L"btn_PublicLed_ColVal0", IsChecked(m_pm, L"chk_PublicLed_ColEn0"));
    if (mode < 0 || mode >= kPublicLedModeCount)
        return;
    const LedModeControls& c = kLedModeControls[static_cast<std::size_t>(mode)];
    SetVisible(m_pm, L"label_PublicLed_ColText", c.colourText);
    for (int i = 0; i < kPublicLedColourSlots; ++i) {
        SetVisible(m_pm, IndexedName(L"btn_PublicLed_ColVal", i), c.colours);
        SetVisible(m_pm, IndexedName(L"chk_PublicLed_ColEn", i), c.colours);
        SetVisible(m_pm, IndexedName(L"opt_PublicLed_ColSel", i), c.choices);
    }
    SetVisible(
        m_pm,
        {L"label_PublicLed_BrightText", L"slider_PublicLed_BrightVal", L"label_PublicLed_BrightValText"},
        c.brightness);
    SetVisible(m_pm,
               {L"label_PublicLed_SpeedText", L"slider_PublicLed_SpeedVal", L"label_PublicLed_SpeedValText"},
               c.speed);
    SetVisible(m_pm,
               {L"label_PublicLed_DirtectText", L"opt_PublicLed_BackwardVal", L"opt_PublicLed_PositiveVal"},
               c.direction);
    SetVisible(m_pm, L"opt_PublicLed_TwowayVal", c.twoway);
    // The symmetry controls are hidden in every mode.
    SetVisible(m_pm, {L"label_PublicLed_SymmeText", L"Chk_PublicLed_SymnetryVal"}, false);
}

CDuiString PublicLedUI::DeviceWord(const CDuiString& name) const {
    // The language's word for a kind of device ("pl_device_Mouse"); a name
    // the language file has no word for is shown as the catalogue spells it.
    const CDuiString* word = FindText(m_Pairs, L"pl_device_" + name.str());
    // A name the language file has no word for is returned as it is.
    return word ? *word : name;
}

void PublicLedUI::ShowDevices(const std::vector<PublicLedRow>& devices) {
    auto* row = static_cast<CContainerUI*>(m_pm ? m_pm->FindControl(L"btn_PublicLed_DevShow") : nullptr);
    if (!row)
        return;
    // The row is emptied first, so each call replaces the pictures instead of adding to them.
    row->RemoveAll();
    // Each kind's picture is one layer of the row's scene: the whole row
    // with that kind drawn at its own place, so the layers lie on the row
    // and on each other.
    for (const PublicLedRow& device : devices) {
        if (!PlainName(device.name.str()))
            continue; // the name comes from the catalogue: never a path
        // Each picture floats at the row's origin at the row's full size and ignores the mouse, so
        // clicks and hovering pass to the row.
        auto* picture = new CButtonUI;
        picture->SetName(L"showDev");
        picture->SetFloat(true);
        picture->SetFixedXY(SIZE{0, 0});
        picture->SetFixedWidth(row->GetFixedWidth());
        picture->SetFixedHeight(row->GetFixedHeight());
        picture->SetMouseEnabled(false);
        picture->SetBkImage(PictureOf(device).c_str());
        picture->SetToolTip(DeviceWord(device.name));
        row->Add(picture);
    }
    // Setting the row's own position again lays out the pictures just added.
    row->SetPos(row->GetPos());
}

void PublicLedUI::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // A colour button opens the picker when it takes focus.
    if (msg.sType == L"setfocus" && name.Find(L"btn_PublicLed_ColVal") == 0) {
        OpenColourPicker(msg.pSender);
    } else if (msg.sType == L"click") {
        OnClick(msg.pSender);
    } else if (msg.sType == L"ledSwitchSync") {
        SwitchToNextMode();
    } else if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg.pSender);
    } else if (msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged") {
        OnValueChanged(msg.pSender);
    } else if (msg.sType == L"popcolor_ok") {
        OnColourChosen(static_cast<std::uint32_t>(msg.lParam));
    }
}

void PublicLedUI::OnClick(CControlUI* sender) {
    if (!sender)
        return;
    const CDuiString name = sender->GetName();
    if (name == L"btn_PublicLed_Apply") {
        ApplyScheme();
    } else if (name == L"btn_PublicLed_Cancel") {
        // Cancel shows the reset file's scheme and m_Settings takes it, but nothing is saved or
        // written.
        ShowConfig(CDuiString(win::ProgramPathW(kPublicLedResetFile)));
    } else if (name.Find(L"chk_PublicLed_ColEn") == 0) {
        ColourEnables enables{};
        for (int i = 0; i < kPublicLedColourSlots; ++i)
            enables[static_cast<std::size_t>(i)] = m_Settings.colours[static_cast<std::size_t>(i)].enable;
        // The enable flags go to ColourSlots in an array, which may change them and colsel_, then
        // come back into the settings.
        m_Colours.OnBoxClick(name, enables, m_Settings.colsel_);
        for (int i = 0; i < kPublicLedColourSlots; ++i)
            m_Settings.colours[static_cast<std::size_t>(i)].enable = enables[static_cast<std::size_t>(i)];
    } else if (name == L"Chk_PublicLed_SymnetryVal") {
        // The click comes before the box toggles.
        m_Settings.issysmetry = !IsChecked(m_pm, name.str());
    }
}

void PublicLedUI::ScheduleSync(int mode) {
    // A period of 0 sets no timer. Any other period starts the shared timer, and m_TimerPeriod
    // keeps what the start returns.
    const unsigned period = SyncPeriodMs(m_Settings, mode);
    // One colour holds still: it sets no timer, and a running one keeps
    // its period (its ticks send the scheme as it stands now).
    if (period != 0)
        m_TimerPeriod = StartSharedLightingTimer(m_hMainWnd, period);
}

std::optional<ApplyResult> PublicLedUI::ApplyScheme() {
    // The timer is scheduled for the current mode before the save and the write.
    ScheduleSync(m_Settings.curselmode);
    UnappliedSettings::Steps steps;
    steps.fileChanges = SettingsFileChanges();
    steps.save = [this](std::string* error) { return m_Settings.SavePublicLedConfig(SettingsFile(), error); };
    steps.write = [this] { return WriteToDevices(); };
    // The failure box names the devices by the language's word for them.
    steps.box = {m_hMainWnd, m_Texts.error, m_Texts.messageOK, m_Texts.theDevices.str(), {}};
    return m_Unapplied.SaveAndWrite(steps);
}

ApplyResult PublicLedUI::WriteToDevices() {
    // The progress window runs the queued write, with its sink reporting progress.
    const ApplyResult result = RunProgressWindow(
        m_hMainWnd, [this](ApplyProgressSink* sink) { m_Sync.Queue(m_Devices, m_Settings, true, sink); });
    // Stopped by a pause (another write), the scheme waits for the next
    // synchronisation; any other failure names the devices it did not reach.
    if (!Succeeded(result) && result != ApplyResult::NoDevice) {
        std::wstring names;
        for (const CDuiString& name : m_Sync.RefusedDevices())
            names += (names.empty() ? L"" : L", ") + name.str();
        ShowBox(names.empty() ? m_Texts.syncErr : CDuiString(FillText(m_Texts.syncFailedOn.str(), {names})));
    }
    return result;
}

std::filesystem::path PublicLedUI::SettingsFile() const {
    // The scheme file's path under the program folder.
    return win::ProgramPath(win::WideToUtf8(kPublicLedConfigFile));
}

bool PublicLedUI::SettingsFileChanges() const {
    nlohmann::json document;
    // The scheme is serialised as a save would write it and compared with the file. The result is
    // true when they differ.
    m_Settings.WritePublicLedConfig(document);
    return !FileHoldsDocument(SettingsFile(), document);
}

void PublicLedUI::SwitchToNextMode() {
    const int options = OptionGroupSize(m_pm, kModeGroup);
    // The mode wraps around: with 8 options, mode 7 is followed by 0.
    int next = m_Settings.curselmode + 1;
    if (next >= options)
        next = 0;
    // With no options, next is 0 and equal to options, so nothing changes.
    if (next >= options)
        return; // no mode options at all
    // The timer is scheduled for the new mode before the settings take it.
    ScheduleSync(next);
    SetSelectedOptionIndex(m_pm, kModeGroup, next, false);
    m_Settings.curselmode = next;
    // A new mode starts from the first direction, in the settings as well as in the controls
    // ShowModeControls resets.
    m_Settings.directionsel = 0;
    ShowModeControls(next);
    // On the worker in its turn: a device that hangs holds no window.
    m_Sync.Queue(m_Devices, m_Settings, true);
}

void PublicLedUI::SyncToDevices() {
    // A tick while the last synchronisation still runs is dropped: the next
    // one keeps the devices in step.
    (void)m_Sync.Start(m_Devices, m_Settings, false);
}

void PublicLedUI::OnSelectChanged(CControlUI* control) {
    COptionUI* option = OptionOf(control);
    if (!option)
        return;
    const CDuiString group = option->GetGroup();
    if (group == kModeGroup) {
        // With no mode selected, the settings stay as they are.
        const int mode = GetSelectedOptionIndex(m_pm, kModeGroup);
        if (mode < 0)
            return;
        m_Settings.curselmode = mode;
        // A new mode starts from the first direction.
        m_Settings.directionsel = 0;
        ShowModeControls(mode);
    } else if (group == kLedDirectionGroup) {
        // A group with nothing selected gives -1, which is stored as 0.
        m_Settings.directionsel = std::max(GetSelectedOptionIndex(m_pm, kLedDirectionGroup), 0);
    } else if (group == kLedChoiceGroup) {
        // Stored as found, so it is -1 when no choice is selected.
        m_Settings.colsel_ = GetSelectedOptionIndex(m_pm, kLedChoiceGroup);
    }
}

void PublicLedUI::OnValueChanged(CControlUI* slider) {
    TakeLightingLevel(m_pm, L"PublicLed", slider, m_Settings.brightnessvalue, m_Settings.frequencyvalue);
}

void PublicLedUI::OpenColourPicker(CControlUI* button) {
    // Focus first moves to btn_Mouse_Temp, so the colour button no longer holds it. The button's
    // name is kept for OnColourChosen.
    if (CControlUI* sink = m_pm->FindControl(L"btn_Mouse_Temp"))
        sink->SetFocus();
    m_ColourButton = button->GetName();
    // The picker's folder is the program's shared lighting pictures folder.
    m_Colours.OpenPicker(m_ColourButton, m_hMainWnd, CDuiString(win::ProgramPathW(L"./res/Home/LightShow")),
                         kPublicLedColourTarget);
}

void PublicLedUI::OnColourChosen(std::uint32_t colour) {
    // Only a non-negative slot from PaintChosen updates the stored colour.
    const int slot = m_Colours.PaintChosen(m_ColourButton, colour);
    if (slot >= 0)
        m_Settings.colours[static_cast<std::size_t>(slot)].colour = colour;
}

void PublicLedUI::ShowBox(const CDuiString& message) {
    // A modeless box with the page's error, OK and Cancel texts.
    ShowMsgBoxModeless(m_hMainWnd, m_Texts.error, message, m_Texts.messageOK, m_Texts.messageCancel);
}
