/*
 * Packs lighting values into 8-byte feature reports, masking each field to its bit width before
 * shifting it into place.
 */
#include "mouse/sound/SoundCommands.h"

#include "device/CommandCodes.h"

namespace {

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

SoundReport ColourReport(int level, const ChannelValues& channels) {
    // For level 2 and channels {1,5,9}: byte 2 is 2*32+5 = 0x45, byte 3 is 1*16+9 = 0x19.
    const int c1 = channels[0] & 0x0F, c2 = channels[1] & 0x0F, c3 = channels[2] & 0x0F;
    return SoundReport{protocol::kFeatureReportId,
                       kColourCommand,
                       Byte((level & 7) * 32 + c2),
                       Byte(c1 * 16 + c3),
                       0,
                       0,
                       0,
                       0};
}

SoundReport LightParameterReport(const LightCommand& c) {
    // Byte 3's high nibble is M+8's low nibble, so M's bit 3 arrives inverted there; byte 6
    // carries it uninverted.
    return SoundReport{protocol::kFeatureReportId,
                       kLightParameters,
                       Byte(c.A - 128),
                       Byte(((c.M + 8) * 16 & 0xFF) + (c.S & 7)),
                       Byte(c.Y * 64 + (c.D & 3) * 16 + (c.N & 0x0F)),
                       Byte(c.B & 7),
                       Byte(((c.M >> 3) & 1) * 128 + ((c.V / 256) & 3)),
                       Byte(c.V)};
}
