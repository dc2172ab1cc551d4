// The configuration side of a virtual device: a 64 KiB register memory fed
// by the staged write / commit / close / read / save commands of feature
// report 7, and the answers to the identity, probe and state reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace hid::sim {

class RegisterMemory {
public:
    static constexpr std::size_t kSize = 0x10000;

    RegisterMemory();

    // One set report of report 7 (bytes[0] is the id); other commands are
    // accepted without effect.
    void OnSetFeature(const std::uint8_t* bytes, std::size_t length);
    // Fills the answer of a get of report 7 with the given length.
    void Answer(std::uint8_t* data, std::size_t length) const;

    std::uint8_t At(std::uint32_t address) const { return memory_[address % kSize]; }
    std::uint8_t SavedAt(std::uint32_t address) const { return saved_[address % kSize]; }
    void Set(std::uint32_t address, std::uint8_t value) { memory_[address % kSize] = value; }

    std::uint16_t reportWord = 0;
    std::uint8_t generation = 0;
    int profile = 0;

private:
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> saved_;
    std::map<std::uint32_t, std::uint8_t> staged_; // absolute address -> byte
    std::uint32_t selected_ = 0;                   // address picked by a read select
};

} // namespace hid::sim
