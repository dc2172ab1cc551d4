// The register images of the shared lighting's persistent phase: the
// mouse's lighting blocks and the keyboard-and-pad image.
#include "multidevice/PublicLedApply.h"

namespace {

// Channel levels picked by a colour-order letter; `fallback` when the
// letter names no channel.
const std::array<int, kPublicLedColourSlots>&
Channel(const PublicLedApply& apply, const std::wstring& order, std::size_t position,
        const std::array<int, kPublicLedColourSlots>& fallback) {
    const wchar_t letter = position < order.size() ? order[position] : L'\0';
    switch (letter) {
    case L'R':
        return apply.m_Red;
    case L'G':
        return apply.m_Green;
    case L'B':
        return apply.m_Blue;
    default:
        return fallback;
    }
}

} // namespace

RegisterImage PublicLedApply::BuildMouseImage() const {
    // First set: r, g, b of slots 0..6 in slot order; second set: slots 0..5.
    const auto first = [this](int k) {
        const int slot = k / 3;
        switch (k % 3) {
        case 0:
            return m_Red[slot];
        case 1:
            return m_Green[slot];
        default:
            return m_Blue[slot];
        }
    };
    const auto pair = [&](int k) { return (first(k) & 15) * 16 + (m_Second[k] & 15); };
    const int m = m_MouseValue;
    const int s = m_MouseSpeed;

    RegisterImage image;
    PutRegister(image, 28, (((m & 7) + 8) * 2 + m_MouseFlag) * 8 + (s == 7 ? 7 : (m_SpeedCode & 7)));
    PutRegister(image, 29, 0x80 + (m_EnableMask & 0x7F));
    for (int k = 0; k < 16; ++k)
        PutRegister(image, 32 + k, pair(k));
    PutRegister(image, 48, pair(16));
    PutRegister(image, 49, pair(17));
    PutRegister(image, 50, 0xFF);
    PutRegister(image, 51, (m & 8) * 16 + 0x3F);
    PutRegister(image, 58, (m_Direction & 3) * 16 + ((m_LedCount - 1) & 15));
    PutRegister(image, 62, m_Red[6] * 16 + m_Green[6]);
    PutRegister(image, 63, (m_InvBrightness & 7) * 16 + m_Blue[6]);
    return image;
}

RegisterImage PublicLedApply::BuildDockImage() const {
    const std::wstring& order = m_ColourOrder.str();
    const auto& high = Channel(*this, order, 0, m_Red);   // high nibble of the odd bytes
    const auto& even = Channel(*this, order, 1, m_Green); // low nibble of the even bytes
    const auto& low = Channel(*this, order, 2, m_Blue);   // low nibble of the odd bytes
    const std::array<int, 3> words{m_Word1, m_Word2, m_Word3};

    RegisterImage image;
    for (int i = 0; i < kPublicLedColourSlots; ++i)
        PutRegister(image, 281 + 2 * i, high[i] * 16 + low[i]);
    for (int i = 0; i < 3; ++i)
        PutRegister(image, 282 + 2 * i, 0x50 + even[i]);
    for (int i = 0; i < 3; ++i)
        PutRegister(image, 288 + 2 * i, ((words[i] >> 8) & 15) * 16 + even[3 + i]);
    PutRegister(image, 294, even[6]);
    PutRegister(image, 295, 0x80);
    PutRegister(image, 304, m_DirectionCode * 64 + (m_InvBrightness & 7) * 8 + (m_SpeedCode & 7));
    PutRegister(image, 305, ((m_ColourChoice << 4) & 0x70) + (m_KbModeCode & 15));
    PutRegister(image, 306, (m_EnableMask & 0x7F) + 0x80);
    return image;
}
