// The shared-lighting scheme that the lighting page sets on every connected
// device, as ./res/Home/LightShow/PublicLedconfig.json keeps it
// ("PublicLedconfig" > "PublicLed").
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

inline constexpr int kPublicLedColourSlots = 7;
inline constexpr int kPublicLedModeCount = 8;      // options of "PublicLedMode"
inline constexpr int kPublicLedDirectionCount = 3; // Backward, Positive, Twoway
inline constexpr int kPublicLedLevelMax = 7;       // brightness and speed steps
inline constexpr int kPublicLedNumMax = 255;
inline constexpr int kPublicLedNumDefault = 12; // the factory file's effect length
inline constexpr std::uint32_t kPublicLedDefaultColour = 0xFFFF0000;
inline constexpr const char* kPublicLedColourKey = "ctrl_PublicLed_Col"; // + slot digit

struct PublicLedColour {
    int enable = 1;                                 // 0 = off
    std::uint32_t colour = kPublicLedDefaultColour; // 0xAARRGGBB
    bool operator==(const PublicLedColour&) const = default;
};

class PublicLedConfigData {
public:
    // Factory values: seven enabled red slots, mode 0, brightness 3, speed 2,
    // direction 1, no symmetry; colsel_ and led_num keep their values.
    void SetDefaults();

    // Fills the record: the numbers in file order, then the seven colour
    // slots. A JSON type error ends the read (its text goes to standard
    // output); what was read before it stays, and slots the read did not
    // reach take the factory colour. The values are then held to what the
    // page can set (KeepInRange).
    void ReadPublicLedConfig(const nlohmann::json& document);
    // Replaces the document's contents with "PublicLedconfig" > "PublicLed".
    void WritePublicLedConfig(nlohmann::json& document) const;

    // Load-or-create: as the pad settings (a missing file is created with
    // the defaults; an invalid or unreadable one is kept aside and replaced
    // by the shipped settings or the defaults).
    void LoadPublicLedConfig(const std::filesystem::path& file);
    // Writes the record with an indent of 4, atomically; false on failure,
    // with the cause in *error.
    [[nodiscard]] bool SavePublicLedConfig(const std::filesystem::path& file,
                                           std::string* error = nullptr) const;

    int colsel_ = 0;         // chosen colour slot 0..6, -1 = none
    int curselmode = 0;      // shared mode 0..7
    int brightnessvalue = 0; // steps 1..7
    int frequencyvalue = 0;
    bool issysmetry = false;
    int directionsel = 0;               // 0..2
    int led_num = kPublicLedNumDefault; // effect length sent with the live frames, 1..255
    std::array<PublicLedColour, kPublicLedColourSlots> colours{};

    // Holds every value to what the page can set: indices and the direction
    // to their ranges, brightness and speed to 1..7 (the page raises 0 to
    // 1), the effect length to 1..255. A length or speed of 0 would reach
    // the devices as -1.
    void KeepInRange();
};
