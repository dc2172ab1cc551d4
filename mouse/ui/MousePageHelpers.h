// Small operations on the controls of the mouse page that the page and the
// main window share: the selected option of an option group, the controls
// of one DPI level, the lighting controls of a lighting mode, and the
// colour picker opened for a colour button.
#pragma once

#include "mouse/ui/LedModeTable.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/string/CDuiString.h"

// Position of the first selected option of the group; -1 when the group is
// unknown, has no options or none is selected.
int GetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group);

// Selects the option at the position (with notification); nothing when the
// group or the position does not exist.
void SetSelectedOptionIndex(DuiLib::CPaintManagerUI* pm, const wchar_t* group, int position);

// Enables or disables "chk_MouseAdv_SelDPI<level>" and
// "btn_MouseAdv_Color<level>" (each when it exists).
void ShowDpiLevelControls(DuiLib::CPaintManagerUI* pm, int level, bool on);

// Shows the lighting controls the mode uses and sets the two sliders'
// maxima from the mode's entry; the preview pictures "gif_key2" and
// "gif_light2" get imageFolder + the mode's picture. A mode the table does
// not hold changes nothing.
void ShowLedColorControls(const LedModeTable& table, DuiLib::CPaintManagerUI* pm, int mode,
                          const DuiLib::CDuiString& imageFolder);

// Opens the colour picker modally over `parent` for the colour button named
// `buttonName`, starting from the button's background colour; the device
// folder (`deviceFolder`) holds the picker's custom swatches. The chosen
// colour comes back to `parent` as WM_POPCOLOR_OK.
void ShowColorPopup(const DuiLib::CDuiString& deviceFolder, DuiLib::CPaintManagerUI* pm, DuiLib::HWND parent,
                    const DuiLib::CDuiString& buttonName);
