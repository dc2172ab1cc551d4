// The profile of the state read: bits 2..3 of byte 6, written by the
// virtual device and read by the event threads with the same codec.
#include <gtest/gtest.h>

#include <array>

#include "device/StateReport.h"

namespace {

using Report = std::array<std::uint8_t, protocol::kStateLength>;

TEST(StateReport, TheProfileRoundTripsAndLeavesTheOtherBitsAlone) {
    struct Row {
        int profile;
        std::uint8_t before; // byte 6 before the profile is set
        std::uint8_t after;
        int read;
    };
    const Row rows[] = {
        {0, 0x00, 0x00, 0}, {1, 0x00, 0x04, 1}, {2, 0x00, 0x08, 2},
        {3, 0x00, 0x0C, 3}, {5, 0x00, 0x04, 1}, // only the low two bits
        {2, 0xFF, 0xFB, 2}, {0, 0xF3, 0xF3, 0},
    };
    for (const Row& r : rows) {
        Report report{};
        report[protocol::kProfileByte] = r.before;
        protocol::SetStateProfile(report, r.profile);
        EXPECT_EQ(report[protocol::kProfileByte], r.after) << r.profile;
        EXPECT_EQ(protocol::StateProfile(report), r.read) << r.profile;
        for (std::size_t i = 0; i < report.size(); ++i) {
            if (i != protocol::kProfileByte) {
                EXPECT_EQ(report[i], 0) << i;
            }
        }
    }
}

} // namespace
