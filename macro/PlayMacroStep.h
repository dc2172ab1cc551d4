// One step of a macro played in software, as synthetic key and mouse
// events (the synthetic-input service: XTest on a display, a recording
// stand-in without one), and what the player and the device-side input
// share of a step: the input code of a step code and the amounts of a move.
#pragma once

#include <cstdint>
#include <optional>

// Input codes of the mouse buttons (the keys' input codes are virtual keys).
inline constexpr int kInputLeftButton = 0xF0;
inline constexpr int kInputRightButton = 0xF1;
inline constexpr int kInputMiddleButton = 0xF2;
inline constexpr int kInputMove = 246;

// The input code of a step code: 241 left 0xF0, 242 middle 0xF2, 243 right
// 0xF1, 246 (move) itself; any other code is a HID usage and gives the
// virtual key of its scan code in the current keyboard layout (0 when the
// usage has no key).
int StepInputCode(std::uint8_t stepCode);

// The horizontal and vertical amounts of a move in screen directions (Y
// grows downwards), each within the signed 16-bit range.
struct MoveAmounts {
    int dx = 0;
    int dy = 0;
    bool operator==(const MoveAmounts&) const = default;
};
// States 3 left and down, 4 left and up, 5 right and down, 6 right and up;
// the vertical amount is Y + yStep while yStepEn is set. Nothing for any
// other state.
std::optional<MoveAmounts> MoveOfStep(int state, int x, int y, int yStep, int yStepEn);

// Plays one step by its input code:
// - a key (below 240): state 1 presses, 2 releases (extended keys flagged,
//   nothing for a key without a scan code);
// - a mouse button (0xF0 left, 0xF1 right, other codes from 240 the middle;
//   the move code excepted): state 1 presses it when it is up, 2 releases
//   it when it is down;
// - a move (246, states 3 to 6): a horizontal, then a vertical relative move.
void PlayMacroStep(int code, int state, int x, int y, int yStep, int yStepEn);
