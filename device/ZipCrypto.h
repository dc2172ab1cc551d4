// The traditional PKWARE encryption of zip entries: three keys set up from
// the password and moved on by every plain byte. The archive reader decodes
// with it; an archive writer encodes with the same keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(std::string_view password);

    unsigned char Decode(unsigned char cipher);
    unsigned char Encode(unsigned char plain);

private:
    // The byte the next input byte is combined with.
    unsigned char StreamByte() const;
    void Update(unsigned char plain);

    std::array<std::uint32_t, 3> keys_{0x12345678u, 0x23456789u, 0x34567890u};
};
