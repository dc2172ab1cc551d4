// The font options the screen draws text with. Pango keeps the fonts it
// loads per set of font options: text measured on an image surface with
// cairo's defaults would load every font of a skin again for the first
// frame, which is drawn with the screen's options. The display host tells
// them once; the library's measurements use them.
#pragma once

#include <cairo.h>

namespace DuiLib {

// Copies the options (null: none, measurements keep cairo's defaults).
void SetScreenFontOptions(const cairo_font_options_t* options);
// Gives `cr` the screen's options, when a host told them.
void UseScreenFontOptions(cairo_t* cr);

} // namespace DuiLib
