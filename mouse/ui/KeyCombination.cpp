/*
 * Keeps one name and one HID usage per part of a key combination and rebuilds the shown text and
 * the usage list on each key-down. BuildSteps turns the last usage list into shortcut-macro steps.
 */
#include "mouse/ui/KeyCombination.h"

#include "macro/KeyCodes.h"

namespace {
constexpr std::uint16_t kStepDelayMs = 20;
} // namespace

KeyCombination::Part KeyCombination::PartOfKey(std::uint32_t vk) {
    // Left and right variants share a part. Any other key is the main key, so a second main key
    // replaces the first.
    switch (vk) {
    case 162: // left and right Ctrl
    case 163:
        return kCtrl;
    case 91: // left and right Win
    case 92:
        return kWin;
    case 160: // left and right Shift
    case 161:
        return kShift;
    case 164: // left and right Alt
    case 165:
        return kAlt;
    default:
        return kMainKey;
    }
}

void KeyCombination::KeyDown(std::uint32_t vk, std::uint32_t scanCode) {
    const Part part = PartOfKey(vk);
    // Slot 0 is null because the main key's name comes from its scan code.
    static const wchar_t* const kModifierNames[kPartCount] = {nullptr, L"Ctrl", L"Win", L"Shift", L"Alt"};
    m_names[part] = part == kMainKey ? GetKeyDisplayName(scanCode) : DuiLib::CDuiString(kModifierNames[part]);
    m_partUsages[part] = ScanCodeToHidUsage(scanCode);

    // The text and usages are rebuilt in a fixed order whatever the press order. KeyUp leaves them
    // as they are, so the last combination remains after release.
    m_text.Empty();
    m_usages.clear();
    for (Part p : {kCtrl, kWin, kShift, kAlt, kMainKey}) {
        if (m_names[p].IsEmpty())
            continue;
        if (!m_text.IsEmpty())
            m_text += L"+";
        m_text += m_names[p];
        m_usages.push_back(m_partUsages[p]);
    }
}

void KeyCombination::KeyUp(std::uint32_t vk) {
    const Part part = PartOfKey(vk);
    m_names[part].Empty();
    m_partUsages[part] = 0;
}

MacroStepTable KeyCombination::BuildSteps() const {
    MacroStepTable t{};
    t.rptType = kLoopCount;
    t.macRpt = 1;
    int step = 0;
    // For Ctrl+A this gives four steps: press Ctrl, press A, release Ctrl, release A.
    for (std::uint8_t state : {kStatePress, kStateRelease}) {
        for (std::uint8_t usage : m_usages) {
            t.macSta[step] = state;
            t.macVal[step] = usage;
            t.macDly[step] = kStepDelayMs;
            ++step;
        }
    }
    // With no usages the count is 1, covering a single zero-initialised step.
    t.num = static_cast<std::uint16_t>(step == 0 ? 1 : step);
    return t;
}
