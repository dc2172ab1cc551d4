/*
 * Holds the pad's lighting in register form. SetSettings converts the page's record into inverted
 * colour levels, enable flags and a mask, mode, speed, brightness, direction and colour choice.
 * BuildImage then lays these fields into a RegisterImage through the padimage layout.
 */
#include "multidevice/PadApply.h"

#include "device/LightingLevels.h"
#include "multidevice/PadImageLayout.h"

namespace {

constexpr int kFullWord = 4095;

} // namespace

PadApply::PadApply(const EditionProfile& edition) : m_FindDev(edition) {}

void PadApply::SetSettings(PadConfigData settings) {
    m_Mode = settings.curselmode;
    // Mode 2 or singlecycle 0 selects a fixed slot as colsel + 1, so colsel 3 gives 4. Singlecycle
    // 1 gives 0, which cycles through the colours. Any other singlecycle keeps the previous
    // choice.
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
    // Every call sets the three words back to 4095.
    m_Word1 = m_Word2 = m_Word3 = kFullWord;
    m_EnableMask = 0;
    // Bit i of the mask is slot i's flag. Flags are only 0 or 1, so adding equals OR-ing: slots 0
    // and 2 enabled give 1 + 4 = 5.
    for (int i = 0; i < kPadColourSlots; ++i)
        m_EnableMask += m_Enable[i] << i;
}

RegisterImage PadApply::BuildImage() const {
    namespace pi = padimage;
    FieldWriter w(pi::Layout(), 0);
    for (int i = 0; i < kPadColourSlots; ++i) {
        w.Set(pi::kRed, m_Red[i], i);
        w.Set(pi::kBlue, m_Blue[i], i);
        w.Set(pi::kGreen, m_Green[i], i);
    }
    for (int i = 0; i < pi::kSlotCode.count; ++i)
        w.Set(pi::kSlotCode, 5, i);
    // Only the high part of each word goes here, so 4095 becomes 15. The low parts of words 2 and
    // 3 are written further down.
    w.Set(pi::kWordHigh, m_Word1 >> 8, 0);
    w.Set(pi::kWordHigh, m_Word2 >> 8, 1);
    w.Set(pi::kWordHigh, m_Word3 >> 8, 2);
    w.Set(pi::kFixed295, 1);
    w.Set(pi::kEighthEnable, m_Enable[7]);
    for (int i = 0; i < pi::kReserved296.count; ++i) {
        w.Set(pi::kReserved296, 0, i);
        w.Set(pi::kReserved300, 0, i);
    }
    w.Set(pi::kWord2Low, m_Word2);
    w.Set(pi::kWord3Low, m_Word3);
    w.Set(pi::kSpeed, m_Speed);
    // Dimming is stored inverted, so brightness 3 is written as 4.
    w.Set(pi::kDimming, 7 - m_Brightness);
    w.Set(pi::kDirection, m_Direction);
    w.Set(pi::kMode, m_Mode);
    w.Set(pi::kColourChoice, m_ColourChoice);
    w.Set(pi::kSymmetry, m_Symmetry);
    w.Set(pi::kEnableMask, m_EnableMask);
    RegisterImage image;
    w.PutInto(image);
    return image;
}
