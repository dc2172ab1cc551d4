#include "platform/win/Debug.h"

#include "platform/win/Text.h"

#include <cstdio>

namespace win {

void OutputDebugStringA(std::string_view text) {
    // One write per call, so that lines of different threads do not mix.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void OutputDebugString(std::wstring_view text) {
    OutputDebugStringA(WideToUtf8(text));
}

} // namespace win
