#include "macro/PlayMacroStep.h"

#include "macro/KeyCodes.h"
#include "platform/win/Desktop.h"
#include "platform/win/KeyboardLayout.h"
#include "platform/win/Messages.h"
#include "platform/win/SyntheticInput.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int kFirstButtonCode = 240;

// Virtual keys sent as extended keys: Page Up to Down, Print Screen,
// Insert, Delete, the Windows and menu keys, Num /, Num Lock, the right
// Shift, Ctrl and Alt.
bool IsExtendedKey(int vk) {
    return (vk >= 33 && vk <= 40) || (vk >= 44 && vk <= 46) || vk == 91 || vk == 93 || vk == 111 ||
           vk == 144 || vk == 161 || vk == 163 || vk == 165;
}

std::uint8_t ScanCodeOfKey(int vk) {
    switch (vk) {
    case 44: // Print Screen
        return 0x37;
    case 19: // Pause
        return 0x45;
    case 91: // left Windows key
        return 0x5B;
    default:
        return static_cast<std::uint8_t>(
            win::keyboardLayout().ScanCodeFromVirtualKey(static_cast<std::uint32_t>(vk)) & 0xFF);
    }
}

int Clamp16(long value) {
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<std::int16_t>::min(),
                                             std::numeric_limits<std::int16_t>::max()));
}

void PlayKey(int vk, int state) {
    if (state != 1 && state != 2)
        return;
    const std::uint8_t scan = ScanCodeOfKey(vk);
    if (scan == 0)
        return;
    win::DWORD flags = IsExtendedKey(vk) ? win::KEYEVENTF_EXTENDEDKEY : 0;
    if (state == 2)
        flags |= win::KEYEVENTF_KEYUP;
    win::keybd_event(static_cast<std::uint8_t>(vk), scan, flags);
}

void PlayButton(int code, int state) {
    struct Button {
        win::UINT vk;
        win::DWORD down, up;
    };
    const Button button =
        code == kInputLeftButton ? Button{win::VK_LBUTTON, win::MOUSEEVENTF_LEFTDOWN, win::MOUSEEVENTF_LEFTUP}
        : code == kInputRightButton
            ? Button{win::VK_RBUTTON, win::MOUSEEVENTF_RIGHTDOWN, win::MOUSEEVENTF_RIGHTUP}
            : Button{win::VK_MBUTTON, win::MOUSEEVENTF_MIDDLEDOWN, win::MOUSEEVENTF_MIDDLEUP};
    const bool down = (win::GetAsyncKeyState(static_cast<int>(button.vk)) & 0x8000) != 0;
    if (state == 1 && !down)
        win::mouse_event(button.down, 0, 0, 0);
    else if (state == 2 && down)
        win::mouse_event(button.up, 0, 0, 0);
}

void PlayMove(int state, int x, int y, int yStep, int yStepEn) {
    const std::optional<MoveAmounts> move = MoveOfStep(state, x, y, yStep, yStepEn);
    if (!move)
        return;
    win::mouse_event(win::MOUSEEVENTF_MOVE, static_cast<win::DWORD>(move->dx), 0, 0);
    win::mouse_event(win::MOUSEEVENTF_MOVE, 0, static_cast<win::DWORD>(move->dy), 0);
}

} // namespace

int StepInputCode(std::uint8_t stepCode) {
    switch (stepCode) {
    case 241:
        return kInputLeftButton;
    case 242:
        return kInputMiddleButton;
    case 243:
        return kInputRightButton;
    case kInputMove:
        return kInputMove;
    default:
        break;
    }
    const std::uint32_t scan = HidUsageToScanCode(stepCode);
    if (scan == kNoScanCode)
        return 0;
    return static_cast<int>(win::keyboardLayout().VirtualKeyFromScanCode(scan));
}

std::optional<MoveAmounts> MoveOfStep(int state, int x, int y, int yStep, int yStepEn) {
    const long across = x;
    const long down = yStepEn ? static_cast<long>(y) + yStep : y;
    switch (state) {
    case 3:
        return MoveAmounts{Clamp16(-across), Clamp16(down)};
    case 4:
        return MoveAmounts{Clamp16(-across), Clamp16(-down)};
    case 5:
        return MoveAmounts{Clamp16(across), Clamp16(down)};
    case 6:
        return MoveAmounts{Clamp16(across), Clamp16(-down)};
    default:
        return std::nullopt;
    }
}

void PlayMacroStep(int code, int state, int x, int y, int yStep, int yStepEn) {
    if (code == kInputMove)
        PlayMove(state, x, y, yStep, yStepEn);
    else if (code >= kFirstButtonCode)
        PlayButton(code, state);
    else
        PlayKey(code, state);
}
