// Debugger output: the text goes to the sink the program installs (its
// log), else to standard error, as it is (callers end their lines
// themselves).
#pragma once

#include <functional>
#include <string_view>

namespace win {

// Where debugger output goes from now on; an empty sink restores standard
// error. The sink may be called from any thread.
void SetDebugOutputSink(std::function<void(std::string_view)> sink);

void OutputDebugString(std::wstring_view text);
void OutputDebugStringA(std::string_view text);

} // namespace win
