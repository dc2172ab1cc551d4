// What the tests of the mouse pages check in a sim mouse after an apply:
// the register image the page's model builds is in the mouse's memory, and
// (Wrenfold) Brisling's own addresses are as they were before.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mouse/MouseApply4th.h"
#include "support/RegisterSim.h"

namespace testsupport {

// Every byte the model's image writes (below its write end) is in the
// mouse's memory. The model is prepared as the apply prepares it. Returns
// how many bytes were compared.
inline int ExpectMouseHoldsImage(RegisterBus& bus, hid::sim::DeviceId id, MouseApply4th model) {
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    const MouseImage built = model.BuildImage();
    EXPECT_EQ(built.status, MouseImageStatus::Ok);
    int compared = 0;
    for (const auto& [address, value] : built.image) {
        if (address >= built.writeEnd)
            continue;
        EXPECT_EQ(bus.Memory(id, static_cast<std::uint16_t>(address), 1), std::vector<std::uint8_t>{value})
            << "address " << address;
        ++compared;
    }
    return compared;
}

// Brisling's own addresses, which Wrenfold's apply leaves as the mouse
// holds them: the identity and switches at 0 and 2 to 7, the text lengths
// at 123 to 126, the random bytes 3968 and 3969, the name and maker texts
// from 4000.
struct AddressRange {
    std::uint16_t first;
    std::size_t count;
};
inline constexpr AddressRange kBrislingOnlyAddresses[] = {{0, 1}, {2, 6}, {123, 4}, {3968, 2}, {4000, 40}};

// Where one mouse's images of the two programs, made from the same
// settings, may differ: Brisling's own addresses, and 67, whose profile
// switches (CFGA_EN to CFGD_EN) only Brisling reads from DeviceFeature.ini.
inline bool WrenfoldImageMayDiffer(int address) {
    for (const AddressRange& r : kBrislingOnlyAddresses)
        if (address >= r.first && address < r.first + static_cast<int>(r.count))
            return true;
    return address == 67;
}

// The mouse's bytes at Brisling's own addresses, range by range.
inline std::vector<std::vector<std::uint8_t>> BrislingOnlyBytes(RegisterBus& bus, hid::sim::DeviceId id) {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const AddressRange& r : kBrislingOnlyAddresses)
        bytes.push_back(bus.Memory(id, r.first, r.count));
    return bytes;
}

} // namespace testsupport
