// The lighting part of the keyboard page: mode, brightness, speed,
// symmetry, direction, colour type, chosen colour and the seven colour
// slots with their enable flags. The lighting belongs to the keyboard, not
// to a profile.
#include <array>
#include <string>

#include "keyboard/ui/KeyboardUI.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/controls/Slider.h"
#include "platform/win/Window.h"
#include "uikit/OptionGroup.h"
#include "uikit/PageControls.h"
#include "uikit/PopColorWnd.h"

using namespace DuiLib;
using pagecontrols::SetVisible;

namespace {

// The mode names in mode order: a mode's code is its index here, so "Constant" is 2 and
// "Partition" 11, and ShowLedPage finds the mode combo's item by these same names.
constexpr const wchar_t* kModeNames[] = {L"Mute", L"Breathing", L"Constant",  L"Response",
                                         L"Neon", L"Ambilight", L"CometTail", L"Single",
                                         L"Flow", L"Flashing",  L"Wave",      L"Partition"};
// Must equal the number of names in kModeNames; every mode check below tests 0 <= mode <
// kModeCount.
constexpr int kModeCount = 12;
// The colour target handed to ShowColorPopup for the keyboard's swatches.
constexpr int kKeyboardColourTarget = 2;

// Builds a control name from a prefix and a slot number, e.g. ("chk_KBLed_ColEn", 3) gives
// "chk_KBLed_ColEn3".
CDuiString Numbered(const wchar_t* prefix, int n) {
    return CDuiString(prefix + std::to_wstring(n));
}

CDuiString NumberText(int value) {
    return CDuiString(std::to_wstring(value));
}

} // namespace

// A linear search of kModeNames, so the result is the name's index: "Flow" gives 8.
int KBLedModeOfName(const CDuiString& name) {
    for (int mode = 0; mode < kModeCount; ++mode)
        if (name == kModeNames[mode])
            return mode;
    return -1;
}

// Each mode takes one of the rows below by its index. Modes 6, 7 and 8 share G. Any mode outside
// 0..11 gets A, which hides every group.
KBLedModeControls KBLedModeLayoutOf(int mode) {
    //                  colours enables bright speed  symdir  twoway checkAll
    constexpr KBLedModeControls A{false, false, false, false, false, false, false};
    constexpr KBLedModeControls B{true, true, true, true, false, false, false};
    constexpr KBLedModeControls C{true, true, true, false, false, false, false};
    constexpr KBLedModeControls D{false, false, true, false, false, false, false};
    constexpr KBLedModeControls E{false, false, true, true, false, false, false};
    constexpr KBLedModeControls F{false, false, true, true, true, false, false};
    constexpr KBLedModeControls G{true, true, true, true, true, true, false};
    constexpr KBLedModeControls H{true, false, true, true, false, false, false};
    constexpr KBLedModeControls I{false, false, true, true, true, false, true};
    constexpr KBLedModeControls J{false, false, true, false, false, false, false};
    constexpr std::array<KBLedModeControls, kModeCount> layouts = {A, B, C, D, E, F, G, G, G, H, I, J};
    return mode >= 0 && mode < kModeCount ? layouts[static_cast<std::size_t>(mode)] : A;
}

// Modes 1, 6, 7 and 8 take their panel from the colour type (0 single, 1 cycle, any other type
// empty, so nothing changes). Mode 2 always gets the colour choices, and the other modes hide
// both. For example, (7, 1) gives "CycleUI" and (3, 0) gives "NullUI".
CDuiString KBLedPanelOf(int mode, int colourType) {
    const CDuiString byType = colourType == 0   ? CDuiString(L"SigleUI")
                              : colourType == 1 ? CDuiString(L"CycleUI")
                                                : CDuiString();
    switch (mode) {
    case 1:
    case 6:
    case 7:
    case 8:
        return byType;
    case 2:
        return L"SelUI";
    default:
        return mode >= 0 && mode < kModeCount ? CDuiString(L"NullUI") : CDuiString();
    }
}

// Applies KBLedModeLayoutOf to every slot's swatch and enable box and to the brightness, speed,
// symmetry/direction and two-way/cover groups. With checkAllEnables the enable boxes are also
// selected. Only the boxes change: m_KBConfig's enable flags are not touched here.
void KBLedModeLayout(CPaintManagerUI* pm, int mode) {
    if (!pm)
        return;
    const KBLedModeControls c = KBLedModeLayoutOf(mode);
    for (int i = 0; i < kKBColourSlots; ++i) {
        SetVisible(pm, Numbered(L"btn_KBLed_ColVal", i).str(), c.colourButtons);
        SetVisible(pm, Numbered(L"chk_KBLed_ColEn", i).str(), c.colourEnables);
        if (c.checkAllEnables)
            if (auto* box = OptionOf(pm->FindControl(Numbered(L"chk_KBLed_ColEn", i))))
                box->Selected(true, false);
    }
    for (const wchar_t* name :
         {L"label_KBLed_BrightText", L"slider_KBLed_BrightVal", L"label_KBLed_BrightValText"})
        SetVisible(pm, name, c.brightness);
    for (const wchar_t* name :
         {L"label_KBLed_SpeedText", L"slider_KBLed_SpeedVal", L"label_KBLed_SpeedValText"})
        SetVisible(pm, name, c.speed);
    for (const wchar_t* name : {L"label_KBLed_SymmeText", L"label_KBLed_DirtectText",
                                L"Chk_KBLed_SymnetryVal", L"opt_KBLed_BackwardVal", L"opt_KBLed_PositiveVal"})
        SetVisible(pm, name, c.symmetryDirection);
    for (const wchar_t* name : {L"opt_KBLed_TwowayVal", L"opt_KBLed_CoverVal"})
        SetVisible(pm, name, c.twowayCover);
}

// Maps a panel to two flags. SigleUI shows the type options and the colour choices, CycleUI only
// the type options, SelUI only the choices, and NullUI neither. Any other name, the empty one
// included, returns before touching a control.
void KBLedColorUI(CPaintManagerUI* pm, const CDuiString& panel) {
    if (!pm)
        return;
    bool type = false;
    bool choices = false;
    if (panel == L"SigleUI")
        type = choices = true;
    else if (panel == L"CycleUI")
        type = true;
    else if (panel == L"SelUI")
        choices = true;
    else if (panel != L"NullUI")
        return;
    for (const wchar_t* name : {L"opt_KBLed_SigleCycleBar", L"opt_KBLed_SigleColor", L"opt_KBLed_CycleColor"})
        SetVisible(pm, name, type);
    for (int i = 0; i < kKBColourSlots; ++i)
        SetVisible(pm, Numbered(L"opt_KBLed_ColSel", i).str(), choices);
}

// The swatch and its colour-choice option both follow the flag: any non-zero value enables them,
// and 0 disables them.
void KBLedShowColorSlot(CPaintManagerUI* pm, int n, int enabled) {
    if (!pm)
        return;
    pagecontrols::SetSwatchEnabled(pm, Numbered(L"btn_KBLed_ColVal", n).str(), enabled != 0);
    if (CControlUI* choice = pm->FindControl(Numbered(L"opt_KBLed_ColSel", n)))
        choice->SetEnabled(enabled != 0);
}

// Pushes m_KBConfig's lighting into the controls. The colour list is first resized to the slot
// count, so indexing any slot stays inside it. The mode layout comes after the values, and the
// direction comes last.
void KeyboardUI::ShowLedPage() {
    if (!m_pPM)
        return;
    KBConfigData& c = m_KBConfig;
    c.m_Colours.resize(kKBColourSlots);
    SetSelectedOptionIndex(m_pPM, L"KBLedColType", c.siglecycle_);
    SetSelectedOptionIndex(m_pPM, L"KBLedColSel", c.colsel_);
    for (int i = 0; i < kKBColourSlots; ++i)
        if (CControlUI* button = m_pPM->FindControl(Numbered(L"btn_KBLed_ColVal", i)))
            button->SetBkColor(c.m_Colours[static_cast<std::size_t>(i)].colour);
    for (int j = 0; j < kKBColourSlots; ++j) {
        const int enabled = c.m_Colours[static_cast<std::size_t>(j)].enabled;
        if (COptionUI* box = OptionOf(m_pPM->FindControl(Numbered(L"chk_KBLed_ColEn", j))))
            box->Selected(enabled != 0, false);
        KBLedShowColorSlot(m_pPM, j, enabled);
    }
    if (auto* slider = static_cast<CSliderUI*>(m_pPM->FindControl(L"slider_KBLed_BrightVal")))
        slider->SetValue(c.brightnessvalue);
    if (CControlUI* label = m_pPM->FindControl(L"label_KBLed_BrightValText"))
        label->SetText(NumberText(c.brightnessvalue));
    if (auto* slider = static_cast<CSliderUI*>(m_pPM->FindControl(L"slider_KBLed_SpeedVal")))
        slider->SetValue(c.frequencyvalue);
    if (CControlUI* label = m_pPM->FindControl(L"label_KBLed_SpeedValText"))
        label->SetText(NumberText(c.frequencyvalue));
    if (COptionUI* box = OptionOf(m_pPM->FindControl(L"Chk_KBLed_SymnetryVal")))
        box->Selected(c.issysmetry, false);
    // A stored mode outside 0..11 leaves the combo as it was.
    if (auto* combo = static_cast<CComboUI*>(m_pPM->FindControl(L"btn_KBLed_LedMode")))
        if (c.curselmode >= 0 && c.curselmode < kModeCount)
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetItemAt(i)->GetName() == kModeNames[c.curselmode])
                    combo->SelectItem(i, false, false);
    // The mode's first direction is shown without telling the page, so the
    // direction just loaded is the one selected below.
    ShowLedMode(c.curselmode, false);
    SetSelectedOptionIndex(m_pPM, L"KBLedDirtect", c.directionsel);
}

// The first direction option is selected even for an unknown mode. Only a mode in 0..11 then lays
// out the controls and shows the colour panel for that mode and the stored colour type.
void KeyboardUI::ShowLedMode(int mode, bool notify) {
    if (!m_pPM)
        return;
    if (const auto* group = m_pPM->GetOptionGroup(L"KBLedDirtect"); group && !group->empty())
        if (COptionUI* first = OptionOf(group->front()))
            first->Selected(true, notify);
    if (mode < 0 || mode >= kModeCount)
        return;
    KBLedModeLayout(m_pPM, mode);
    KBLedColorUI(m_pPM, KBLedPanelOf(mode, m_KBConfig.siglecycle_));
}

// Only the two lighting sliders are handled; any other sender is ignored. The value goes into
// m_KBConfig and into the slider's text label. For example, a brightness slider dragged to 0 is
// set back to 1, so 1 is both stored and shown.
void KeyboardUI::OnSliderChanged(CControlUI* sender) {
    if (!sender)
        return;
    const CDuiString name = sender->GetName();
    const bool bright = name == L"slider_KBLed_BrightVal";
    if (!bright && name != L"slider_KBLed_SpeedVal")
        return;
    auto* slider = static_cast<CSliderUI*>(sender);
    if (slider->GetValue() == 0)
        slider->SetValue(1); // a lighting level is never 0
    const int value = slider->GetValue();
    (bright ? m_KBConfig.brightnessvalue : m_KBConfig.frequencyvalue) = value;
    if (CControlUI* label =
            m_pPM->FindControl(bright ? L"label_KBLed_BrightValText" : L"label_KBLed_SpeedValText"))
        label->SetText(NumberText(value));
}

// Stores the new index of the changed option group into the matching m_KBConfig field. A
// colour-type change also re-shows the panel for that type: 0 single, 1 cycle, any other type
// leaves the panel unchanged.
void KeyboardUI::OnSelectChanged(CControlUI* option) {
    COptionUI* o = OptionOf(option);
    if (!o || !m_pPM)
        return;
    const CDuiString group = o->GetGroup();
    if (group == L"KBLedColType") {
        m_KBConfig.siglecycle_ = GetSelectedOptionIndex(m_pPM, L"KBLedColType");
        KBLedColorUI(m_pPM, m_KBConfig.siglecycle_ == 0   ? CDuiString(L"SigleUI")
                            : m_KBConfig.siglecycle_ == 1 ? CDuiString(L"CycleUI")
                                                          : CDuiString());
    } else if (group == L"KBLedColSel") {
        m_KBConfig.colsel_ = GetSelectedOptionIndex(m_pPM, L"KBLedColSel");
    } else if (group == L"KBLedDirtect") {
        m_KBConfig.directionsel = GetSelectedOptionIndex(m_pPM, L"KBLedDirtect");
    }
}

void KeyboardUI::ToggleColorSlot(const CDuiString& name) {
    if (name.IsEmpty() || !m_pPM)
        return;
    // The slot number is the name's last character, so a name must end in one digit below the slot
    // count.
    const int n = name.str().back() - L'0';
    if (n < 0 || n >= kKBColourSlots)
        return;
    auto& colours = m_KBConfig.m_Colours;
    colours.resize(kKBColourSlots);
    auto* box = OptionOf(m_pPM->FindControl(name));
    if (!box)
        return;
    // The click arrives before the box toggles.
    colours[static_cast<std::size_t>(n)].enabled = box->IsSelected() ? 0 : 1;
    // If this toggle would leave no slot enabled, the flag is put back.
    bool any = false;
    for (const KBLedColour& colour : colours)
        any = any || colour.enabled == 1;
    if (!any) {
        // The last enabled colour stays on: its own toggle checks it again.
        colours[static_cast<std::size_t>(n)].enabled = 1;
        box->Selected(false, false);
        return;
    }
    // When the toggled slot is the chosen colour, the choice moves to the next enabled slot after
    // it, wrapping around. For example, with seven slots, n 6 and only slots 0 and 6 enabled,
    // turning 6 off selects slot 0. The loop covers every slot and at least one is enabled here,
    // so a slot is always found.
    if (n == m_KBConfig.colsel_) {
        for (int step = 1; step <= kKBColourSlots; ++step) {
            const int slot = (n + step) % kKBColourSlots;
            if (colours[static_cast<std::size_t>(slot)].enabled != 0) {
                m_KBConfig.colsel_ = slot;
                SetSelectedOptionIndex(m_pPM, L"KBLedColSel", slot);
                break;
            }
        }
    }
    // The swatch and its choice follow the new state, which is the opposite of the box's state
    // before the toggle.
    KBLedShowColorSlot(m_pPM, n, box->IsSelected() ? 0 : 1);
}

void KeyboardUI::OpenColorPopup(const CDuiString& name) {
    // Only names made of the btn_KBLed_ColVal prefix (16 characters) plus one digit pass, so the
    // full name is 17 characters long.
    if (!m_pPM || name.Find(L"btn_KBLed_ColVal") != 0 || name.GetLength() != 17)
        return;
    const int n = name.str().back() - L'0';
    if (n < 0 || n >= kKBColourSlots)
        return;
    if (CControlUI* temp = m_pPM->FindControl(L"btn_KB_Temp"))
        temp->SetFocus();
    m_EditCtrlName = name;
    const RECT place = ColourPickerPlace(m_hMainWnd);
    ShowColorPopup(m_DevDir, m_pPM, m_hMainWnd, name, kKeyboardColourTarget, &place);
}
