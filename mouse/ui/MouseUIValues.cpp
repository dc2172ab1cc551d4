// The user's and the device's edits of single values: DPI levels and their
// switches, sliders, option groups and list choices, the lighting mode, and
// the switch between normal and sound-reactive lighting.
#include <algorithm>
#include <string>

#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"

using namespace DuiLib;

namespace {

// Applies single-value edits to the mouse settings model m_MouseConfig and mirrors them in the
// page's controls, which it looks up by name through m_pm. FindValueControl returns null when the
// paint manager, the control or its interface is missing, and each handler then returns or skips
// that step. The DPI levels, sliders, option groups and LED-mode list write only m_MouseConfig.
// The device's own changes in SelectDpiLevel and SelectLedMode also write m_SavedConfig.
// SetSoundMode switches the light tab between page 0 and the sound page 1, and either starts the
// sound-wave object or sends it the light settings. PageLightSettings gathers the page's light
// values for that object.
template <class T> T* FindValueControl(CPaintManagerUI* pm, const std::wstring& name, const wchar_t* iface) {
    CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr;
    return control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
}

// The level a control name ends in ("chk_MouseAdv_PDIEn3" -> 3); -1 for
// another last character.
int LastDigit(const std::wstring& name, int count) {
    if (name.empty())
        return -1;
    // Subtracting L'0' maps '0'..'9' to 0..9. A character below '0' gives a negative difference,
    // and one past the last level gives count or more; both return -1.
    const int digit = name.back() - L'0';
    return digit >= 0 && digit < count ? digit : -1;
}

} // namespace

// ---- DPI levels ----

void MouseUI::ToggleDpiLevel(const CDuiString& name) {
    // A name whose last character is not a level digit gives -1 and ends the toggle before any
    // setting changes.
    const int level = LastDigit(name.str(), kMouseDpiLevels);
    auto* box = FindValueControl<COptionUI>(m_pm, name.str(), L"Option");
    if (level < 0 || !box)
        return;
    std::vector<MouseDpiLevel>& levels = m_MouseConfig.DpiList;
    const std::optional<bool> toggled =
        ToggleKeepingOneOn(levels, kMouseDpiLevels, static_cast<std::size_t>(level), *box);
    if (!toggled)
        return; // the last enabled level stays on
    const bool on = *toggled;
    // Switching off the current level moves the selection forward, wrapping, to the next enabled
    // level. For example, with four levels and level 2 switched off, the loop tries 3, then 0,
    // then 1.
    if (!on && level == m_MouseConfig.CurSelDpi) {
        for (int step = 1; step < kMouseDpiLevels; ++step) {
            const int next = (level + step) % kMouseDpiLevels;
            if (levels[static_cast<std::size_t>(next)].Enable == 1) {
                SetSelectedOptionIndex(m_pm, L"MouseDPIOption", next);
                break;
            }
        }
    }
    // The level's own controls follow its new state; this runs whether or not the selection moved.
    ShowDpiLevelControls(m_pm, level, on);
}

void MouseUI::SelectDpiLevel(int level) {
    // Levels outside 0..kMouseDpiLevels-1 are dropped before any control or setting changes.
    if (level < 0 || level >= kMouseDpiLevels)
        return;
    SetSelectedOptionIndex(m_pm, L"MouseDPIOption", level);
    MakeDpiLevelCurrent(level);
    m_SavedConfig.CurSelDpi = level; // the device's own change, kept in its file
}

void MouseUI::MakeDpiLevelCurrent(int level) {
    m_MouseConfig.CurSelDpi = level;
    // The resize makes the index valid before the read: a short list gains default entries and a
    // longer one is cut to kMouseDpiLevels. Both callers have already range-checked level.
    m_MouseConfig.DpiList.resize(kMouseDpiLevels);
    // The stored gear is converted to a slider position for the slider; the label shows the gear
    // itself.
    const int gear = m_MouseConfig.DpiList[static_cast<std::size_t>(level)].Value;
    if (auto* slider = FindValueControl<CSliderUI>(m_pm, L"btn_MouseAdv_DpiSlider", L"Slider"))
        slider->SetValue(DpiSliderPositionOf(gear));
    SetControlText(L"lab_MouseAdv_DpiSliderValue", GearText(gear));
}

// ---- lighting mode ----

void MouseUI::UpdateColourButtons() {
    // The loop is bounded by both kMouseLedColours and ColList's size, so a short list leaves the
    // remaining buttons untouched.
    for (int i = 0; i < kMouseLedColours && i < static_cast<int>(m_MouseConfig.ColList.size()); ++i)
        if (CControlUI* button =
                m_pm ? m_pm->FindControl((L"btn_MouseLed_ColVal" + std::to_wstring(i)).c_str()) : nullptr)
            button->SetEnabled(m_MouseConfig.CurSelMode == 11 ||
                               m_MouseConfig.ColList[static_cast<std::size_t>(i)].Enable != 0);
}

void MouseUI::SelectLedMode(int mode) {
    auto* list = FindValueControl<CListUI>(m_pm, L"btn_MouseLed_LedMode", L"List");
    if (!list || mode < 0 || mode >= kLedModeCount)
        return;
    // The button text changes only when the list has a row for the mode; the model is updated even
    // when it has none.
    if (mode < list->GetCount())
        SetControlText(L"btn_MouseLed_LedModeBut", list->GetItemAt(mode)->GetText());
    // Unlike the user's choice in OnItemSelect, this change is also written to m_SavedConfig.
    m_MouseConfig.CurSelMode = mode;
    m_SavedConfig.CurSelMode = mode; // the device's own change, kept in its file
    ApplyLedModeControls(mode);
    RefreshLightControls();
}

// ---- notifications of single values ----

void MouseUI::OnSelectChanged(CControlUI* control) {
    auto* option = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
    if (!option)
        return;
    const CDuiString group = option->GetGroup();
    // A group with no selected option gives a negative index, and nothing changes.
    const int index = GetSelectedOptionIndex(m_pm, group.GetData());
    if (index < 0)
        return;
    if (group == L"MouseDPIOption") {
        if (index >= kMouseDpiLevels)
            return;
        MakeDpiLevelCurrent(index);
    } else if (group == L"MouseUsbRate") {
        m_MouseConfig.RateUsbValue = index;
    } else if (group == L"MouseDirect") {
        m_MouseConfig.DirectionSel = index;
    } else if (group == L"SoundWaveLightMode") {
        // The stored sound mode is the option index plus 2: option 0 gives mode 2. SetSoundMode
        // subtracts 2 to select the option again.
        m_MouseConfig.CurSoundMode = index + 2;
        if (m_pSoundWave)
            m_pSoundWave->SetSoundMode(m_MouseConfig.CurSoundMode);
    }
}

void MouseUI::OnItemSelect(CControlUI* control) {
    if (!control || !m_pm)
        return;
    const CDuiString name = control->GetName();
    if (name == L"btn_Mouse_SelProfile") {
        // A combo with no selection (-1) leaves the profile unchanged.
        if (auto* combo = static_cast<CComboUI*>(control->GetInterface(L"Combo"));
            combo && combo->GetCurSel() >= 0)
            ChangeProfile(combo->GetCurSel());
    } else if (name == L"btn_MouseLed_LedMode") {
        auto* list = static_cast<CListUI*>(control->GetInterface(L"List"));
        CControlUI* button = m_pm->FindControl(L"btn_MouseLed_LedModeBut");
        if (!list || !button)
            return;
        const int mode = list->GetCurSel();
        if (mode >= 0 && mode < list->GetCount())
            button->SetText(list->GetItemAt(mode)->GetText());
        // The list is hidden only when it was opened as a drop list.
        if (m_LedListOpened)
            list->SetVisible(false);
        // The button label is updated first; a mode outside 0..kLedModeCount-1 then stops before
        // the model changes.
        if (mode < 0 || mode >= kLedModeCount)
            return;
        // Only m_MouseConfig is written here, then the controls, colour buttons and background
        // light follow the new mode.
        m_MouseConfig.CurSelMode = mode;
        ApplyLedModeControls(mode);
        UpdateColourButtons();
        ApplyBackgroundLight(true);
    }
}

void MouseUI::OnValueChanged(CControlUI* control) {
    auto* slider = control ? static_cast<CSliderUI*>(control->GetInterface(L"Slider")) : nullptr;
    if (!slider)
        return;
    const CDuiString name = slider->GetName();
    int value = slider->GetValue();
    // A slider resting at 0 is moved to the given minimum and written back. Because value is
    // captured by reference, the code after the call sees the corrected value; for example, the
    // fire slider at 0 becomes 8.
    const auto corrected = [&](int zeroBecomes) {
        if (value == 0) {
            value = zeroBecomes;
            slider->SetValue(value);
        }
    };
    if (name == L"btn_MouseAdv_DpiSlider") {
        const int positions = DpiSliderMax();
        corrected(1);
        // The DPI position is clamped to the current number of positions, and the maximum is set
        // before the value, so the slider never holds a position beyond its range. For example,
        // with 50 positions, a value of 60 becomes 50.
        value = std::min(value, positions);
        slider->SetMaxValue(positions);
        slider->SetValue(value);
        const int gear = DpiGearAt(value);
        // The resize guards the write at CurSelDpi, which is then indexed as a level below
        // kMouseDpiLevels.
        m_MouseConfig.DpiList.resize(kMouseDpiLevels);
        m_MouseConfig.DpiList[static_cast<std::size_t>(m_MouseConfig.CurSelDpi)].Value = gear;
        SetControlText(L"lab_MouseAdv_DpiSliderValue", GearText(gear));
        // The selected level's check box shows the same gear text as the slider label.
        SetControlText((L"chk_MouseAdv_SelDPI" + std::to_wstring(m_MouseConfig.CurSelDpi)).c_str(),
                       GearText(gear));
    } else if (name == L"btn_MouseAdv_FireCtrl") {
        corrected(8);
        m_MouseConfig.FireValue = value;
        SetControlText(L"lab_MouseAdv_FireValue", CDuiString(std::to_wstring(value)));
    } else if (name == L"slider_MouseLed_BrightVal") {
        corrected(1);
        m_MouseConfig.BrightnessValue = value;
        SetControlText(L"label_MouseLed_BrightValText", CDuiString(std::to_wstring(value)));
    } else if (name == L"slider_MouseLed_SpeedVal") {
        corrected(1);
        m_MouseConfig.FrequencyValue = value;
        SetControlText(L"label_MouseLed_SpeedValText", CDuiString(std::to_wstring(value)));
    }
}

// ---- sound-reactive lighting ----

void MouseUI::SetSoundMode(int restore) {
    auto* soundOpt = FindValueControl<COptionUI>(m_pm, L"SoundOpt", L"Option");
    auto* tab = FindValueControl<CTabLayoutUI>(m_pm, L"tab_light", L"TabLayout");
    auto* check = FindValueControl<COptionUI>(m_pm, L"check_sound", L"Option");
    const auto tooltip = [&](const wchar_t* key) {
        if (const CDuiString* text = MouseText(key); text && soundOpt)
            soundOpt->SetToolTip(*text);
    };
    const auto showPage = [&](int page) {
        if (tab)
            tab->SelectItem(page);
    };
    const auto setRunning = [&](bool running) {
        if (check)
            check->Selected(running, false);
    };
    // CurStartFlag decides between starting the sound wave and only resending the light settings,
    // and the check box mirrors which of the two happened.
    const auto startOrRestore = [&] {
        if (m_MouseConfig.CurStartFlag) {
            if (m_pSoundWave)
                m_pSoundWave->Start(m_MouseConfig.CurSoundMode, m_pm, m_hMainWnd);
            setRunning(true);
        } else {
            if (m_pSoundWave)
                m_pSoundWave->SendLightSettings();
            setRunning(false);
        }
    };

    if (restore) {
        // The sound page is wanted only when the sound option is visible and the saved tab type
        // asks for page 1.
        const bool wanted = m_MouseConfig.SoundOptVisible ? m_MouseConfig.CurTabType : false;
        // The sound server is asked only when the sound page would show.
        const bool mixer = wanted && m_pSoundWave && m_pSoundWave->HasAudioMixer();
        // Without a mixer, or when the sound page is not wanted, the restore falls back to page 0
        // with the option deselected.
        if (!mixer || !wanted) {
            tooltip(L"sound_mode");
            if (soundOpt)
                soundOpt->Selected(false, false);
            showPage(0);
            return;
        }
        // The tooltip key is "light_mode" while page 1 shows and "sound_mode" while page 0 shows.
        tooltip(L"light_mode");
        if (soundOpt) {
            soundOpt->Selected(false, false);
            soundOpt->Selected(true, false);
        }
        showPage(1);
        // This is the inverse of OnSelectChanged: sound mode 2 selects option 0.
        SetSelectedOptionIndex(m_pm, L"SoundWaveLightMode", m_MouseConfig.CurSoundMode - 2);
        // A true mixer already proved that m_pSoundWave is non-null, so no check is needed here.
        m_pSoundWave->SetPaintManager(m_pm);
        startOrRestore();
        return;
    }

    // Without restore, the call toggles: from page 1 it returns to page 0 and stops the sound
    // wave; otherwise it opens page 1.
    if (tab && tab->GetCurSel() == 1) {
        tooltip(L"sound_mode");
        showPage(0);
        // CurTabType records the page, so a later restore reopens the same one.
        m_MouseConfig.CurTabType = false;
        if (m_pSoundWave)
            m_pSoundWave->SendLightSettings();
        setRunning(false);
        return;
    }
    tooltip(L"light_mode");
    showPage(1);
    m_MouseConfig.CurTabType = true;
    startOrRestore();
}

void MouseUI::StartSoundWave() {
    if (m_pSoundWave)
        m_pSoundWave->Start(m_MouseConfig.CurSoundMode, m_pm, m_hMainWnd);
}

SoundLightSettings MouseUI::PageLightSettings() const {
    SoundLightSettings s;
    s.ledCount = m_MouseConfig.LED_NUM;
    s.currentDpi = m_MouseConfig.CurSelDpi;
    // The copy is bounded by both the array and DpiList, so missing levels keep their defaults.
    for (std::size_t i = 0; i < s.dpiColours.size() && i < m_MouseConfig.DpiList.size(); ++i)
        s.dpiColours[i] = ColourNibbles(m_MouseConfig.DpiList[i].Colour);
    for (std::size_t i = 0; i < kMouseLedColours && i < m_MouseConfig.ColList.size(); ++i)
        if (m_MouseConfig.ColList[i].Enable != 0)
            s.colourMask |= 1 << i;
    s.ledMode = m_MouseConfig.CurSelMode;
    s.speed = m_MouseConfig.FrequencyValue;
    s.direction = m_MouseConfig.DirectionSel;
    s.brightness = m_MouseConfig.BrightnessValue;
    s.symmetry = m_MouseConfig.IsSymmetry;
    return s;
}

void MouseUI::StorePageState() {
    if (m_pSoundWave)
        m_pSoundWave->StorePageState(PageLightSettings());
}
