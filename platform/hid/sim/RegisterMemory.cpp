/*
 * Emulates a device's register memory behind feature report 7, command 0x18. Writes go through a
 * staging map. Stage records one byte at base plus index. Commit copies the staged bytes that fall
 * in the committed range into memory and then empties the stage. Close empties the stage without
 * writing. Read selects the address that the next 8-byte answer returns. Save copies memory into
 * saved_. Every address wraps at kSize.
 */
#include "platform/hid/sim/RegisterMemory.h"

#include <algorithm>

namespace hid::sim {

namespace {
constexpr std::uint8_t kReportId = 7;
constexpr std::uint8_t kRegister = 0x18;
constexpr std::uint8_t kClose = 0x00;
constexpr std::uint8_t kStage = 0x03;
constexpr std::uint8_t kRead = 0x05;
constexpr std::uint8_t kCommit = 0x09;
constexpr std::uint8_t kSave = 0x10;
} // namespace

RegisterMemory::RegisterMemory() : memory_(kSize, 0), saved_(kSize, 0) {}

void RegisterMemory::OnSetFeature(const std::uint8_t* b, std::size_t length) {
    if (length < 8 || b[0] != kReportId || b[1] != kRegister)
        return;
    // Base is little-endian in bytes 4 and 5, and byte 7 holds the count minus one. For example,
    // b[4]=0x00, b[5]=0x12, b[7]=3 commits addresses 0x1200 through 0x1203.
    const std::uint32_t base = b[4] | (b[5] << 8);
    const std::uint32_t index = b[3];
    const std::uint32_t count = b[7] + 1u;
    switch (b[2]) {
    case kStage:
        staged_[(base + index) % kSize] = b[6];
        break;
    case kCommit:
        for (std::uint32_t i = 0; i < count; ++i) {
            // Staged bytes outside the committed range are not written, and the clear below
            // discards them.
            auto it = staged_.find((base + i) % kSize);
            if (it != staged_.end())
                memory_[it->first] = it->second;
        }
        staged_.clear();
        break;
    case kClose:
        staged_.clear();
        break;
    case kRead:
        selected_ = (base + index) % kSize;
        break;
    case kSave:
        saved_ = memory_;
        break;
    default:
        break;
    }
}

void RegisterMemory::Answer(std::uint8_t* data, std::size_t length) const {
    // Only lengths 8, 16 and 32 get content beyond the report id; any other nonzero length returns
    // the id followed by zeros.
    std::fill(data, data + length, std::uint8_t{0});
    if (length == 0)
        return;
    data[0] = kReportId;
    if (length == 8) {
        data[1] = memory_[selected_];
        // The low two bits of profile go into bits 2 and 3 of byte 6, so profile 2 gives 0x08.
        data[6] = static_cast<std::uint8_t>((profile & 3) << 2);
    } else if (length == 16) {
        data[14] = static_cast<std::uint8_t>(reportWord & 0xFF);
        data[15] = static_cast<std::uint8_t>(reportWord >> 8);
    } else if (length == 32) {
        data[16] = generation;
    }
}

} // namespace hid::sim
