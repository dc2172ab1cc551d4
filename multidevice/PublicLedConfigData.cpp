/*
 * Moves the shared-lighting record between its JSON form and its fields. A read takes the numbers,
 * then the seven colour slots, each as [enable, colour], and clamps everything afterwards even
 * when the read stopped early. A write builds "PublicLedconfig" > "PublicLed" from scratch.
 * Loading and saving go through the shared settings-file helpers, which are given this record's
 * read and write methods.
 */
#include "multidevice/PublicLedConfigData.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/SettingsFile.h"
#include "device/LightingMembers.h"
#include "multidevice/SettingsJson.h"

using settingsjson::Element;
using settingsjson::Member;
using settingsjson::ToBool;
using settingsjson::ToInt;
using settingsjson::ToUInt32;

namespace {

// Slot 3 gives "ctrl_PublicLed_Col3".
std::string ColourKey(int slot) {
    return kPublicLedColourKey + std::to_string(slot);
}

} // namespace

void PublicLedConfigData::SetDefaults() {
    colours.fill(PublicLedColour{});
    curselmode = 0;
    brightnessvalue = 3;
    directionsel = 1;
    frequencyvalue = 2;
    issysmetry = false;
}

void PublicLedConfigData::ReadPublicLedConfig(const nlohmann::json& document) {
    // These two lookups run outside the try block, so whatever they throw reaches the caller.
    const nlohmann::json& led = Member(Member(document, "PublicLedconfig"), "PublicLed");
    try {
        led_num = ToInt(Member(led, "led_num"));
        brightnessvalue = ToInt(Member(led, "brightnessvalue"));
        curselmode = ToInt(Member(led, "curselmode"));
        directionsel = ToInt(Member(led, "directionsel"));
        frequencyvalue = ToInt(Member(led, "frequencyvalue"));
        issysmetry = ToBool(Member(led, "issysmetry"));
        colsel_ = ToInt(Member(led, "colsel_"));
        // A slot the read does not reach keeps the factory colour, so the
        // record always holds seven.
        colours.fill(PublicLedColour{});
        for (int i = 0; i < kPublicLedColourSlots; ++i) {
            const nlohmann::json& slot = Member(led, ColourKey(i));
            // Each slot is an array: element 0 is the enable flag, element 1 the 0xAARRGGBB
            // colour.
            const int enable = ToInt(Element(slot, 0));
            const std::uint32_t colour = ToUInt32(Element(slot, 1));
            colours[i] = {enable, colour};
        }
    } catch (const nlohmann::json::exception& e) {
        std::cout << e.what() << std::endl;
    }
    // Runs after a failed read as well, so partly read values are still held to range.
    KeepInRange();
}

// Example: colsel_ 9 becomes 6, led_num 0 becomes 1, brightness 0 becomes 1, and directionsel 5
// becomes 2.
void PublicLedConfigData::KeepInRange() {
    colsel_ = std::clamp(colsel_, -1, kPublicLedColourSlots - 1);
    curselmode = std::clamp(curselmode, 0, kPublicLedModeCount - 1);
    brightnessvalue = std::clamp(brightnessvalue, 1, kPublicLedLevelMax);
    frequencyvalue = std::clamp(frequencyvalue, 1, kPublicLedLevelMax);
    directionsel = std::clamp(directionsel, 0, kPublicLedDirectionCount - 1);
    led_num = std::clamp(led_num, 1, kPublicLedNumMax);
}

void PublicLedConfigData::WritePublicLedConfig(nlohmann::json& document) const {
    nlohmann::json led = nlohmann::json::object();
    led["led_num"] = led_num;
    led["colsel_"] = colsel_;
    PutLightingMembers(led, {.curselmode = curselmode,
                             .brightnessvalue = brightnessvalue,
                             .frequencyvalue = frequencyvalue,
                             .issysmetry = issysmetry,
                             .directionsel = directionsel});
    for (int i = 0; i < kPublicLedColourSlots; ++i)
        led[ColourKey(i)] = nlohmann::json::array({colours[i].enable, colours[i].colour});

    // The document is replaced only after the whole tree is built, so its old contents are dropped
    // in one step.
    nlohmann::json finished = nlohmann::json::object();
    finished["PublicLedconfig"]["PublicLed"] = std::move(led);
    document = std::move(finished);
}

void PublicLedConfigData::LoadPublicLedConfig(const std::filesystem::path& file) {
    // The helper reads through ReadPublicLedConfig and creates or replaces the file through
    // WritePublicLedConfig.
    settingsfile::LoadOrCreate(file, settingsfile::OpsOf(*this, &PublicLedConfigData::ReadPublicLedConfig,
                                                         &PublicLedConfigData::WritePublicLedConfig));
}

bool PublicLedConfigData::SavePublicLedConfig(const std::filesystem::path& file, std::string* error) const {
    return settingsfile::SaveRecord(*this, &PublicLedConfigData::WritePublicLedConfig, file, error);
}
