// The commands of feature report 7 that drive the mouse lighting live: the
// colour of one DPI level and the light parameters. Each is one 8-byte
// report [07 b1 .. b7].
#pragma once

#include <array>
#include <cstdint>

using SoundReport = std::array<std::uint8_t, 8>;

inline constexpr std::uint8_t kColourCommand = 0x14;
inline constexpr std::uint8_t kLightParameters = 0x13;

// Three 4-bit channel values of a DPI level, in the order the mouse
// settings keep them (red, green, blue); each is inverted: 0 is full
// intensity, 15 off.
using ChannelValues = std::array<int, 3>;

// [07 14 level*32+channel2 channel1*16+channel3 00 00 00 00].
SoundReport ColourReport(int level, const ChannelValues& channels);

// One light-parameter command: A the mask byte, M the mode, S the speed, D
// the direction, N a 4-bit LED value, B the brightness, Y the symmetry
// flag, V a 10-bit value.
struct LightCommand {
    int A = 0;
    int M = 0;
    int S = 0;
    int D = 0;
    int N = 0;
    int B = 0;
    int V = 0;
    int Y = 0;
};

// [07 13 mod 256, ((M+8)*16 mod 256)+(S and 7),
//  (Y*64 + (D and 3)*16 + N) mod 256, B and 7,
//  (bit 3 of M)*128 + ((V/256) and 3), V and FF].
// N keeps its 4 bits, so a larger LED count never reaches the direction
// and symmetry bits.
SoundReport LightParameterReport(const LightCommand& c);
