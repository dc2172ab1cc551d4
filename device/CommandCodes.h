// The product line's reports and the commands of feature report 7: what the
// command channel, the device list and the identity reads send, and what
// the virtual register device answers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

inline constexpr int kLineVendorId = 0x30FA;

// The two vendor collections every device of the line has.
inline constexpr std::uint16_t kReadUsagePage = 0xFF00;  // input report 6
inline constexpr std::uint16_t kWriteUsagePage = 0xFF01; // feature report 7
inline constexpr std::uint16_t kVendorUsage = 1;
inline constexpr std::uint8_t kInputReportId = 6;
inline constexpr std::uint8_t kFeatureReportId = 7;

// Every command is one 8-byte report [07 b1 .. b7].
inline constexpr std::size_t kCommandLength = 8;

// Register transfer: [07 18 command index addressLo addressHi byte runLength-1].
inline constexpr std::uint8_t kRegister = 0x18;
inline constexpr std::uint8_t kRegClose = 0x00;  // staged bytes not committed are dropped
inline constexpr std::uint8_t kRegWrite = 0x03;  // stages byte `index` of the run
inline constexpr std::uint8_t kRegRead = 0x05;   // selects byte `index` for the next state read
inline constexpr std::uint8_t kRegCommit = 0x09; // staged bytes of the run land in memory
inline constexpr std::uint8_t kRegSave = 0x10;   // memory becomes the saved configuration
inline constexpr std::size_t kRegisterSpace = 0x10000;
inline constexpr int kMaxRun = 32;

// Direct commands (byte 1) of older devices.
inline constexpr std::uint8_t kLevelSelect = 0x09;
inline constexpr std::uint8_t kConsumerKey = 0x17;

// Input reports of device-side macro playback (byte 1): the device acts as
// the mouse and keyboard the macro plays.
// Move: [07 0B Xhi Xlo Yhi Ylo 00 00], signed 16-bit amounts.
inline constexpr std::uint8_t kInputMoveReport = 0x0B;
// Keys: [07 15 k0 .. k5], the HID usages held (0 = free slot).
inline constexpr std::uint8_t kInputKeysReport = 0x15;
// Buttons: [07 16 - b - - - -], b bit 0 left, 1 right, 2 middle; a set bit
// is a released button.
inline constexpr std::uint8_t kInputButtonsReport = 0x16;
inline constexpr std::size_t kInputKeySlots = 6;

// Gets of report 7 are told apart by their length.
// State: the selected register in byte 1, the profile in bits 2..3 of byte 6.
inline constexpr std::size_t kStateLength = 8;
inline constexpr std::size_t kRegisterByte = 1;
inline constexpr std::size_t kProfileByte = 6;
inline constexpr int kProfileShift = 2;
// Identity: the report word (little-endian) in bytes 14..15.
inline constexpr std::size_t kIdentityLength = 16;
inline constexpr std::size_t kReportWordByte = 14;
// Probe: the protocol generation in byte 16.
inline constexpr std::size_t kProbeLength = 32;
inline constexpr std::size_t kGenerationByte = 16;

} // namespace protocol
