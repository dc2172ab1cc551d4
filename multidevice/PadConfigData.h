// The lighting settings of one mouse pad as the pad page edits them and as
// <dock folder>/Config/Padconfig.json keeps them ("Padconfig" > "Padled"),
// with the pad's brightness ceiling from <dock folder>/Config/Setup.ini.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

inline constexpr int kPadColourSlots = 7;
inline constexpr int kPadResponseEntries = 8;
inline constexpr int kPadModeCount = 12;     // "Mute" .. "Partition"
inline constexpr int kPadDirectionCount = 4; // Backward, Positive, Twoway, Cover
inline constexpr int kPadLevelMax = 7;       // brightness and speed steps
inline constexpr int kPadBrightMaxDefault = 7;
inline constexpr std::uint32_t kPadDefaultColour = 0xFFFF0000;

// Item texts of the page's mode list, by mode number.
inline constexpr std::array<const wchar_t*, kPadModeCount> kPadModeNames{
    L"Mute",      L"Breathing", L"Constant", L"Response", L"Neon", L"Ambilight",
    L"CometTail", L"Single",    L"Flow",     L"Flashing", L"Wave", L"Partition"};

struct PadColourGroup {
    int enable = 1;                             // 0 = off, anything else = on
    std::uint32_t ledcolor = kPadDefaultColour; // 0xAARRGGBB
    bool operator==(const PadColourGroup&) const = default;
};

struct PadResponseEntry {
    int enable = 1;
    int mode = 1;
    bool operator==(const PadResponseEntry&) const = default;
};

class PadConfigData {
public:
    // Factory values: every colour group enabled and red, eight response
    // entries {1, 1}, mode 0, brightness 3, speed 2, direction 1, no symmetry.
    // singlecycle and colsel keep their values.
    void SetDefaults();

    // Fills the record from "Padconfig" > "Padled": at most seven colour
    // groups (missing ones take the factory group), at most eight response
    // entries, then the numbers. A JSON type error ends the read (its text
    // goes to standard output); what was read before it stays. Indices and
    // steps are then held to their ranges.
    void ReadPadConfig(const nlohmann::json& document);
    // Whether a document holds a pad's settings that read without error:
    // "Padconfig" > "Padled" with its lists and every member of the right
    // type (what an imported or factory file must hold before it replaces
    // the settings file). The reason goes to *error.
    static bool IsValidPadConfigDocument(const nlohmann::json& document, std::string* error = nullptr);
    // Replaces the document's contents with "Padconfig" > "Padled".
    void WritePadConfig(nlohmann::json& document) const;

    // Load-or-create: reads the file; a missing file is created with the
    // defaults; an invalid or unreadable one is kept aside (the user is
    // told) and replaced by the pad's shipped settings (or the defaults).
    void LoadPadConfig(const std::filesystem::path& file);
    // Writes the record with an indent of 4, atomically; false on failure
    // (the old file then stays), with the cause in *error.
    [[nodiscard]] bool SavePadConfig(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Reads <dock folder>/Config/Padconfig.json when it can be read and
    // parsed; a missing file changes nothing, one that cannot be read is
    // kept aside and the pad's shipped settings are read instead; no file
    // is created.
    void ReloadPadConfig(const std::filesystem::path& dockFolder);

    // [Set] BrightMax of <dock folder>/Config/Setup.ini: 7 when the file,
    // the key or the value is missing; held to 1..7.
    static int ReadBrightMax(const std::filesystem::path& dockFolder);

    int singlecycle = 0; // 0 one chosen colour, 1 cycle through the enabled ones
    int colsel = 0;      // chosen colour slot 0..6
    int curselmode = 0;  // lighting mode 0..11
    int brightnessvalue = 0;
    int frequencyvalue = 0;
    bool issysmetry = false;
    int directionsel = 0; // 0..3
    std::array<PadColourGroup, kPadColourSlots> ledcolorgroup{};
    std::vector<PadResponseEntry> response;

private:
    // Reads "Padled"; a member of the wrong type throws the library's error.
    void ReadPadled(const nlohmann::json& led);
    void ClampToRanges();
};
