// Small operations on the controls of the mouse page that the page and the
// main window share: the controls of one DPI level and the lighting
// controls of a lighting mode (option groups and the colour picker come
// from the UI kit).
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "mouse/ui/LedModeTable.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/string/CDuiString.h"
#include "uikit/OptionGroup.h"
#include "uikit/PopColorWnd.h"

// The click on the switch of entry `index` of a list whose entries are on
// (Enable 1) or off: the click arrives before the box toggles, so the
// entry takes the opposite of the box's state, except that the last entry
// on stays on (the box is unchecked now, so its own toggle checks it
// again). The new state of the entry; nothing when it had to stay on.
template <class Entry>
std::optional<bool> ToggleKeepingOneOn(std::vector<Entry>& entries, std::size_t count, std::size_t index,
                                       DuiLib::COptionUI& box) {
    entries.resize(count);
    const bool on = !box.IsSelected();
    entries[index].Enable = on ? 1 : 0;
    if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.Enable == 1; })) {
        entries[index].Enable = 1;
        box.Selected(false, false);
        return std::nullopt;
    }
    return on;
}

// Enables or disables "chk_MouseAdv_SelDPI<level>" and
// "btn_MouseAdv_Color<level>" (each when it exists).
void ShowDpiLevelControls(DuiLib::CPaintManagerUI* pm, int level, bool on);

// Shows the lighting controls the mode uses and sets the two sliders'
// maxima from the mode's entry; the preview pictures "gif_key2" and
// "gif_light2" get imageFolder + the mode's picture. A mode the table does
// not hold changes nothing.
void ShowLedColorControls(const LedModeTable& table, DuiLib::CPaintManagerUI* pm, int mode,
                          const DuiLib::CDuiString& imageFolder);

// The lighting controls a mode uses on Wrenfold's page, a fixed table per
// mode (Wrenfold has no led.json): the colour buttons with their switches,
// brightness, speed, symmetry, the direction options, and the two-way and
// cover options.
struct FixedLightLayout {
    bool colours = false;
    bool brightness = false;
    bool speed = false;
    bool symmetry = false;
    bool direction = false;
    bool twoway = false;
    bool cover = false;
    // Mode 11 uses every colour: the colour switches are hidden and shown on.
    bool allColours = false;
};
// The layout of a lighting mode (0 to 13); a mode outside shows nothing.
FixedLightLayout FixedLightLayoutOf(int mode);
// Shows the controls of the mode's fixed layout and hides the others; a row
// of the page whose controls are all hidden goes with them. The colour
// switches show the slots' `enabled` states, or are hidden and on in
// mode 11.
void ShowFixedLightControls(DuiLib::CPaintManagerUI* pm, int mode, const std::vector<bool>& enabled);

// Where Wrenfold's key-selection popup opens (screen coordinates): beside
// the key's row, right of it (left of it when the right has no room), with
// its top at the row's top, moved up and in as far as needed to stay inside
// `area` (the main window's client area); a popup larger than the area
// keeps its top-left corner inside.
win::POINT KeyPopupCorner(const win::RECT& key, const win::RECT& area, int width, int height);
