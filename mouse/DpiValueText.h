// The DPI steps of Wrenfold's mice: the text of a DPI code and the slider
// position that shows it. Codes run 1 to 24; code 11 is no step.
#pragma once

#include <string>

// "200" ... "12800"; "Null" for code 11 and every code outside 1 to 24.
std::wstring DpiValueText(int code);
// The slider position of a code: the code for 1 to 10, the code minus 1
// above (2400, code 12, sits at 11).
int DpiSliderPosition(int code);
