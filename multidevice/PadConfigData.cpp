/*
 * Reads, checks, clamps and writes the pad's lighting record, which sits under
 * "Padconfig"/"Padled" in a JSON document. ReadPadConfig reads through ReadPadled and always
 * clamps afterwards. IsValidPadConfigDocument checks the document's shape and then runs the same
 * ReadPadled on a scratch record, so it fails exactly where a real read would throw.
 * WritePadConfig builds a new document, and the Load, Save and Reload methods pass the read and
 * write methods to the settingsfile helpers.
 */
#include "multidevice/PadConfigData.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/SettingsFile.h"
#include "device/LightingMembers.h"
#include "multidevice/SettingsJson.h"
#include "platform/win/Profile.h"

using settingsjson::Element;
using settingsjson::Member;
using settingsjson::ToBool;
using settingsjson::ToInt;
using settingsjson::ToUInt32;

void PadConfigData::SetDefaults() {
    ledcolorgroup.fill(PadColourGroup{});
    response.assign(kPadResponseEntries, PadResponseEntry{});
    curselmode = 0;
    brightnessvalue = 3;
    directionsel = 1;
    frequencyvalue = 2;
    issysmetry = false;
}

void PadConfigData::ReadPadConfig(const nlohmann::json& document) {
    try {
        // If a JSON error is thrown partway through, the fields read before it keep their new
        // values, later fields keep their old ones, and the message goes to standard output.
        ReadPadled(Member(Member(document, "Padconfig"), "Padled"));
    } catch (const nlohmann::json::exception& e) {
        std::cout << e.what() << std::endl;
    }
    // Clamping runs even after a failed read.
    ClampToRanges();
}

void PadConfigData::ReadPadled(const nlohmann::json& led) {
    // Groups the file lacks (or that come after a faulty one) keep the
    // factory colour, so the record always holds seven.
    ledcolorgroup.fill(PadColourGroup{});
    // Unlike the colour groups, response entries are not padded: a file with three entries yields
    // three.
    response.clear();
    const nlohmann::json& groups = Member(led, "ledcolorgroup");
    // A missing or non-list member counts as zero groups, and groups beyond kPadColourSlots are
    // ignored.
    const std::size_t groupCount =
        groups.is_array() ? std::min<std::size_t>(groups.size(), kPadColourSlots) : 0;
    for (std::size_t i = 0; i < groupCount; ++i) {
        const nlohmann::json& group = Element(groups, i);
        ledcolorgroup[i].enable = ToInt(Member(group, "enable"));
        ledcolorgroup[i].ledcolor = ToUInt32(Member(group, "ledcolor"));
    }
    const nlohmann::json& entries = Member(led, "response");
    const std::size_t entryCount =
        entries.is_array() ? std::min<std::size_t>(entries.size(), kPadResponseEntries) : 0;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const nlohmann::json& entry = Element(entries, i);
        PadResponseEntry read;
        read.enable = ToInt(Member(entry, "enable"));
        read.mode = ToInt(Member(entry, "mode"));
        response.push_back(read);
    }
    brightnessvalue = ToInt(Member(led, "brightnessvalue"));
    curselmode = ToInt(Member(led, "curselmode"));
    directionsel = ToInt(Member(led, "directionsel"));
    frequencyvalue = ToInt(Member(led, "frequencyvalue"));
    issysmetry = ToBool(Member(led, "issysmetry"));
    singlecycle = ToInt(Member(led, "singlecycle"));
    colsel = ToInt(Member(led, "colsel"));
}

bool PadConfigData::IsValidPadConfigDocument(const nlohmann::json& document, std::string* error) {
    const auto fail = [error](const std::string& why) {
        // The message is stored only when the caller passed a place for it; the result is always
        // false.
        if (error)
            *error = why;
        return false;
    };
    const nlohmann::json& config = Member(document, "Padconfig");
    if (!config.is_object())
        return fail("no \"Padconfig\" object");
    const nlohmann::json& led = Member(config, "Padled");
    if (!led.is_object())
        return fail("no \"Padled\" object");
    // A missing list (null) is allowed, but a member of any other non-list type is rejected.
    for (const char* list : {"ledcolorgroup", "response"})
        if (const nlohmann::json& value = Member(led, list); !value.is_null() && !value.is_array())
            return fail(std::string("\"") + list + "\" is no list");
    try {
        // Every member the page reads, read the way the page reads it (a
        // missing list reads as empty, a missing number is an error).
        PadConfigData scratch;
        scratch.ReadPadled(led);
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
    return true;
}

void PadConfigData::ClampToRanges() {
    // Each value is pulled into its range; for example, colsel 9 with seven slots becomes 6, and a
    // negative brightness becomes 0.
    singlecycle = std::clamp(singlecycle, 0, 1);
    colsel = std::clamp(colsel, 0, kPadColourSlots - 1);
    curselmode = std::clamp(curselmode, 0, kPadModeCount - 1);
    brightnessvalue = std::clamp(brightnessvalue, 0, kPadLevelMax);
    frequencyvalue = std::clamp(frequencyvalue, 0, kPadLevelMax);
    directionsel = std::clamp(directionsel, 0, kPadDirectionCount - 1);
}

void PadConfigData::WritePadConfig(nlohmann::json& document) const {
    nlohmann::json led = nlohmann::json::object();
    PutLightingMembers(led, {.curselmode = curselmode,
                             .brightnessvalue = brightnessvalue,
                             .frequencyvalue = frequencyvalue,
                             .issysmetry = issysmetry,
                             .directionsel = directionsel});
    led["singlecycle"] = singlecycle;
    led["colsel"] = colsel;
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& group : ledcolorgroup)
        groups.push_back({{"enable", group.enable}, {"ledcolor", group.ledcolor}});
    led["ledcolorgroup"] = std::move(groups);
    nlohmann::json entries = nlohmann::json::array();
    // At most kPadResponseEntries entries are written, even if the vector holds more.
    for (std::size_t i = 0; i < response.size() && i < kPadResponseEntries; ++i)
        entries.push_back({{"enable", response[i].enable}, {"mode", response[i].mode}});
    led["response"] = std::move(entries);

    nlohmann::json finished = nlohmann::json::object();
    finished["Padconfig"]["Padled"] = std::move(led);
    // The passed document is replaced entirely, so any other top-level members it held are
    // dropped.
    document = std::move(finished);
}

void PadConfigData::LoadPadConfig(const std::filesystem::path& file) {
    settingsfile::LoadOrCreate(
        file, settingsfile::OpsOf(*this, &PadConfigData::ReadPadConfig, &PadConfigData::WritePadConfig));
}

bool PadConfigData::SavePadConfig(const std::filesystem::path& file, std::string* error) const {
    return settingsfile::SaveRecord(*this, &PadConfigData::WritePadConfig, file, error);
}

void PadConfigData::ReloadPadConfig(const std::filesystem::path& dockFolder) {
    const auto file = dockFolder / "Config" / "Padconfig.json";
    // A file that cannot be read is kept aside (the next save cannot go
    // over it) and the pad's shipped settings stand in for it.
    (void)settingsfile::ReadOwnSettingsInto(
        file, *this, [](PadConfigData& record, const nlohmann::json& document) { record.ReadPadConfig(document); });
}

int PadConfigData::ReadBrightMax(const std::filesystem::path& dockFolder) {
    const int value = win::GetPrivateProfileInt(L"Set", L"BrightMax", kPadBrightMaxDefault,
                                                dockFolder / "Config" / "Setup.ini");
    // The ini value defaults to kPadBrightMaxDefault and is held within 1..kPadBrightMaxDefault: 0
    // becomes 1, and anything higher than the default becomes the default.
    return std::clamp(value, 1, kPadBrightMaxDefault);
}
