// Windows virtual-key codes to the HID keyboard usage of the physical key
// position, one conversion per keyboard-layout family. Each conversion uses
// only the low 8 bits of its argument and returns codes it does not list
// unchanged. Key names do not live here (see GetKeyDisplayName).
#pragma once

#include <cstdint>

class MacVkAndText {
public:
    virtual ~MacVkAndText() = default;

    std::uint8_t VkToHid_en(std::uint32_t vk) const; // base table
    std::uint8_t VkToHid_fr(std::uint32_t vk) const;
    std::uint8_t VkToHid_bili(std::uint32_t vk) const; // Belgian
    std::uint8_t VkToHid_de(std::uint32_t vk) const;
    std::uint8_t VkToHid_sp(std::uint32_t vk) const; // Spanish, Italian
    std::uint8_t VkToHid_ru(std::uint32_t vk) const;
    std::uint8_t VkToHid_po(std::uint32_t vk) const; // Portuguese
    std::uint8_t VkToHid_cz(std::uint32_t vk) const;
    std::uint8_t VkToHid_se(std::uint32_t vk) const;
    std::uint8_t VkToHid_pobr(std::uint32_t vk) const; // Brazilian Portuguese
    std::uint8_t VkToHid_nlbe(std::uint32_t vk) const; // Belgian Dutch
    std::uint8_t VkToHid_da(std::uint32_t vk) const;
    std::uint8_t VkToHid_sl(std::uint32_t vk) const;
    std::uint8_t VkToHid_hun(std::uint32_t vk) const; // EditionProfile::hungarianKeyTable
};
