/*
 * Implements the PKWARE key schedule declared in the header: the constructor feeds each password
 * byte through Update, and each Decode or Encode then combines one byte with StreamByte and feeds
 * the plain byte back. Bytes must therefore pass through in archive order, or the keys drift.
 */
#include "device/ZipCrypto.h"

#include <zlib.h>

namespace {

// One CRC-32 table step from zlib, with no pre- or post-inversion of the running value.
std::uint32_t Crc(std::uint32_t crc, unsigned char c) {
    return static_cast<std::uint32_t>(get_crc_table()[(crc ^ c) & 0xFFu]) ^ (crc >> 8);
}

} // namespace

ZipCryptoKeys::ZipCryptoKeys(std::string_view password) {
    for (unsigned char c : password)
        Update(c);
}

unsigned char ZipCryptoKeys::StreamByte() const {
    const std::uint32_t temp = (keys_[2] & 0xFFFFu) | 2u;
    return static_cast<unsigned char>(((temp * (temp ^ 1u)) >> 8) & 0xFFu);
}

unsigned char ZipCryptoKeys::Decode(unsigned char cipher) {
    const auto plain = static_cast<unsigned char>(cipher ^ StreamByte());
    Update(plain);
    return plain;
}

unsigned char ZipCryptoKeys::Encode(unsigned char plain) {
    const auto cipher = static_cast<unsigned char>(plain ^ StreamByte());
    // Update takes the plain byte here as in Decode, so the encoder's keys move exactly as the
    // decoder's will.
    Update(plain);
    return cipher;
}

void ZipCryptoKeys::Update(unsigned char plain) {
    keys_[0] = Crc(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
    keys_[2] = Crc(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}
