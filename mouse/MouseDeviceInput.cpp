// Device-side macro playback: the steps of a macro as input reports that
// the device turns into key, button and pointer input.
#include "device/CommandCodes.h"
#include "macro/PlayMacroStep.h"
#include "mouse/MouseApply4th.h"

#include <algorithm>

namespace {

// Codes below this value are key usages and codes at or above it are buttons; a move is checked
// first.
constexpr int kFirstButtonCode = 240;

// The button's bit in the button byte; 0 for a code that is no button.
std::uint8_t ButtonBit(int code) {
    switch (code) {
    case 241:
        return 0x01; // left
    case 242:
        return 0x04; // middle
    case 243:
        return 0x02; // right
    // An unknown button code gives bit 0, which leaves the button byte as it was while a report is
    // still sent.
    default:
        return 0;
    }
}

void SendReport(const std::array<std::uint8_t, 8>& report) {
    // Nothing is sent while the write handle is invalid, and the result of SetFeature is ignored.
    const hid::Handle handle = g_hDevWr;
    if (handle != hid::kInvalidHandle)
        (void)hid::SetFeature(handle, report.data(), report.size());
}

} // namespace

// State 1 is a press and 2 a release. Keys are kept as a packed list of held usages, and buttons
// as an inverted bit mask in which a cleared bit marks a pressed button.
void MouseApply4th::SendDeviceInput(int code, int state, int x, int y, int yStep, int yStepEn) {
    std::array<std::uint8_t, 8>& r = m_InputReport;
    r[0] = protocol::kFeatureReportId;
    if (code == kInputMove) {
        // When MoveOfStep gives no amount a zero move is sent. Each amount goes out as a 16-bit
        // two's complement value, high byte first: dx of -3 becomes 0xFFFD, sent as FF FD.
        const MoveAmounts move = MoveOfStep(state, x, y, yStep, yStepEn).value_or(MoveAmounts{});
        const auto dx = static_cast<std::uint16_t>(move.dx);
        const auto dy = static_cast<std::uint16_t>(move.dy);
        r = {protocol::kFeatureReportId,
             protocol::kInputMoveReport,
             static_cast<std::uint8_t>(dx >> 8),
             static_cast<std::uint8_t>(dx & 0xFF),
             static_cast<std::uint8_t>(dy >> 8),
             static_cast<std::uint8_t>(dy & 0xFF),
             0,
             0};
    } else if (code < kFirstButtonCode) {
        const auto usage = static_cast<std::uint8_t>(code);
        auto& keys = m_InputKeys;
        // Usage 0 never counts as held. A press of a key that is already held, or a press with
        // every slot full, leaves the list unchanged.
        const auto held = usage == 0 ? keys.end() : std::find(keys.begin(), keys.end(), usage);
        if (state == 1 && usage != 0 && held == keys.end()) {
            const auto free = std::find(keys.begin(), keys.end(), std::uint8_t{0});
            if (free != keys.end())
                *free = usage;
        } else if (state == 2 && held != keys.end()) {
            // On a release the later usages shift down one place and a zero fills the end, so held
            // keys stay packed from the front.
            std::copy(held + 1, keys.end(), held);
            keys.back() = 0;
        }
        r[1] = protocol::kInputKeysReport;
        std::copy(keys.begin(), keys.end(), r.begin() + 2);
    } else {
        const std::uint8_t bit = ButtonBit(code);
        // A press clears the button's bit and a release sets it.
        if (state == 1)
            m_InputButtons = static_cast<std::uint8_t>(m_InputButtons & ~bit);
        else if (state == 2)
            m_InputButtons = static_cast<std::uint8_t>(m_InputButtons | bit);
        r[1] = protocol::kInputButtonsReport;
        r[3] = m_InputButtons;
    }
    SendReport(r);
}

// Each report is preceded by a 10 ms pause. Setting the three button bits marks left, right and
// middle as released, and then an all-zero key report releases every key.
void MouseApply4th::ReleaseAllInput(PlaybackClock& clock) {
    clock.Pause(std::chrono::milliseconds(10));
    m_InputButtons = static_cast<std::uint8_t>(m_InputButtons | 0x07);
    m_InputReport[0] = protocol::kFeatureReportId;
    m_InputReport[1] = protocol::kInputButtonsReport;
    m_InputReport[3] = m_InputButtons;
    SendReport(m_InputReport);
    clock.Pause(std::chrono::milliseconds(10));
    m_InputKeys.fill(0);
    m_InputReport[1] = protocol::kInputKeysReport;
    std::fill(m_InputReport.begin() + 2, m_InputReport.end(), std::uint8_t{0});
    SendReport(m_InputReport);
}
