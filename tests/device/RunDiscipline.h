// The run discipline every register transfer keeps: runs of 1..32 bytes in
// ascending order, inside one 32-byte block, covering exactly the image's
// addresses below the write end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "device/RegisterImage.h"

namespace registertest {

inline void ExpectRunDiscipline(const RegisterImage& image, int writeEnd,
                                const std::vector<RegisterRun>& runs) {
    std::size_t covered = 0;
    int last = -1;
    for (const RegisterRun& run : runs) {
        ASSERT_FALSE(run.bytes.empty());
        ASSERT_LE(run.bytes.size(), 32u);
        const int first = run.address, end = run.address + static_cast<int>(run.bytes.size()) - 1;
        EXPECT_EQ(first / 32, end / 32) << "run at " << first << " crosses a boundary";
        EXPECT_GT(first, last) << "runs out of order";
        last = end;
        for (int a = first; a <= end; ++a) {
            ASSERT_TRUE(image.count(static_cast<std::uint16_t>(a))) << "absent address " << a << " written";
            EXPECT_EQ(image.at(static_cast<std::uint16_t>(a)), run.bytes[a - first]);
        }
        covered += run.bytes.size();
    }
    std::size_t below = 0;
    for (const auto& [a, v] : image)
        below += a < writeEnd;
    EXPECT_EQ(covered, below);
}

} // namespace registertest
