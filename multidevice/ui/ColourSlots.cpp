/*
 * Keeps a lighting page's seven colour slots consistent. ToggleColourSlot applies the enable rule
 * to plain arrays, and ColourSlotControls turns slot numbers into control names and makes the
 * page's controls follow the result. OnBoxClick and PaintChosen take the slot from the sender's
 * trailing digit and ignore any name that is not one of this part's controls. The controls are
 * reached through the paint manager given to Bind.
 */
#include "multidevice/ui/ColourSlots.h"

#include <algorithm>

#include "platform/win/Window.h"
#include "uikit/PageControls.h"
#include "uikit/PopColorWnd.h"

using namespace DuiLib;
using namespace pagecontrols;

ColourSlotToggle ToggleColourSlot(ColourEnables& enables, int slot, bool on, int choice) {
    ColourSlotToggle result;
    result.choice = choice;
    if (slot < 0 || slot >= kColourSlotCount)
        return result;
    enables[static_cast<std::size_t>(slot)] = on ? 1 : 0;
    // If the change left no slot on, the slot is switched back on and the toggle is reported as
    // refused, so this call never leaves every slot off.
    if (std::none_of(enables.begin(), enables.end(), [](int e) { return e != 0; })) {
        enables[static_cast<std::size_t>(slot)] = 1;
        result.refused = true;
        result.on = true;
        return result;
    }
    result.on = on;
    // Only a slot switched off gives the choice away: switching the chosen
    // slot on keeps it chosen.
    if (!on && slot == choice) {
        // Example: slots 2 and 5 are on and the chosen slot 5 is switched off; the steps try 6, 0,
        // 1 and then 2, and the choice becomes 2. The loop stops before it comes back to the slot
        // itself, and the refusal above makes sure some other slot is still on.
        for (int step = 1; step < kColourSlotCount; ++step) {
            const int next = (slot + step) % kColourSlotCount;
            if (enables[static_cast<std::size_t>(next)] != 0) {
                result.choice = next;
                break;
            }
        }
    }
    return result;
}

ColourSlotControls::ColourSlotControls(const wchar_t* part, const wchar_t* choiceGroup)
    : m_part(part), m_choiceGroup(choiceGroup) {}

std::wstring ColourSlotControls::ButtonName(int slot) const {
    return L"btn_" + m_part + L"_ColVal" + std::to_wstring(slot);
}

std::wstring ColourSlotControls::BoxName(int slot) const {
    return L"chk_" + m_part + L"_ColEn" + std::to_wstring(slot);
}

std::wstring ColourSlotControls::ChoiceName(int slot) const {
    return L"opt_" + m_part + L"_ColSel" + std::to_wstring(slot);
}

void ColourSlotControls::Show(int slot, std::uint32_t colour, bool on) {
    if (CControlUI* button = m_pm ? m_pm->FindControl(ButtonName(slot).c_str()) : nullptr)
        button->SetBkColor(colour);
    SetCheck(m_pm, BoxName(slot), on);
    SetSlotEnabled(slot, on);
}

void ColourSlotControls::SetSlotEnabled(int slot, bool on) {
    SetSwatchEnabled(m_pm, ButtonName(slot), on);
    SetEnabled(m_pm, ChoiceName(slot), on);
}

void ColourSlotControls::OnBoxClick(const CDuiString& box, ColourEnables& enables, int& choice) {
    const int slot = TrailingDigit(box);
    // Comparing the whole name with BoxName rejects a control of another part or kind that ends in
    // the same digit.
    if (slot < 0 || slot >= kColourSlotCount || box.str() != BoxName(slot))
        return;
    // The click comes before the box toggles: the new state is the opposite.
    const ColourSlotToggle t = ToggleColourSlot(enables, slot, !IsChecked(m_pm, box.str()), choice);
    if (t.refused) {
        SetCheck(m_pm, box.str(), false); // the click checks it again
        return;
    }
    if (t.choice != choice) {
        choice = t.choice;
        SetSelectedOptionIndex(m_pm, m_choiceGroup.c_str(), t.choice, false);
    }
    // Only the toggled slot's button and option follow the new state; the rule changes no other
    // slot's enable.
    SetSlotEnabled(slot, t.on);
}

int ColourSlotControls::PaintChosen(const CDuiString& button, std::uint32_t colour) {
    const int slot = TrailingDigit(button);
    // This is the same check as for the boxes: the slot number must be in range and the name must
    // be exactly this part's button for that slot.
    if (slot < 0 || slot >= kColourSlotCount || button.str() != ButtonName(slot))
        return -1;
    if (CControlUI* control = m_pm ? m_pm->FindControl(button) : nullptr)
        control->SetBkColor(colour);
    return slot;
}

bool TakeLightingLevel(CPaintManagerUI* pm, const wchar_t* part, CControlUI* slider, int& brightness,
                       int& speed) {
    // A null slider gives an empty name, which matches neither slider, so the result is false.
    const std::wstring name = slider ? slider->GetName().str() : std::wstring();
    const std::wstring prefix = std::wstring(L"slider_") + part;
    int* level = nullptr;
    std::wstring label;
    if (name == prefix + L"_BrightVal") {
        level = &brightness;
        label = std::wstring(L"label_") + part + L"_BrightValText";
    } else if (name == prefix + L"_SpeedVal") {
        level = &speed;
        label = std::wstring(L"label_") + part + L"_SpeedValText";
    } else {
        return false;
    }
    *level = LevelOf(slider);
    SetText(pm, label, std::to_wstring(*level));
    return true;
}

void ColourSlotControls::OpenPicker(const CDuiString& button, HWND mainWnd, const CDuiString& folder,
                                    int target) const {
    RECT main{};
    win::GetWindowRect(mainWnd, &main);
    // The rectangle is fixed relative to the main window's top-left corner and is not centred. For
    // example, a main window at (100, 50) gives left 510, top 250, right 754 and bottom 562.
    const RECT place{main.left + 410, main.top + 200, main.left + 410 + 244, main.top + 200 + 312};
    ShowColorPopup(folder, m_pm, mainWnd, button, target, &place);
}
