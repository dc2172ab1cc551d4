/*
 * Builds version-4 GUIDs from 16 random bytes and formats them as upper-case hex text. The bytes
 * come from getrandom and, when that fails, from std::random_device for the rest.
 */
#include "platform/win/Guid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace win {
namespace {

void FillRandom(unsigned char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // getrandom may fill fewer bytes than asked, so the loop keeps going from where it
        // stopped. EINTR is retried, and any other error leaves the rest to the fallback.
        const ssize_t n = ::getrandom(bytes + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (done < size) {
        // Without getrandom: the C++ library's non-deterministic source.
        std::random_device device;
        for (; done < size; ++done)
            bytes[done] = static_cast<unsigned char>(device());
    }
}

} // namespace

Guid NewGuid() {
    unsigned char bytes[16];
    FillRandom(bytes, sizeof bytes);
    Guid guid;
    // The bytes are copied into the fields in the machine's byte order. Only the version and
    // variant bits are fixed afterwards.
    std::memcpy(&guid.Data1, bytes, 4);
    std::memcpy(&guid.Data2, bytes + 4, 2);
    std::memcpy(&guid.Data3, bytes + 6, 2);
    std::memcpy(guid.Data4, bytes + 8, 8);
    guid.Data3 = static_cast<std::uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);  // version 4
    guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

std::string GuidToString(const Guid& g) {
    // The formatted text is 36 characters plus the terminator, which fits in 40.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

} // namespace win
