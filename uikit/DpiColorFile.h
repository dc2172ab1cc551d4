// The custom colour swatches of the colour picker, kept per device in
// Config/DpiColor.json: for each target key (the number in the name of the
// colour button being edited) eight colours as 32-bit ARGB values.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "uikit/PageJsonFile.h"

inline constexpr int kCustomSwatches = 8;
// What a swatch shows when the file holds no colour for it.
inline constexpr std::uint32_t kBlankSwatch = 0xFFFFFFFF;

using SwatchColours = std::array<std::uint32_t, kCustomSwatches>;
using CustomColourMap = std::map<int, SwatchColours>;

// Reads the file into `colours`, which is replaced only when the file was
// read (the result says why not). Members whose name is not a number in
// plain decimal, or whose value has no
// "dpiCustColor" array, are skipped; elements that are no 32-bit unsigned
// number, and the places of a short array, read as kBlankSwatch.
pagejson::ReadResult ReadDpiColorFile(const std::filesystem::path& file, CustomColourMap& colours,
                                      std::string* error = nullptr);

// Writes every key in order with its eight colours, atomically.
[[nodiscard]] bool WriteDpiColorFile(const std::filesystem::path& file, const CustomColourMap& colours,
                                     std::string* error = nullptr);

// The target key of a control name: its decimal digits in order, read as
// one number (0 when there are none; at most nine digits count).
int TargetKeyOf(std::wstring_view name);
