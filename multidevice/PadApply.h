// The mouse pad's device object: turns the pad lighting settings into the 26
// register bytes at 281..306 and writes them to the pad in runs of at most 8
// bytes inside 8-byte blocks, then saves, then makes the pad carry its
// product name. The pad page fills it on the UI thread (SetSettings); an
// apply hands a copy to the pad's writer, which the apply worker runs while
// the progress window is open.
#pragma once

#include <array>
#include <cstdint>

#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "multidevice/PadConfigData.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/hid/Hid.h"

inline constexpr int kPadImageFirst = 281;
inline constexpr int kPadImageLast = 306;
inline constexpr int kPadWriteEnd = 1024; // the run walk stops below this address
inline constexpr int kPadRunMax = 8;      // bytes per run; runs stay inside 8-byte blocks
inline constexpr int kPadNameAddress = 224;

class PadApply {
public:
    // The pad of the program of `edition`.
    explicit PadApply(const EditionProfile& edition);

    // Takes the settings: colour levels (inverted 4-bit), enable flags and
    // mask, mode, steps, direction and the colour choice.
    void SetSettings(PadConfigData settings);

    // The register image of the current fields (26 entries).
    RegisterImage BuildImage() const;

    // Writes the image to the pad behind `handle` on the calling thread,
    // through the pad's writer (PadWriter.h): runs with progress after
    // each, the save on that same pad, then the name check at 224 with the
    // ids read from the same pad at the start (skipped when that read
    // failed), then progress 100. A refused report ends the write at once
    // (no save, no name write) with progress 0 and a failed result; without
    // a handle nothing is sent. The caller passes the result on to the sink.
    [[nodiscard]] ApplyResult ApplyAll(hid::Handle handle, ApplyProgressSink* sink = nullptr);

    DuiLib::CDuiString m_DevName; // the name the pad must carry
    FindDev m_FindDev;            // command channel of the writes
    int m_Pid = 0;
    int m_Vid = 0;
    std::array<int, 8> m_Enable{1, 1, 1, 1, 1, 1, 1, 1}; // slots 0..6 and the eighth flag
    std::array<std::uint8_t, kPadColourSlots> m_Red{};
    std::array<std::uint8_t, kPadColourSlots> m_Blue{};
    std::array<std::uint8_t, kPadColourSlots> m_Green{};
    int m_Word1 = 0;
    int m_Word2 = 0;
    int m_Word3 = 0;
    int m_Mode = 0;
    int m_Brightness = 0;
    int m_Speed = 0;
    int m_Symmetry = 0;
    int m_Direction = 0;
    int m_ColourChoice = 0; // 0 cycle through the enabled colours, n fixed slot n-1
    int m_EnableMask = 0;
};
