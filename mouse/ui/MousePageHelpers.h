// Small operations on the controls of the mouse page that the page and the
// main window share: the controls of one DPI level and the lighting
// controls of a lighting mode (option groups and the colour picker come
// from the UI kit).
#pragma once

#include "mouse/ui/LedModeTable.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/string/CDuiString.h"
#include "shell/uikit/OptionGroup.h"
#include "shell/uikit/PopColorWnd.h"

// Enables or disables "chk_MouseAdv_SelDPI<level>" and
// "btn_MouseAdv_Color<level>" (each when it exists).
void ShowDpiLevelControls(DuiLib::CPaintManagerUI* pm, int level, bool on);

// Shows the lighting controls the mode uses and sets the two sliders'
// maxima from the mode's entry; the preview pictures "gif_key2" and
// "gif_light2" get imageFolder + the mode's picture. A mode the table does
// not hold changes nothing.
void ShowLedColorControls(const LedModeTable& table, DuiLib::CPaintManagerUI* pm, int mode,
                          const DuiLib::CDuiString& imageFolder);
