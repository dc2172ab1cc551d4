/*
 * Keeps the register image as an address-ordered map and cuts it into transfer runs. Put keeps the
 * first value for an address and marks the image invalid on a repeat or an out-of-range address.
 * CutRegisterRuns walks the map in ascending order. WriteRegisterImage refuses an invalid image,
 * sends the runs with progress, and saves last.
 */
#include "device/RegisterImage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void RegisterImage::Put(int address, int value) {
    // emplace never overwrites: a second put to an address keeps the first value and only clears
    // valid_.
    if (address < 0 || address > 0xFFFF ||
        !bytes_.emplace(static_cast<std::uint16_t>(address), static_cast<std::uint8_t>(value & 0xFF)).second)
        valid_ = false;
}

RegisterImage::const_iterator RegisterImage::find(int address) const {
    if (address < 0 || address > 0xFFFF)
        return bytes_.end();
    return bytes_.find(static_cast<std::uint16_t>(address));
}

std::uint8_t RegisterImage::at(int address) const {
    const auto found = find(address);
    if (found == end())
        throw std::out_of_range("register " + std::to_string(address) + " is not in the image");
    return found->second;
}

void RegisterImage::clear() {
    bytes_.clear();
    // Clearing also makes the image valid again, so it can be rebuilt from scratch.
    valid_ = true;
}

std::vector<RegisterRun> CutRegisterRuns(const RegisterImage& image, int writeEnd, int runMax) {
    runMax = std::clamp(runMax, 1, kRegisterRunMax);
    std::vector<RegisterRun> runs;
    auto it = image.begin();
    while (it != image.end() && it->first < writeEnd) {
        RegisterRun run;
        run.address = it->first;
        // With runMax 32 and a run starting at address 40, the boundary is 64, so the run holds at
        // most 24 bytes; a gap at 45 ends it after 5 bytes.
        const int boundary = (run.address / runMax + 1) * runMax;
        int next = run.address;
        while (it != image.end() && it->first == next && next < writeEnd && next < boundary) {
            run.bytes.push_back(it->second);
            ++it;
            ++next;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

RegisterWriteResult WriteRegisterImage(const ImageTransfer& transfer, RegisterTarget& target,
                                       const RegisterProgress& progress) {
    if (!transfer.image.IsValid())
        return RegisterWriteResult::Invalid;
    const auto runs = CutRegisterRuns(transfer.image, transfer.writeEnd, transfer.runMax);
    // The total counts every byte in the image, including those at or above writeEnd. The minimum
    // of 1 avoids a division by zero for an empty image.
    const std::size_t total = std::max<std::size_t>(transfer.image.size(), 1);
    std::size_t written = 0;
    for (const auto& run : runs) {
        if (!target.WriteRun(run.address, run.bytes.data(), static_cast<int>(run.bytes.size())))
            return RegisterWriteResult::RunRefused;
        written += run.bytes.size();
        if (progress)
            progress(static_cast<int>(std::min<std::size_t>(written * 100 / total, 100)));
    }
    if (!transfer.save)
        return RegisterWriteResult::Written;
    return target.Save() ? RegisterWriteResult::Written : RegisterWriteResult::SaveRefused;
}
