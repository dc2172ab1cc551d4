#include "multidevice/PadApply.h"

#include "device/LightingLevels.h"

namespace {

constexpr int kFullWord = 4095;

} // namespace

PadApply::PadApply() = default;

void PadApply::SetSettings(PadConfigData settings) {
    m_Mode = settings.curselmode;
    if (m_Mode == 2 || settings.singlecycle == 0)
        m_ColourChoice = settings.colsel + 1;
    else if (settings.singlecycle == 1)
        m_ColourChoice = 0;
    for (int i = 0; i < kPadColourSlots; ++i) {
        const PadColourGroup& group = settings.ledcolorgroup[i];
        m_Enable[i] = group.enable != 0 ? 1 : 0;
        m_Red[i] = InvertedLevel(group.ledcolor, kRedShift);
        m_Green[i] = InvertedLevel(group.ledcolor, kGreenShift);
        m_Blue[i] = InvertedLevel(group.ledcolor, kBlueShift);
    }
    m_Speed = settings.frequencyvalue;
    m_Brightness = settings.brightnessvalue;
    m_Symmetry = settings.issysmetry ? 1 : 0;
    m_Direction = settings.directionsel;
    m_Word1 = m_Word2 = m_Word3 = kFullWord;
    m_EnableMask = 0;
    for (int i = 0; i < kPadColourSlots; ++i)
        m_EnableMask += m_Enable[i] << i;
}

RegisterImage PadApply::BuildImage() const {
    RegisterImage image;
    const auto slot = [this](int n) { return m_Red[n] * 16 + m_Blue[n]; };
    const auto highNibble = [](int word) { return (word >> 4) & 0xF0; };
    PutRegister(image, 281, slot(0));
    PutRegister(image, 282, 0x50 + m_Green[0]);
    PutRegister(image, 283, slot(1));
    PutRegister(image, 284, 0x50 + m_Green[1]);
    PutRegister(image, 285, slot(2));
    PutRegister(image, 286, 0x50 + m_Green[2]);
    PutRegister(image, 287, slot(3));
    PutRegister(image, 288, highNibble(m_Word1) + m_Green[3]);
    PutRegister(image, 289, slot(4));
    PutRegister(image, 290, highNibble(m_Word2) + m_Green[4]);
    PutRegister(image, 291, slot(5));
    PutRegister(image, 292, highNibble(m_Word3) + m_Green[5]);
    PutRegister(image, 293, slot(6));
    PutRegister(image, 294, m_Green[6]);
    // Bits 0-1 set, bits 2-5 clear, bit 7 the eighth enable flag.
    PutRegister(image, 295, 0x01 + ((m_Enable[7] & 1) << 7));
    PutRegister(image, 296, 0x00);
    PutRegister(image, 297, 0x00);
    PutRegister(image, 298, 0x00);
    PutRegister(image, 299, m_Word2 & 0xFF);
    PutRegister(image, 300, 0x00);
    PutRegister(image, 301, 0x00);
    PutRegister(image, 302, 0x00);
    PutRegister(image, 303, m_Word3 & 0xFF);
    PutRegister(image, 304, ((m_Direction << 6) & 0xC0) + ((7 - m_Brightness) & 7) * 8 + (m_Speed & 7));
    PutRegister(image, 305, m_Symmetry * 128 + ((m_ColourChoice << 4) & 0x70) + (m_Mode & 0x0F));
    PutRegister(image, 306, m_EnableMask & 0x7F);
    return image;
}
