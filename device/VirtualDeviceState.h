// What a virtual register device keeps between runs, as the hardware keeps
// its configuration: its saved memory and its identity, one file per device
// in the state folder named by its serial ("<serial>.state"), replaced
// atomically each time the device saves. The sim-memory tool reads the same
// files.
//
// The file, little-endian: "SIMSTATE", format version (u16), vendor id,
// product id (u16 each), ordinary collection (u8: 0 none, 1 mouse,
// 2 keyboard), generation (u8), report word (u16), profile (u8), serial
// (u8 length + bytes), product string (u16 length + UTF-8 bytes), memory
// length (u32, always 65536) and the memory, then the CRC-32 of everything
// before it (u32).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/VirtualRegisterDevice.h"

struct SavedDevice {
    RegisterDeviceSpec identity; // ids, product, kind, report word, generation, profile, serial
    std::vector<std::uint8_t> memory;
};

// True when a serial can name a state file: one plain path component.
bool IsStateSerial(std::string_view serial);

std::filesystem::path StateFileOf(const std::filesystem::path& folder, std::string_view serial);

// The file's bytes for a device; memory must hold the whole register space.
std::string EncodeDeviceState(const SavedDevice& device);
// nullopt with the reason when the bytes are short or corrupt.
std::optional<SavedDevice> DecodeDeviceState(std::string_view bytes, std::string* problem);

struct StateRead {
    std::optional<SavedDevice> device;
    bool missing = false; // no file for the serial
    std::string problem;  // why there is no device
};
StateRead ReadDeviceState(const std::filesystem::path& folder, std::string_view serial);

// Writes the device's file atomically, creating the folder; false with the
// reason when it cannot (the old file then stays). The file is replaced at
// once and reaches the disk with the system's own write-back, not flushed
// by the writer: a device answers its save report while it writes, and the
// flush would hold the sender far longer than the hardware's save does. A
// crash of the system may lose the last save: the device then starts with
// the save before, or fresh when the file it finds is damaged.
bool WriteDeviceState(const std::filesystem::path& folder, const SavedDevice& device, std::string* error);

// Serials of the state files in the folder, sorted.
std::vector<std::string> StateSerials(const std::filesystem::path& folder);

// "mouse", "keyboard" or "pad".
const char* KindName(OrdinaryCollection kind);
