// The live phase of the shared lighting: the short frames that start the
// effect on each device, with the pauses the devices need between them.
#include "multidevice/PublicLedApply.h"

#include "platform/win/Time.h"

namespace {

// The effect-length byte of the mouse frames: direction in bits 4-5, the
// length minus one in bits 0-3.
std::uint8_t LengthByte(int direction, int length) {
    return static_cast<std::uint8_t>(((direction & 3) << 4) + ((length - 1) & 15));
}

} // namespace

// A refused frame is not repeated: the next frame and the next device
// follow. The result says whether every frame was accepted.
bool PublicLedApply::SendMouseFrames(hid::Handle handle, int sharedMode) {
    bool accepted = true;
    const auto send = [&](auto... bytes) { accepted = m_FindDev.SendCommand(handle, bytes...) && accepted; };
    const auto restart = [&] {
        send(0x18, 0x50);
        win::Sleep(5);
        send(0x18, 0x40);
        win::Sleep(5);
        send(0x18, 0x00);
    };
    if (sharedMode == 7 || sharedMode == 9) {
        restart();
        return accepted;
    }
    const int n = m_EffectLength;
    const int s = m_MouseSpeed;
    const auto speedByte = static_cast<std::uint8_t>((s - (sharedMode == 3 ? 0x50 : 0x60)) & 0xFF);
    send(0x13, 0xFF, speedByte, LengthByte(m_Direction, n), 0x07, 0x3F, 0xFF);
    restart();
    win::Sleep(10);
    send(0x1C, 0x00, 0x30);
    win::Sleep(2);

    const int finalLength = sharedMode == 4 ? (n < 15 ? n + 2 : 16) : n;
    const int c = m_MouseModeCode;
    send(static_cast<std::uint8_t>(0x13), static_cast<std::uint8_t>((m_EnableMask + 0x80) & 0xFF),
         static_cast<std::uint8_t>((((c & 7) + 8) * 16 + s) & 0xFF), LengthByte(m_Direction, finalLength),
         static_cast<std::uint8_t>(m_InvBrightness & 7), static_cast<std::uint8_t>(((c & 8) << 4) + 0x3F),
         static_cast<std::uint8_t>(0xFF));
    return accepted;
}

bool PublicLedApply::SendDockFrames(hid::Handle handle) {
    bool accepted = m_FindDev.SendCommand(handle, 0x18, 0x10);
    win::Sleep(5);
    accepted = m_FindDev.SendCommand(handle, 0x18, 0x00) && accepted;
    win::Sleep(20);
    accepted =
        m_FindDev.SendCommand(handle, 0x21, 0x50, static_cast<std::uint8_t>((m_EffectLength - 1) & 0xFF),
                              0xFF, 0xFF, 0xFF, 0xFF) &&
        accepted;
    return accepted;
}
