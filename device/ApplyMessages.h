// Window messages of an Apply: the progress window's start, progress and
// outcome messages and the main window's "data does not fit" warning.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t WM_MAX_DATA_WARN = 2045;  // to the main window, 0 / 0
inline constexpr std::uint32_t WM_APPLY_PROGRESS = 2050; // wParam = percent
inline constexpr std::uint32_t WM_APPLY_START = 2051;    // starts the apply thread
inline constexpr std::uint32_t WM_APPLY_DONE = 2052;     // the worker is done; wParam = ApplyResult
