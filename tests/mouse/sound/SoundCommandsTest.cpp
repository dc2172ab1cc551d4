// The bytes of the live lighting commands: every light-parameter command of
// the sound modes, the mask byte, an LED value wider than its 4 bits, and
// the colour command, whose bytes 4 to 7 are zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/sound/SoundCommands.h"
#include "platform/hid/sim/SimBus.h"

namespace {

std::string Hex(const SoundReport& r) {
    return hid::sim::ToHex(std::vector<std::uint8_t>(r.begin(), r.end()));
}

TEST(SoundCommands, LightParameterCommandsOfTheSoundModes) {
    struct Case {
        const char* what;
        LightCommand command;
        const char* bytes;
    };
    const Case cases[] = {
        {"mode 4 at level 11, five LEDs", {127, 8, 5, 0, 5, 1, 0x3FFF, 0}, "07 13 FF 05 05 01 83 FF"},
        {"mode 4 silence", {127, 4, 0, 0, 5, 3, 0x3FFF, 1}, "07 13 FF C0 45 03 03 FF"},
        {"mode 2 bar, LED 3", {127, 6, 1, 1, 3, 0, 0x3FFF, 0}, "07 13 FF E1 13 00 03 FF"},
        {"mode 2 stop", {127, 9, 1, 1, 11, 3, 0x3FFF, 0}, "07 13 FF 11 1B 03 83 FF"},
        {"mode 2 quiet", {127, 13, 2, 0, 5, 0, 0x3FEB, 0}, "07 13 FF 52 05 00 83 EB"},
        {"mode 3 beat on", {127, 2, 2, 0, 5, 0, 0x3FFF, 0}, "07 13 FF A2 05 00 03 FF"},
        {"no colour slot switched on", {0, 0, 0, 0, 0, 0, 0, 0}, "07 13 80 80 00 00 00 00"},
        {"slots 0, 2 and 4", {0x15, 1, 9, 2, 7, 4, 0x3FF, 1}, "07 13 95 91 67 04 03 FF"},
        // Speed and brightness keep 3 bits, the direction 2, the LED value 4:
        // none reaches a neighbour's bits.
        {"wide values", {127, 0, 15, 7, 21, 15, 0x3FF, 0}, "07 13 FF 87 35 07 03 FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(LightParameterReport(c.command)), c.bytes) << c.what;
}

TEST(SoundCommands, ColourCommandCarriesTheLevelAndZeroesTheRest) {
    struct Case {
        int level;
        ChannelValues channels;
        const char* bytes;
    };
    const Case cases[] = {
        {0, {0, 15, 15}, "07 14 0F 0F 00 00 00 00"},
        {2, {1, 2, 3}, "07 14 42 13 00 00 00 00"},
        {5, {15, 15, 0}, "07 14 AF F0 00 00 00 00"},
        {1, {0, 0, 0}, "07 14 20 00 00 00 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ColourReport(c.level, c.channels)), c.bytes) << "level " << c.level;
}

} // namespace
