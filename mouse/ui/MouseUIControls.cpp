// Filling the page's controls from the loaded settings and led.json, and
// laying the page out from the device's layout files.
#include <algorithm>
#include <span>
#include <string>

#include "core/Edition.h"
#include "mouse/DpiGears.h"
#include "mouse/ui/KeyPanelControls.h"
#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Debug.h"
#include "platform/win/Text.h"
#include "uikit/LayoutFile.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

constexpr int kMouseKeyMarks = kMouseUiKeys;
constexpr int kLayoutSelectedKey = 3;

// The page's layout files, in the order they are applied.
constexpr const wchar_t* kLayoutFiles[] = {L"/Position/mousekey.json",  L"/Position/mousekey2.json",
                                           L"/Position/mouseadv.json",  L"/Position/mouselight.json",
                                           L"/Position/mousemain.json", L"/Position/MouseKeySel.json"};
// Wrenfold's page has no second key page and no key panel on it.
constexpr const wchar_t* kWrenfoldLayoutFiles[] = {L"/Position/mousekey.json", L"/Position/mouseadv.json",
                                                   L"/Position/mouselight.json", L"/Position/mousemain.json"};

// Joins a prefix and a decimal index into a control name, e.g. Indexed(L"chk_MouseAdv_PDIEn", 2)
// gives L"chk_MouseAdv_PDIEn2".
std::wstring Indexed(const wchar_t* prefix, int index) {
    return prefix + std::to_wstring(index);
}

// Yields nullptr when there is no paint manager, when no control has the name, or when the control
// does not answer the asked interface, so every caller checks the result before using it.
template <class T> T* Find(CPaintManagerUI* pm, const std::wstring& name, const wchar_t* iface) {
    CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr;
    return control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
}

COptionUI* Option(CPaintManagerUI* pm, const std::wstring& name) {
    return Find<COptionUI>(pm, name, L"Option");
}

CSliderUI* Slider(CPaintManagerUI* pm, const std::wstring& name) {
    return Find<CSliderUI>(pm, name, L"Slider");
}

CListUI* List(CPaintManagerUI* pm, const std::wstring& name) {
    return Find<CListUI>(pm, name, L"List");
}

// The wide text is turned into UTF-8 before it becomes a path, so names outside the ANSI code page
// survive.
std::filesystem::path PathOf(const CDuiString& text) {
    return std::filesystem::path(win::WideToUtf8(text.str()));
}

// Keeps the low 24 colour bits and forces the alpha byte to 0xFF, e.g. 0x12345678 becomes
// 0xFF345678, so a stored colour never draws transparent.
DWORD Opaque(int rgb) {
    return 0xFF000000u | (static_cast<DWORD>(rgb) & 0xFFFFFFu);
}

std::wstring Decimal(int value) {
    return std::to_wstring(value);
}

} // namespace

void MouseUI::ShowJsonWarning() {
    ShowMsgBoxModeless(m_hMainWnd, m_Texts.tip, m_Texts.jsonWarn, m_Texts.messageOK, m_Texts.messageCancel);
}

// These five helpers only forward to the DpiGears functions with the current settings and the
// edition, so gear texts and slider positions change whenever either of them does.
CDuiString MouseUI::GearText(int gear) const {
    return CDuiString(DpiGearText(m_MouseConfig, m_MouseApply4th.Edition(), gear));
}

int MouseUI::DpiSliderMax() const {
    return DpiGearPositions(m_MouseConfig, m_MouseApply4th.Edition());
}

int MouseUI::DpiSliderPositionOf(int gear) const {
    return DpiGearPosition(m_MouseConfig, m_MouseApply4th.Edition(), gear);
}

int MouseUI::DpiGearAt(int position) const {
    return DpiGearAtPosition(m_MouseConfig, m_MouseApply4th.Edition(), position);
}

int MouseUI::HeldDpiGear(int gear) const {
    return ::HeldDpiGear(m_MouseConfig, m_MouseApply4th.Edition(), gear);
}

// ---- led.json ----

void MouseUI::LoadLedTable() {
    // The table is read from <device path>/Config/led.json.
    const std::filesystem::path file = PathOf(m_DevicePath) / "Config" / "led.json";
    std::string error;
    // Missing and malformed files both end the load before the register-image sync: the first is
    // shown to the user, the second only goes to stderr.
    switch (ReadLedTable(file, m_LedModes, &error)) {
    case pagejson::ReadResult::Missing:
        ShowJsonWarning();
        return;
    case pagejson::ReadResult::Malformed:
        std::fprintf(stderr, "Failed to parse JSON: %s\n", error.c_str());
        return;
    case pagejson::ReadResult::Read:
        break;
    }
    // A register-image mouse says itself which modes it offers; led.json
    // is brought in line with it (and written only when they disagreed).
    if (SelectedDeviceKind() == 4 && SyncLedEnable(m_LedModes, m_MouseApply4th.LED_MODE_SW_EN)) {
        // A failed write is only logged; m_LedModes keeps the synced values for this session.
        if (!WriteLedTable(file, m_LedModes, &error))
            win::OutputDebugStringA("Failed to open led.json: " + error + "\n");
    }
}

// Reloads led.json each time, then walks the mode numbers 0..kLedModeCount-1.
void MouseUI::FillLedModeList() {
    LoadLedTable();
    CListUI* list = List(m_pm, L"btn_MouseLed_LedMode");
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        const auto it = m_LedModes.find(mode);
        if (it == m_LedModes.end()) {
            // A mode absent from the table hides the list row at the same index, so the list rows
            // are expected to be in mode order.
            if (list && mode < list->GetCount())
                list->GetItemAt(mode)->SetVisible(false);
            continue;
        }
        // A mode without a control name has nothing to show or hide; otherwise its control is
        // visible only while LedEn is nonzero.
        if (it->second.LedName.IsEmpty())
            continue;
        if (CControlUI* item = m_pm ? m_pm->FindControl(it->second.LedName) : nullptr)
            item->SetVisible(it->second.LedEn != 0);
    }
}

void MouseUI::ApplyLedModeControls(int mode) {
    const bool wrenfold = IsWrenfold();
    if (const std::vector<CControlUI*>* group = m_pm ? m_pm->GetOptionGroup(L"MouseDirect") : nullptr;
        group && !group->empty())
        if (auto* first = static_cast<COptionUI*>(group->front()->GetInterface(L"Option")))
            first->Selected(true, wrenfold); // Wrenfold's page takes the first direction too
    // The first MouseDirect option is selected before either branch; the second argument of
    // Selected is the Wrenfold flag, so only Wrenfold's page passes true there.
    if (wrenfold) {
        // One flag per colour slot of ColList, in slot order, tells ShowFixedLightControls which
        // colours are on.
        std::vector<bool> enabled;
        for (const MouseLedColour& slot : m_MouseConfig.ColList)
            enabled.push_back(slot.Enable != 0);
        ShowFixedLightControls(m_pm, mode, enabled);
        UpdateColourButtons(); // every colour button takes a colour in mode 11
        return;
    }
    // The table is copied into m_ControlState first because ShowLedColorControls is handed that
    // copy, whose images come from <device path>/mouseled/.
    m_ControlState.ledModes = m_LedModes;
    ShowLedColorControls(m_ControlState.ledModes, m_pm, mode, CDuiString(m_DevicePath.str() + L"/mouseled/"));
}

// ---- DPI levels, polling rate and fire ----

void MouseUI::RefreshDpiControls() {
    // Without a paint manager nothing, including the model, is touched.
    if (!m_pm)
        return;
    std::vector<MouseDpiLevel>& levels = m_MouseConfig.DpiList;
    // Pads or cuts the list to kMouseDpiLevels so every index below is valid; added levels are
    // default-constructed.
    levels.resize(kMouseDpiLevels);
    for (int i = 0; i < kMouseDpiLevels; ++i) {
        const bool on = levels[static_cast<std::size_t>(i)].Enable != 0;
        if (auto* box = Option(m_pm, Indexed(L"chk_MouseAdv_PDIEn", i)))
            box->Selected(on, true);
        ShowDpiLevelControls(m_pm, i, on);
    }
    SetSelectedOptionIndex(m_pm, L"MouseDPIOption", m_MouseConfig.CurSelDpi);

    // Gear numbers come from a file: each level's is held to a gear the
    // slider can show.
    const int positions = DpiSliderMax();
    for (int i = 0; i < kMouseDpiLevels; ++i) {
        MouseDpiLevel& level = levels[static_cast<std::size_t>(i)];
        // Writes the held gear back into m_MouseConfig, so refreshing the page can change the
        // model itself.
        level.Value = HeldDpiGear(level.Value);
        SetControlText(Indexed(L"chk_MouseAdv_SelDPI", i).c_str(), GearText(level.Value));
        if (CControlUI* colour = m_pm->FindControl(Indexed(L"btn_MouseAdv_Color", i).c_str())) {
            colour->SetBkColor(Opaque(level.Colour));
            if (auto* label = static_cast<CLabelUI*>(colour->GetInterface(L"Label")))
                label->SetTextColor(Opaque(level.Colour));
        }
    }
    // CurSelDpi is used as an index unchecked: it must lie in 0..kMouseDpiLevels-1.
    const MouseDpiLevel& current = levels[static_cast<std::size_t>(m_MouseConfig.CurSelDpi)];
    if (CSliderUI* slider = Slider(m_pm, L"btn_MouseAdv_DpiSlider")) {
        // With no gear positions the slider range is 0..0; otherwise it runs from 1 to positions.
        slider->SetMinValue(std::min(1, positions));
        slider->SetMaxValue(positions);
        slider->SetValue(DpiSliderPositionOf(current.Value));
    }
    // The label reads "/" followed by the text of the gear at the last slider position.
    SetControlText(L"lab_MouseAdv_DpiSliderMax", CDuiString(L"/" + GearText(DpiGearAt(positions)).str()));
    SetControlText(L"lab_MouseAdv_DpiSliderValue", GearText(current.Value));

    // The polling-rate option group is selected by the index held in RateUsbValue.
    SetSelectedOptionIndex(m_pm, L"MouseUsbRate", m_MouseConfig.RateUsbValue);
    if (CSliderUI* fire = Slider(m_pm, L"btn_MouseAdv_FireCtrl"))
        fire->SetValue(m_MouseConfig.FireValue);
    SetControlText(L"lab_MouseAdv_FireValue", CDuiString(Decimal(m_MouseConfig.FireValue)));
}

// ---- lighting ----

void MouseUI::RefreshLightControls() {
    if (!m_pm)
        return;
    const bool wrenfold = IsWrenfold();
    // On other editions the visibility of SoundOpt is copied into the model before the sound mode
    // is set to 1.
    if (CControlUI* sound = m_pm->FindControl(L"SoundOpt"); sound && !wrenfold) {
        m_MouseConfig.SoundOptVisible = sound->IsVisible() ? 1 : 0;
        SetSoundMode(1);
    }
    // A nonzero BLedForCfgEn selects tab item 1 and checks ledforcfgEn; zero selects item 0 and
    // checks green_light.
    if (auto* tab = static_cast<CTabLayoutUI*>(m_pm->FindControl(L"tab_light_page"))) {
        const bool perProfile = m_MouseConfig.BLedForCfgEn != 0;
        tab->SelectItem(perProfile ? 1 : 0);
        if (COptionUI* green = Option(m_pm, L"green_light"))
            green->Selected(!perProfile, true);
        if (COptionUI* forCfg = Option(m_pm, L"ledforcfgEn"))
            forCfg->Selected(perProfile, true);
    }
    std::vector<MouseLedColour>& colours = m_MouseConfig.ColList;
    colours.resize(kMouseLedColours);
    // Only a register-image mouse (kind 4) also colours each button's label text.
    const bool registerImage = SelectedDeviceKind() == 4;
    for (int i = 0; i < kMouseLedColours; ++i) {
        if (CControlUI* button = m_pm->FindControl(Indexed(L"btn_MouseLed_ColVal", i).c_str())) {
            button->SetBkColor(Opaque(colours[static_cast<std::size_t>(i)].Colour));
            if (registerImage)
                if (auto* label = static_cast<CLabelUI*>(button->GetInterface(L"Label")))
                    label->SetTextColor(Opaque(colours[static_cast<std::size_t>(i)].Colour));
        }
    }
    for (int i = 0; i < kMouseLedColours; ++i)
        if (COptionUI* box = Option(m_pm, Indexed(L"chk_MouseLed_ColEn", i)))
            box->Selected(colours[static_cast<std::size_t>(i)].Enable != 0, true);
    // Runs after the enable boxes are set, which this refresh depends on.
    UpdateColourButtons();
    if (CSliderUI* bright = Slider(m_pm, L"slider_MouseLed_BrightVal")) {
        // Brightness is limited to 7 and speed, below, to 6 at most.
        bright->SetMaxValue(7);
        bright->SetValue(m_MouseConfig.BrightnessValue);
    }
    SetControlText(L"label_MouseLed_BrightValText", CDuiString(Decimal(m_MouseConfig.BrightnessValue)));
    if (CSliderUI* speed = Slider(m_pm, L"slider_MouseLed_SpeedVal")) {
        speed->SetMaxValue(6);
        speed->SetValue(m_MouseConfig.FrequencyValue);
    }
    SetControlText(L"label_MouseLed_SpeedValText", CDuiString(Decimal(m_MouseConfig.FrequencyValue)));
    if (COptionUI* symmetry = Option(m_pm, L"Chk_MouseLed_SymnetryVal"))
        symmetry->Selected(m_MouseConfig.IsSymmetry, true);

    // Both branches show the mode only when CurSelMode is a row index the list actually has.
    CListUI* list = List(m_pm, L"btn_MouseLed_LedMode");
    CControlUI* button = m_pm->FindControl(L"btn_MouseLed_LedModeBut");
    if (wrenfold) {
        // Wrenfold's list of modes stays on the page: it marks the mode.
        if (list && m_MouseConfig.CurSelMode < list->GetCount())
            list->SelectItem(m_MouseConfig.CurSelMode, false, false);
    } else if (list && button && m_MouseConfig.CurSelMode < list->GetCount()) {
        // Other editions show the mode as the text of a dropdown button, taken from the list row
        // of that index.
        button->SetText(list->GetItemAt(m_MouseConfig.CurSelMode)->GetText());
    }
    // The mode's controls start from the first direction; the settings'
    // own direction is shown after them (and kept).
    const int direction = m_MouseConfig.DirectionSel;
    ApplyLedModeControls(m_MouseConfig.CurSelMode);
    // Restores the saved direction in case selecting the first direction above changed it through
    // notifications.
    m_MouseConfig.DirectionSel = direction;
    SetSelectedOptionIndex(m_pm, L"MouseDirect", m_MouseConfig.DirectionSel);
}

// ---- layout ----

std::vector<CDuiString> MouseUI::LoadMousePositions(const CDuiString& folder) {
    // Both name lists are rebuilt from nothing, so a second call does not add duplicates.
    m_MouseCtrlNames.clear();
    m_KeySelCtrlNames.clear();
    const bool wrenfold = IsWrenfold();
    for (const wchar_t* name : wrenfold ? std::span<const wchar_t* const>(kWrenfoldLayoutFiles)
                                        : std::span<const wchar_t* const>(kLayoutFiles)) {
        const CDuiString path(folder.str() + name);
        std::error_code ec;
        // Each missing layout file shows its own warning and is skipped; the rest are still
        // applied.
        if (!std::filesystem::is_regular_file(PathOf(path), ec)) {
            ShowJsonWarning();
            continue;
        }
        // Every control the file lays out is collected; those of MouseKeySel.json are also kept
        // apart as the key panel's.
        const std::vector<CDuiString> names = ApplyLayoutFile(m_pm, path);
        m_MouseCtrlNames.insert(m_MouseCtrlNames.end(), names.begin(), names.end());
        if (std::wstring_view(name) == L"/Position/MouseKeySel.json")
            m_KeySelCtrlNames = names;
    }
    // The key panel's macro lists and the rows it makes in them are the
    // panel's too: their notifications must reach it.
    if (!wrenfold && !m_KeySelCtrlNames.empty())
        for (const wchar_t* control : keypanel::kMacroListControls) {
            // Added to both lists, so the main page and the key panel each receive these lists'
            // notifications.
            m_MouseCtrlNames.emplace_back(control);
            m_KeySelCtrlNames.emplace_back(control);
        }

    // One slot per key mark; a mark with no control keeps an empty image name.
    m_MarkImages.assign(kMouseKeyMarks, CDuiString());
    for (int i = 0; i < kMouseKeyMarks; ++i)
        if (COptionUI* mark = Option(m_pm, Indexed(L"btn_MouseKey_Mark", i)))
            m_MarkImages[static_cast<std::size_t>(i)] = mark->GetSelectedImage();

    // Key 3 is the one shown as selected after every layout load.
    COptionUI* key = Option(m_pm, Indexed(kMouseKeyPrefix, kLayoutSelectedKey));
    if (key) {
        const DWORD selected = key->GetSelectedTextColor();
        // An override that differs from the layout's colour wins; otherwise the layout's colour
        // becomes both the shown colour and the override, so a colour taken earlier survives later
        // loads.
        if (m_SelKeyColourOverride != 0 && m_SelKeyColourOverride != selected)
            m_SelKeyColour = m_SelKeyColourOverride;
        else
            m_SelKeyColour = m_SelKeyColourOverride = selected;
        key->SetSelectedTextColor(m_SelKeyColour);
        key->SetHotTextColor(m_SelKeyColour);
        key->SetPushedTextColor(m_SelKeyColour);
    }
    // The index and pointer are set even if the key control was not found, in which case the
    // pointer is null.
    m_SelKeyIndex = kLayoutSelectedKey;
    m_pSelKeyButton = key;
    // Key 3's mark takes the image captured from mark 0 for its selected, pushed and hot states.
    if (COptionUI* mark = Option(m_pm, Indexed(L"btn_MouseKey_Mark", kLayoutSelectedKey))) {
        mark->SetSelectedImage(m_MarkImages.front());
        mark->SetPushedImage(m_MarkImages.front());
        mark->SetHotImage(m_MarkImages.front());
    }

    if (const std::vector<CControlUI*>* dpi = m_pm ? m_pm->GetOptionGroup(L"MouseDPIOption") : nullptr) {
        // Covers at most the first six DPI options, from index min(5, size-1) down to 0; an empty
        // group gives -1, so the loop does not run.
        for (int i = std::min<int>(5, static_cast<int>(dpi->size()) - 1); i >= 0; --i) {
            if (auto* option =
                    static_cast<COptionUI*>((*dpi)[static_cast<std::size_t>(i)]->GetInterface(L"Option"))) {
                option->SetHotTextColor(option->GetSelectedTextColor());
                option->SetPushedTextColor(option->GetSelectedTextColor());
            }
        }
    }
    // Callers receive a copy of the full list.
    return m_MouseCtrlNames;
}
