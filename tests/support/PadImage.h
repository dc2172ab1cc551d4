// The bytes a pad's lighting settings put into its registers 281..306, in
// address order, as PadApply builds them: what a test compares the sim
// pad's memory with.
#pragma once

#include <cstdint>
#include <vector>

#include "multidevice/PadApply.h"
#include "multidevice/PadConfigData.h"
#include "support/EditionProfiles.h"

namespace testsupport {

inline std::vector<std::uint8_t> PadImageOf(const PadConfigData& settings) {
    PadApply apply{testsupport::CurrentProfile()};
    apply.SetSettings(settings);
    std::vector<std::uint8_t> bytes;
    for (const auto& [address, value] : apply.BuildImage())
        bytes.push_back(value);
    return bytes;
}

} // namespace testsupport
