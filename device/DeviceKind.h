// The kinds of device of the product line, numbered as the device catalogue
// and the built-in device table number them.
#pragma once

#include <optional>

enum class DeviceKind : int {
    Mouse = 1,
    Keyboard = 2,
    Pad = 3,
};

// The kind a catalogue number stands for; nothing for any other number.
std::optional<DeviceKind> DeviceKindOfNumber(int number);

// The number the files give the kind.
inline int DeviceKindNumber(DeviceKind kind) {
    return static_cast<int>(kind);
}

// The device list's word for the kind ("Mouse", "Keyboard", "Pad"); a
// number that is no kind reads as "Pad".
const wchar_t* DeviceKindWord(DeviceKind kind);

// Whether the kind tells its register base in its 16-byte identity report
// when it is opened (keyboards and pads; a mouse does not).
bool ReportsRegisterBase(DeviceKind kind);
