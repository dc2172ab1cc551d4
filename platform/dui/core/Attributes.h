// Parsing of attribute values in skins and SetAttribute: numbers, booleans,
// rectangles, sizes, colours (#AARRGGBB, 0xAARRGGBB, #RRGGBB is opaque) and
// image strings ("name.png" or "file='...' source='l,t,r,b' dest='...'
// corner='...' fade='n' mask='#AARRGGBB' xtiled='true' ytiled='true'
// hole='true'"). Malformed values leave the output untouched and return false.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <string_view>

namespace DuiLib {

// Every number of an attribute is held to +-kMaxAttributeNumber (more
// digits included): no skin needs more, and sizes, positions, paddings and
// ranges far inside the int range keep the layout's and the painter's sums
// and scalings from overflowing.
inline constexpr int kMaxAttributeNumber = 100000;

// Whether an attribute's or an interface's name is the one given (no name is
// none): skins write names in any case.
bool Is(LPCTSTR name, LPCTSTR expected);

bool ParseInt(std::wstring_view text, int& out);
bool ParseBool(std::wstring_view text); // "true" (any case) or a non-zero number
bool ParseRect(std::wstring_view text, RECT& out);
// Four fractions "l,t,r,b" (a float control's "float" attribute).
bool ParsePercent(std::wstring_view text, TPercentInfo& out);
bool ParseSize(std::wstring_view text, SIZE& out);
bool ParseColor(std::wstring_view text, DWORD& out);
// Splits "name1=\"v1\" name2=\"v2\"" (quotes " or ') into pairs, in order.
std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(std::wstring_view list);

// One image of a control state, as an image string describes it.
struct TDrawInfo {
    CDuiString sDrawString; // the original text
    CDuiString sImageName;  // file name
    RECT rcSource{};        // empty: the whole image
    RECT rcDest{};          // relative to the control; empty: the whole control
    RECT rcCorner{};        // nine-slice corners
    DWORD dwMask = 0;       // colour made transparent (0: none)
    BYTE uFade = 255;
    bool bHole = false;
    bool bTiledX = false;
    bool bTiledY = false;
    bool bValid = false; // a file name was found
};

// Parses an image string; a plain text without "=" is a file name.
TDrawInfo ParseDrawInfo(std::wstring_view text);

// Text alignment values of "align" and "valign" into DT_ flags.
void ApplyAlign(std::wstring_view value, UINT& style);
void ApplyVAlign(std::wstring_view value, UINT& style);

} // namespace DuiLib
