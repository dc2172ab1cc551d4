// GUIDs: random (version 4) from the system's cryptographic source.
#pragma once

#include <cstdint>
#include <string>

namespace win {

struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend bool operator==(const Guid&, const Guid&) = default;
};

Guid NewGuid();

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case hex, no braces.
std::string GuidToString(const Guid& guid);

} // namespace win
