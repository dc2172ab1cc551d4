// The seven colour slots of a lighting page (the pad page and the
// shared-lighting page) and the controls that show them, named by the
// page's part: "PadLed" gives btn_PadLed_ColVal0..6 (colour buttons),
// chk_PadLed_ColEn0..6 (enable boxes) and opt_PadLed_ColSel0..6 (the chosen
// colour's options). The rule of the enable boxes: the last enabled slot
// cannot be switched off, and switching off the chosen slot moves the
// choice to the next enabled slot after it (wrapping from 6 to 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dui/core/PaintManager.h"

inline constexpr int kColourSlotCount = 7;
using ColourEnables = std::array<int, kColourSlotCount>; // 0 off, anything else on

struct ColourSlotToggle {
    bool refused = false; // the last enabled slot stays on
    bool on = false;      // the slot's new state
    int choice = 0;       // the chosen slot afterwards
};

// Turns slot `slot` on or off in `enables`; `choice` is the chosen slot
// before the change.
ColourSlotToggle ToggleColourSlot(ColourEnables& enables, int slot, bool on, int choice);

class ColourSlotControls {
public:
    ColourSlotControls(const wchar_t* part, const wchar_t* choiceGroup);

    void Bind(DuiLib::CPaintManagerUI* pm) { m_pm = pm; }
    std::wstring ButtonName(int slot) const;
    std::wstring BoxName(int slot) const;
    std::wstring ChoiceName(int slot) const;

    // Slot `slot` as the settings hold it: colour, box, enabled controls.
    void Show(int slot, std::uint32_t colour, bool on);
    // The colour button and the choice option of the slot enabled or not.
    void SetSlotEnabled(int slot, bool on);
    // A click on an enable box, which comes before the box toggles: the
    // rule applied to `enables` and `choice`, and the controls follow.
    void OnBoxClick(const DuiLib::CDuiString& box, ColourEnables& enables, int& choice);
    // The chosen colour painted on the colour button `button`; its slot, or
    // -1 when the name is no colour button of the page.
    int PaintChosen(const DuiLib::CDuiString& button, std::uint32_t colour);
    // Opens the colour picker modally for the colour button `button`,
    // 244 x 312 at (410, 200) from the main window's top-left corner; the
    // colour comes back to `mainWnd` as WM_POPCOLOR_OK with `target`. The
    // picker keeps its own swatches under `folder`/Config.
    void OpenPicker(const DuiLib::CDuiString& button, DuiLib::HWND mainWnd, const DuiLib::CDuiString& folder,
                    int target) const;

private:
    std::wstring m_part;
    std::wstring m_choiceGroup;
    DuiLib::CPaintManagerUI* m_pm = nullptr;
};

// A lighting slider's "valuechanged": `brightness` or `speed` takes the
// slider's value (0 raised to 1) and its label shows it. False when the
// sender is neither slider of the page's part.
bool TakeLightingLevel(DuiLib::CPaintManagerUI* pm, const wchar_t* part, DuiLib::CControlUI* slider,
                       int& brightness, int& speed);
