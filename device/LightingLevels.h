// Lighting registers (mouse, keyboard, pad, shared lighting) take 4-bit
// levels per colour channel, inverted: 15 minus the upper four bits of the
// 8-bit component (full 0, none 15).
#pragma once

#include <cstdint>

// Shift of a channel inside a colour 0xAARRGGBB.
inline constexpr int kRedShift = 16;
inline constexpr int kGreenShift = 8;
inline constexpr int kBlueShift = 0;

inline std::uint8_t InvertedLevel(std::uint32_t colour, int shift) {
    return static_cast<std::uint8_t>(((colour >> (shift + 4)) & 15u) ^ 15u);
}
