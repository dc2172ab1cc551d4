// The mouse pad's register image as declared fields: the 26 lighting bytes
// at 281..306. PadApply builds through these fields and DecodePadImage
// reads them back.
#pragma once

#include "device/RegisterLayout.h"
#include "multidevice/PadConfigData.h"

namespace padimage {

using F = RegisterField;
inline constexpr FieldShow kHex = FieldShow::Hex;

// Colour slot i, each level stored as 15 - level: red (high) and blue
// (low) nibbles at 281 + 2i, green in the low nibble of the byte after.
inline constexpr F kRed{
    .name = "15 - red", .address = 281, .shift = 4, .bits = 4, .count = kPadColourSlots, .stride = 2};
inline constexpr F kBlue{
    .name = "15 - blue", .address = 281, .bits = 4, .count = kPadColourSlots, .stride = 2};
inline constexpr F kGreen{
    .name = "15 - green", .address = 282, .bits = 4, .count = kPadColourSlots, .stride = 2};
inline constexpr F kSlotCode{
    .name = "slot code 0..2", .address = 282, .shift = 4, .bits = 4, .count = 3, .stride = 2}; // 5
// Bits 8..11 of the three words; the low bytes of words 2 and 3 follow at
// 299 and 303.
inline constexpr F kWordHigh{.name = "words 1..3 bits 8..11",
                             .address = 288,
                             .shift = 4,
                             .bits = 4,
                             .count = 3,
                             .stride = 2,
                             .show = kHex};
inline constexpr F kFixed295{.name = "fixed 295", .address = 295, .bits = 7};
inline constexpr F kEighthEnable{.name = "eighth enable", .address = 295, .shift = 7, .bits = 1};
inline constexpr F kReserved296{.name = "reserved 296..298", .address = 296, .count = 3};
inline constexpr F kWord2Low{.name = "word 2 bits 0..7", .address = 299, .show = kHex};
inline constexpr F kReserved300{.name = "reserved 300..302", .address = 300, .count = 3};
inline constexpr F kWord3Low{.name = "word 3 bits 0..7", .address = 303, .show = kHex};
inline constexpr F kSpeed{.name = "speed", .address = 304, .bits = 3};
inline constexpr F kDimming{.name = "7 - brightness", .address = 304, .shift = 3, .bits = 3};
inline constexpr F kDirection{.name = "direction", .address = 304, .shift = 6, .bits = 2};
inline constexpr F kMode{.name = "mode", .address = 305, .bits = 4};
inline constexpr F kColourChoice{.name = "colour choice", .address = 305, .shift = 4, .bits = 3};
inline constexpr F kSymmetry{.name = "symmetry", .address = 305, .shift = 7, .bits = 1};
inline constexpr F kEnableMask{.name = "enable mask", .address = 306, .bits = 7, .show = kHex};

const RegisterLayout& Layout();

} // namespace padimage

// The fields a pad image holds, by name, in address order.
DecodedFields DecodePadImage(const RegisterImage& image);
