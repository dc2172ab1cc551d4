/*
 * Builds one 256-entry lookup table per keyboard-layout method and answers each conversion with
 * one indexed read. BaseTable starts every slot at its own index, then writes fixed pairs and the
 * runs for digits, letters, keypad digits and F-keys. LayoutTable copies that result and
 * overwrites a layout's own differences. Each method keeps its table in a function-local static,
 * so tables are built lazily and independently, and Lookup masks the code to its low byte before
 * indexing.
 */
#include "macro/MacVkAndText.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

using Table = std::array<std::uint8_t, 256>;
using Entries = std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>;

// Virtual key -> usage of the base (US) table; unlisted codes map to
// themselves.
Table BaseTable() {
    // Value-initialised to zeros, then every slot gets its own index, which is what an unlisted
    // code returns: code 200 yields 200 in the base table.
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    // No pair here falls inside a range written below (48 sits just below '1'..'9', 96 and
    // 106..111 sit around the keypad run), so the order of the pairs and the loops changes no
    // result.
    const Entries base = {
        {8, 42},    {9, 43},   {12, 156}, {13, 40},   {19, 72},   {20, 57},   {27, 41},   {32, 44},
        {33, 75},   {34, 78},  {35, 77},  {36, 74},   {37, 80},   {38, 82},   {39, 79},   {40, 81},
        {41, 119},  {43, 116}, {44, 70},  {45, 73},   {46, 76},   {47, 117},  {48, 39},   {91, 227},
        {92, 231},  {93, 101}, {96, 98},  {106, 85},  {107, 87},  {108, 159}, {109, 86},  {110, 99},
        {111, 84},  {144, 83}, {145, 71}, {160, 225}, {161, 229}, {162, 224}, {163, 228}, {164, 226},
        {165, 230}, {186, 51}, {187, 46}, {188, 54},  {189, 45},  {190, 55},  {191, 56},  {192, 53},
        {219, 47},  {220, 49}, {221, 48}, {222, 52},  {240, 241}, {241, 243},
    };
    for (const auto& [vk, usage] : base)
        t[vk] = usage;
    // Digits and keypad digits share one loop of nine: i = 2 writes t[51] = 32 and t[99] = 91.
    for (int i = 0; i < 9; ++i) {
        t[49 + i] = static_cast<std::uint8_t>(30 + i); // '1'..'9'
        t[97 + i] = static_cast<std::uint8_t>(89 + i); // keypad 1..9
    }
    // Example: 'C' is code 67, so i = 2 and the usage is 6.
    for (int i = 0; i < 26; ++i)
        t[65 + i] = static_cast<std::uint8_t>(4 + i); // 'A'..'Z'
    // Two runs of twelve: code 112 + i gives 58 + i, and 124 + i gives 104 + i, so code 135, the
    // last slot written, gives 115.
    for (int i = 0; i < 12; ++i) {
        t[112 + i] = static_cast<std::uint8_t>(58 + i);  // F1..F12
        t[124 + i] = static_cast<std::uint8_t>(104 + i); // F13..F24
    }
    return t;
}

// Only the listed codes change. A code listed twice keeps its last usage, and a listed code absent
// from the base list, such as 223, replaces its identity value.
Table LayoutTable(Entries differences) {
    Table t = BaseTable();
    for (const auto& [vk, usage] : differences)
        t[vk] = usage;
    return t;
}

// The mask keeps any 32-bit input inside the 256 slots: 0x141 reads slot 65 and returns 4, the
// same as code 65.
std::uint8_t Lookup(const Table& table, std::uint32_t vk) {
    return table[vk & 0xFF];
}

// Shared by VkToHid_se and VkToHid_da, so both give identical results, though each builds its own
// static copy.
const Entries kSwedish = {{186, 48}, {187, 45}, {189, 56}, {191, 49},
                          {192, 51}, {219, 46}, {220, 53}, {221, 47}};

} // namespace

std::uint8_t MacVkAndText::VkToHid_en(std::uint32_t vk) const {
    // Built once on the first call, under the language's thread-safe static initialisation, and
    // read-only afterwards; every method below follows the same pattern.
    static const Table t = BaseTable();
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_fr(std::uint32_t vk) const {
    // The letter overrides change usages the base gives: code 65 returns 20 here instead of 4, and
    // 81 returns 4 instead of 20.
    static const Table t = LayoutTable({{65, 20},
                                        {77, 51},
                                        {81, 4},
                                        {87, 29},
                                        {90, 26},
                                        {186, 48},
                                        {188, 16},
                                        {190, 54},
                                        {191, 55},
                                        {192, 52},
                                        {219, 45},
                                        {220, 50},
                                        {221, 47},
                                        {222, 53},
                                        {223, 56}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_bili(std::uint32_t vk) const {
    // Matches the VkToHid_fr list except that it adds 187 and 189 and omits 220 and 223, which
    // therefore fall back to the base (49 and 223).
    static const Table t = LayoutTable({{65, 20},
                                        {77, 51},
                                        {81, 4},
                                        {87, 29},
                                        {90, 26},
                                        {186, 48},
                                        {187, 56},
                                        {188, 16},
                                        {189, 46},
                                        {190, 54},
                                        {191, 55},
                                        {192, 52},
                                        {219, 45},
                                        {221, 47},
                                        {222, 53}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_de(std::uint32_t vk) const {
    // Codes 89 and 90 swap relative to the base, which gives 28 and 29; here 89 gives 29 and 90
    // gives 28.
    static const Table t = LayoutTable({{89, 29},
                                        {90, 28},
                                        {186, 47},
                                        {187, 48},
                                        {189, 56},
                                        {191, 49},
                                        {192, 51},
                                        {219, 45},
                                        {220, 53},
                                        {221, 46}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_sp(std::uint32_t vk) const {
    static const Table t =
        LayoutTable({{186, 47}, {187, 48}, {189, 56}, {191, 49}, {192, 51}, {219, 45}, {220, 53}, {221, 46}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_ru(std::uint32_t vk) const {
    // Only two codes differ; every other code returns exactly what VkToHid_en returns.
    static const Table t = LayoutTable({{189, 86}, {223, 46}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_po(std::uint32_t vk) const {
    static const Table t = LayoutTable(
        {{186, 48}, {187, 47}, {189, 56}, {191, 49}, {192, 51}, {219, 45}, {220, 53}, {221, 46}, {223, 85}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_cz(std::uint32_t vk) const {
    // Same 89/90 swap as VkToHid_de, with a different set of punctuation overrides.
    static const Table t = LayoutTable({{89, 29}, {90, 28}, {187, 45}, {189, 56}, {191, 46}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_se(std::uint32_t vk) const {
    static const Table t = LayoutTable(kSwedish);
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_pobr(std::uint32_t vk) const {
    // Only code 223 differs from the base.
    static const Table t = LayoutTable({{223, 85}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_nlbe(std::uint32_t vk) const {
    // Matches the VkToHid_bili list but without 77, so code 77 keeps the base usage 16 instead of
    // 51.
    static const Table t = LayoutTable({{65, 20},
                                        {81, 4},
                                        {87, 29},
                                        {90, 26},
                                        {186, 48},
                                        {187, 56},
                                        {188, 16},
                                        {189, 46},
                                        {190, 54},
                                        {191, 55},
                                        {192, 52},
                                        {219, 45},
                                        {221, 47},
                                        {222, 53}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_da(std::uint32_t vk) const {
    static const Table t = LayoutTable(kSwedish);
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_sl(std::uint32_t vk) const {
    static const Table t = LayoutTable({{189, 56}, {191, 45}, {223, 46}});
    return Lookup(t, vk);
}

std::uint8_t MacVkAndText::VkToHid_hun(std::uint32_t vk) const {
    // Also overrides 48, which the base maps to 39, and gives 192 the usage 39; 226 is identity in
    // the base.
    static const Table t = LayoutTable({{48, 53}, {189, 56}, {191, 45}, {192, 39}, {226, 100}});
    return Lookup(t, vk);
}
