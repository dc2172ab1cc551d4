// Sleeping and monotonic millisecond ticks.
#pragma once

#include <cstdint>

namespace win {

void Sleep(std::uint32_t ms);
// Milliseconds since an arbitrary start; the 32-bit form wraps like Windows'.
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();

} // namespace win
