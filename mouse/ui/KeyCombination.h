// A key combination as the key panel records it: the held modifiers (Ctrl,
// Win, Shift, Alt) and one main key, each with its name and HID usage. A key
// going down rebuilds the combination from the parts still held ("Ctrl",
// "Shift", "A" give "Ctrl+Shift+A"); a key going up empties its part but
// leaves the combination as it was. A recorded combination becomes a
// shortcut macro: every key pressed, then every key released, 20 ms apart.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "macro/MacroRecords.h"
#include "platform/dui/string/CDuiString.h"

class KeyCombination {
public:
    // Virtual key and scan code (0xE000 added for an extended key).
    void KeyDown(std::uint32_t vk, std::uint32_t scanCode);
    void KeyUp(std::uint32_t vk);

    // "Ctrl+Shift+A"; empty until a key went down.
    const DuiLib::CDuiString& Text() const { return m_text; }
    // The usages of the combination, in the order Ctrl, Win, Shift, Alt, key.
    const std::vector<std::uint8_t>& Usages() const { return m_usages; }

    // The shortcut macro's steps: a press of each usage, then a release of
    // each in the same order, 20 ms each; loop mode 0, repeat count 1.
    MacroStepTable BuildSteps() const;

private:
    enum Part { kMainKey, kCtrl, kWin, kShift, kAlt, kPartCount };
    static Part PartOfKey(std::uint32_t vk);

    std::array<DuiLib::CDuiString, kPartCount> m_names;
    std::array<std::uint8_t, kPartCount> m_partUsages{};
    DuiLib::CDuiString m_text;
    std::vector<std::uint8_t> m_usages;
};
