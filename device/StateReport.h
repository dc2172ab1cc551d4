// The state read of feature report 7 (kStateLength bytes): the selected
// register in byte kRegisterByte and the device's current profile in bits
// 2..3 of byte kProfileByte. One codec for both sides: the event threads
// read the profile with it and the virtual device answers with it.
#pragma once

#include <cstdint>
#include <span>

#include "device/CommandCodes.h"

namespace protocol {

inline constexpr int kProfileMask = 3;

// The profile (0..3) a state report carries.
constexpr int StateProfile(std::span<const std::uint8_t, kStateLength> report) {
    return (report[kProfileByte] >> kProfileShift) & kProfileMask;
}

// Sets the profile bits of a state report (the profile's low two bits); the
// other bits of the byte stay as they are.
constexpr void SetStateProfile(std::span<std::uint8_t, kStateLength> report, int profile) {
    const auto bits = static_cast<std::uint8_t>(kProfileMask << kProfileShift);
    report[kProfileByte] = static_cast<std::uint8_t>((report[kProfileByte] & ~bits) |
                                                     ((profile & kProfileMask) << kProfileShift));
}

} // namespace protocol
