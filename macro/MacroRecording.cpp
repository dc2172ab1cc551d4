// Recording keys as macro steps, and the virtual-key table of the layout.
#include <algorithm>
#include <chrono>

#include "macro/KeyCodes.h"
#include "macro/MacroStore.h"
#include "platform/win/Messages.h"

namespace {

// Milliseconds in one day. Used to wrap the time of day when it passes midnight.
constexpr std::int64_t kDayMs = 86'400'000;
// Longer gaps between events are recorded as 10 s.
constexpr std::int64_t kMaxRecordedDelay = 10'000;
// Given to each new last step, then overwritten by the real gap when the next event arrives.
constexpr std::uint16_t kProvisionalDelay = 20;

// The last accepted event, kept for the life of the process (UI thread only).
struct LastEvent {
    std::uint32_t message = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t time = 0;
};
// Not cleared by ResetRecording, only by ForgetLastRecordedEvent. The repeat check and the first
// gap of a recording both compare against it.
LastEvent g_lastEvent;

bool IsKeyDown(std::uint32_t message) {
    return message == win::WM_KEYDOWN || message == win::WM_SYSKEYDOWN;
}
bool IsKeyUp(std::uint32_t message) {
    return message == win::WM_KEYUP || message == win::WM_SYSKEYUP;
}

} // namespace

std::uint32_t MillisecondsSinceMidnightUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Always below 86,400,000, so the value fits the 32-bit result.
    return static_cast<std::uint32_t>(ms % kDayMs);
}

void ForgetLastRecordedEvent() {
    g_lastEvent = LastEvent{};
}

void MacroStore::ResetRecording() {
    m_HeldKeys.fill(0);
    m_HeldKeyCount = 0;
    m_RecordStepCount = 0;
    m_PressStepCount = 0;
    m_ReleaseStepCount = 0;
}

DuiLib::CDuiString MacroStore::AddRecordedKey(std::uint32_t message, std::uint32_t scanCode) {
    const int n = m_RecordStepCount;
    // A second event with the same scan code and message, such as an auto-repeated key down, is
    // refused before any limit is checked.
    if (scanCode == g_lastEvent.scanCode && message == g_lastEvent.message)
        return L"Error"; // key repeat
    const bool down = IsKeyDown(message);
    if (n >= kMacroMaxRecordedSteps || n < 0 || (down && m_PressStepCount >= kMacroMaxRecordedPresses))
        return L"Over";
    if (!down && !IsKeyUp(message))
        return L"Error";

    MacroStepTable& t = m_CurMacro.MacData;
    // The clamp keeps a stray counter from indexing outside m_HeldKeys.
    const int held = std::clamp(m_HeldKeyCount, 0, kMacroHeldKeySlots);
    if (down) {
        // Nine keys held at once is the most a recording follows.
        if (held >= kMacroHeldKeySlots)
            return L"Error";
        m_HeldKeys[static_cast<std::size_t>(held)] = scanCode;
        m_HeldKeyCount = held + 1;
        t.macSta[n] = kStatePress;
        // Presses are counted here, where they are recorded: the step list
        // is not rebuilt while a recording runs.
        ++m_PressStepCount;
    } else {
        int slot = 0;
        while (slot < held && m_HeldKeys[static_cast<std::size_t>(slot)] != scanCode)
            ++slot;
        if (slot == held)
            return L"Error"; // released a key not pressed during this recording
        // Later held keys move down to close the gap. With A, B, C held, releasing B leaves A, C
        // and a zero.
        for (int i = slot; i + 1 < held; ++i)
            m_HeldKeys[static_cast<std::size_t>(i)] = m_HeldKeys[static_cast<std::size_t>(i + 1)];
        m_HeldKeys[static_cast<std::size_t>(held - 1)] = 0;
        m_HeldKeyCount = held - 1;
        t.macSta[n] = kStateRelease;
    }
    t.macVal[n] = ScanCodeToHidUsage(scanCode);

    const std::uint32_t now = m_RecordClock ? m_RecordClock() : MillisecondsSinceMidnightUtc();
    std::int64_t elapsed = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(g_lastEvent.time);
    // A wrapped clock gives a negative gap. Last at 86,399,990 and now at 5 gives -86,399,985 plus
    // 86,400,000, which is 15.
    if (elapsed < 0)
        elapsed += kDayMs; // the clock passed midnight
    elapsed = std::min(elapsed, kMaxRecordedDelay);
    g_lastEvent.time = now;

    // A step's delay is the wait after it, so the measured gap belongs to the previous step. The
    // first step's gap is measured but not stored.
    if (n > 0)
        t.macDly[n - 1] = static_cast<std::uint16_t>(elapsed);
    t.macDly[n] = kProvisionalDelay;
    t.extVal[n] = {0, 0};

    // The last event is updated only after a step is stored, so refused events do not affect the
    // next repeat check or timing.
    m_LastRecordIndex = n;
    m_RecordStepCount = n + 1;
    g_lastEvent.message = message;
    g_lastEvent.scanCode = scanCode;
    return GetKeyDisplayName(scanCode);
}

std::uint8_t MacroStore::VkToHidUsage(std::uint32_t vk) const {
    const MacVkAndText& k = m_KeyTables;
    // Several layout indexes share the English table. Index 8 maps every key to 0, and index 26
    // uses the Hungarian table only when the profile enables it. Every other index returns the low
    // byte of the virtual key itself.
    switch (m_LayoutIndex) {
    case 0:
    case 1:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 19:
        return k.VkToHid_en(vk);
    case 2:
        return k.VkToHid_fr(vk);
    case 3:
        return k.VkToHid_bili(vk);
    case 4:
        return k.VkToHid_de(vk);
    case 5:
    case 6:
        return k.VkToHid_sp(vk);
    case 7:
        return k.VkToHid_ru(vk);
    case 8:
        return 0;
    case 9:
        return k.VkToHid_po(vk);
    case 15:
        return k.VkToHid_cz(vk);
    case 16:
        return k.VkToHid_se(vk);
    case 18:
        return k.VkToHid_pobr(vk);
    case 20:
        return k.VkToHid_nlbe(vk);
    case 21:
        return k.VkToHid_da(vk);
    case 22:
        return k.VkToHid_sl(vk);
    case 26:
        if (m_Profile->hungarianKeyTable)
            return k.VkToHid_hun(vk);
        return static_cast<std::uint8_t>(vk);
    default:
        return static_cast<std::uint8_t>(vk);
    }
}
