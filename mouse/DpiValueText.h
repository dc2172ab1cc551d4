// The DPI steps of Wrenfold's mice: the text of a DPI code and the slider
// position that shows it. Codes run 1 to 24; code 11 is no step.
#pragma once

#include <string>

// "200" ... "12800"; "Null" for code 11 and every code outside 1 to 24.
std::wstring DpiValueText(int code);
// The slider position of a code: the code for 1 to 10, the code minus 1
// above (2400, code 12, sits at 11).
int DpiSliderPosition(int code);

// The DPI steps on a slider: positions 1 to 23, one per code but 11.
inline constexpr int kDpiSliderPositions = 23;
// The code shown at a slider position (positions outside 1 to 23 are held
// to them): the inverse of DpiSliderPosition.
int DpiCodeAtPosition(int position);
// The step nearest to a code: a code that is a step stays, 11 gives 10,
// codes below 1 give 1 and codes above 24 give 24.
int NearestDpiStep(int code);
