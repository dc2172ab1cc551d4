// Debugger output: the text goes to standard error, as it is (callers end
// their lines themselves).
#pragma once

#include <string_view>

namespace win {

void OutputDebugString(std::wstring_view text);
void OutputDebugStringA(std::string_view text);

} // namespace win
