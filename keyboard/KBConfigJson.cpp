// Config/KBconfig.json of a keyboard: the four profiles' key codes and
// macro bindings, their Fn/knob/lock values, the current profile and the
// lighting settings.
#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/SettingsFile.h"
#include "device/LightingMembers.h"
#include "keyboard/KBConfigData.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

using DuiLib::CDuiString;
using nlohmann::json;

namespace {

// Member names in the document are UTF-8, while the record's maps are keyed by wide text.
CDuiString WideName(const std::string& utf8) {
    return CDuiString(win::Utf8ToWide(utf8));
}

std::string Utf8Name(const CDuiString& name) {
    return win::WideToUtf8(name.str());
}

// For example, slot 3 gives "ctrl_KBLed_Col3"; both ApplyMainLed and ToJson use this name.
std::string ColourMember(int slot) {
    return "ctrl_KBLed_Col" + std::to_string(slot);
}

// Reads a file into the record with `apply`. KBconfig.json, which the page
// writes back whole, is read the one way of such files
// (settingsfile::ReadOwnSettings): one that cannot be read whole is kept
// aside whole and the record, as it stood, takes the keyboard's shipped
// settings instead. The factory file ("Reset" + name) is only read; an
// error of it goes to the standard output. True when the file itself was
// read whole.
bool ReadWith(KBConfigData& record, const std::filesystem::path& file,
              const std::function<void(KBConfigData&, const json&)>& apply) {
    // With a factory counterpart, only the outcome "the file itself was read" counts as true; an
    // outcome where the shipped settings stand in returns false.
    if (!settingsfile::FactoryFileFor(file).empty())
        return settingsfile::ReadOwnSettingsInto(file, record, apply) == settingsfile::OwnFileRead::File;
    // A parse error is printed even when a document came back; only a missing document ends the
    // read here.
    std::string parseError;
    const std::optional<json> document = settingsfile::ReadJsonFile(file, &parseError);
    if (!parseError.empty())
        std::cout << parseError << std::endl;
    if (!document)
        return false;
    // A json::exception thrown partway through apply leaves the fields assigned before it; the
    // record is not rolled back.
    try {
        apply(record, *document);
        return true;
    } catch (const json::exception& e) {
        std::cout << e.what() << std::endl;
        return false;
    }
}

} // namespace

// "KBconfig" and "KBKey" must exist, or at() throws json::out_of_range; "KBKeyMacro" is optional.
// Names absent from a profile's map are ignored, and non-array values are skipped.
void KBConfigData::ApplyKeys(const json& document) {
    const auto& config = document.at("KBconfig");
    for (const auto& [name, codes] : config.at("KBKey").items()) {
        if (!codes.is_array())
            continue;
        const auto key = WideName(name);
        // Only the first min(array size, profile count) profiles are set: with two codes and four
        // profiles, profiles 0 and 1 change and 2 and 3 keep their codes.
        const std::size_t profiles = std::min(codes.size(), m_ProfileKeys.size());
        for (std::size_t i = 0; i < profiles; ++i) {
            auto found = m_ProfileKeys[i].find(key);
            if (found != m_ProfileKeys[i].end())
                found->second.code = win::JsonNumberAs<int>(codes.at(i));
        }
    }
    if (!config.contains("KBKeyMacro"))
        return;
    for (const auto& [name, macros] : config.at("KBKeyMacro").items()) {
        if (!macros.is_array())
            continue;
        const auto key = WideName(name);
        const std::size_t profiles = std::min(macros.size(), m_ProfileKeys.size());
        for (std::size_t i = 0; i < profiles; ++i) {
            auto found = m_ProfileKeys[i].find(key);
            if (found == m_ProfileKeys[i].end())
                continue;
            // Each macro element must be an object with string members "grpGuid" and "macGuid"; a
            // missing member or a non-string throws, and earlier keys keep what was already
            // applied.
            found->second.grpGuid = WideName(macros.at(i).at("grpGuid").get<std::string>());
            found->second.macGuid = WideName(macros.at(i).at("macGuid").get<std::string>());
        }
    }
}

void KBConfigData::ApplyMainLed(const json& document) {
    const auto& config = document.at("KBconfig");
    const auto& main = config.at("KBmain");
    ver = win::JsonNumberAs<int>(main.at("ver"));
    // For example, 7 becomes 3 and -1 becomes 0, so CurrentProfile's range already holds after a
    // read.
    curporfile = std::clamp(win::JsonNumberAs<int>(main.at("curporfile")), 0, kKBProfileCount - 1);
    // The list is cleared first, so a missing "ctrl_KBLed_ColN" throws and leaves only slots
    // 0..N-1 in m_Colours.
    m_Colours.clear();
    const auto& led = config.at("KBled");
    for (int slot = 0; slot < kKBColourSlots; ++slot) {
        const auto& pair = led.at(ColourMember(slot));
        KBLedColour colour;
        colour.enabled = win::JsonNumberAs<int>(pair.at(0));
        colour.colour = win::JsonNumberAs<std::uint32_t>(pair.at(1));
        m_Colours.push_back(colour);
    }
    siglecycle_ = win::JsonNumberAs<int>(led.at("siglecycle_"));
    colsel_ = win::JsonNumberAs<int>(led.at("colsel_"));
    brightnessvalue = win::JsonNumberAs<int>(led.at("brightnessvalue"));
    curselmode = win::JsonNumberAs<int>(led.at("curselmode"));
    directionsel = win::JsonNumberAs<int>(led.at("directionsel"));
    frequencyvalue = win::JsonNumberAs<int>(led.at("frequencyvalue"));
    // Must be a JSON boolean; get<bool> throws on a number such as 1.
    issysmetry = led.at("issysmetry").get<bool>();
}

// Unlike FromJson, this does not rebuild the default key table; the profiles copy whatever
// m_DefaultKeys holds now.
bool KBConfigData::ReadKeyJson(const CDuiString& devDir) {
    // The profiles always start from the default key table, so a keyboard
    // without a settings file never keeps another keyboard's keys.
    ResetProfileKeyMaps();
    return ReadWith(*this, KBDeviceFile(devDir, L"/Config/KBconfig.json"),
                    [](KBConfigData& record, const json& document) { record.ApplyKeys(document); });
}

// The other-key maps are not reset first, so names missing from the file keep their earlier
// values.
bool KBConfigData::ReadOtherKeyJson(const CDuiString& devDir) {
    return ReadWith(*this, KBDeviceFile(devDir, L"/Config/KBconfig.json"), [](KBConfigData& record,
                                                                              const json& document) {
        for (const auto& [name, values] : document.at("KBconfig").at("KBOtherKey").items()) {
            if (!values.is_array())
                continue;
            const auto key = WideName(name);
            const std::size_t profiles = std::min(values.size(), record.m_OtherKeys.size());
            for (std::size_t i = 0; i < profiles; ++i) {
                auto found = record.m_OtherKeys[i].find(key);
                if (found != record.m_OtherKeys[i].end())
                    found->second.value = win::JsonNumberAs<int>(values.at(i));
            }
        }
    });
}

// The path is taken whole, not relative to a device folder.
bool KBConfigData::ReadMainLedJson(const CDuiString& path) {
    return ReadWith(*this, std::filesystem::path(win::WideToUtf8(path.str())),
                    [](KBConfigData& record, const json& document) { record.ApplyMainLed(document); });
}

// The default key table is rebuilt and copied into the profiles first, so keys missing from the
// document keep their default codes. Keys are applied before "KBmain" and "KBled", so an error in
// those leaves the keys already applied.
bool KBConfigData::FromJson(const json& document) {
    InitKeyTable();
    ResetProfileKeyMaps();
    try {
        ApplyKeys(document);
        ApplyMainLed(document);
        return true;
    } catch (const json::exception& e) {
        // Errors go to the debugger output here, not to the standard output as in ReadWith.
        win::OutputDebugStringA(std::string(e.what()) + "\n");
        return false;
    }
}

bool KBConfigData::LoadKBConfigJson(const CDuiString& devDir) {
    // The file is written back whole: one that cannot be read whole is kept
    // aside first, and the keyboard's shipped settings stand in for it.
    const std::filesystem::path file = KBDeviceFile(devDir, L"/Config/KBconfig.json");
    // Resetting before the read gives the default key table in the profiles even when the file is
    // missing and FromJson never runs.
    InitKeyTable();
    ResetProfileKeyMaps();
    // The lambda returns nothing, so FromJson's false is turned into an exception; only that way
    // does the failure reach ReadOwnSettingsInto.
    const auto read = settingsfile::ReadOwnSettingsInto(file, *this, [](KBConfigData& record, const json& document) {
        if (!record.FromJson(document))
            throw std::runtime_error("the keyboard's settings are incomplete or have wrong types");
    });
    return read == settingsfile::OwnFileRead::File;
}

// Key and other-key names come from profile 0 only; a name held only by another profile is not
// written. Each array always has four elements: with two profile maps, KBKey arrays end in 11111,
// 11111, macro pairs in empty strings and KBOtherKey arrays in 0, 0.
void KBConfigData::ToJson(json& document) const {
    json keys = json::object();
    json keyMacros = json::object();
    if (!m_ProfileKeys.empty()) {
        for (const auto& [name, first] : m_ProfileKeys.front()) {
            json codes = json::array();
            json macros = json::array();
            for (int p = 0; p < kKBProfileCount; ++p) {
                const KBKeyItem* item = nullptr;
                if (p < static_cast<int>(m_ProfileKeys.size())) {
                    auto found = m_ProfileKeys[p].find(name);
                    if (found != m_ProfileKeys[p].end())
                        item = &found->second;
                }
                codes.push_back(item ? item->code : kKBNoFunction);
                macros.push_back({{"grpGuid", item ? Utf8Name(item->grpGuid) : std::string()},
                                  {"macGuid", item ? Utf8Name(item->macGuid) : std::string()}});
            }
            keys[Utf8Name(name)] = std::move(codes);
            keyMacros[Utf8Name(name)] = std::move(macros);
        }
    }

    json otherKeys = json::object();
    if (!m_OtherKeys.empty()) {
        for (const auto& [name, first] : m_OtherKeys.front()) {
            json values = json::array();
            for (int p = 0; p < kKBProfileCount; ++p) {
                int value = 0;
                if (p < static_cast<int>(m_OtherKeys.size())) {
                    auto found = m_OtherKeys[p].find(name);
                    if (found != m_OtherKeys[p].end())
                        value = found->second.value;
                }
                values.push_back(value);
            }
            otherKeys[Utf8Name(name)] = std::move(values);
        }
    }

    json led = json::object();
    led["siglecycle_"] = siglecycle_;
    led["colsel_"] = colsel_;
    // The five shared lighting values go through PutLightingMembers into the same "KBled" object.
    PutLightingMembers(led, {.curselmode = curselmode,
                             .brightnessvalue = brightnessvalue,
                             .frequencyvalue = frequencyvalue,
                             .issysmetry = issysmetry,
                             .directionsel = directionsel});
    for (int slot = 0; slot < kKBColourSlots; ++slot) {
        // Slots beyond m_Colours are written as {0, 0}, so all seven colour members are always
        // present for ApplyMainLed to read.
        const KBLedColour colour =
            slot < static_cast<int>(m_Colours.size()) ? m_Colours[slot] : KBLedColour{};
        led[ColourMember(slot)] = json::array({colour.enabled, colour.colour});
    }

    // The caller's document is replaced whole; anything it held before is dropped.
    document = json::object();
    auto& config = document["KBconfig"];
    config["KBKey"] = std::move(keys);
    config["KBKeyMacro"] = std::move(keyMacros);
    config["KBOtherKey"] = std::move(otherKeys);
    config["KBled"] = std::move(led);
    // curporfile is written as stored; the clamp happens only on reading.
    config["KBmain"] = {{"ver", ver}, {"curporfile", curporfile}};
}

bool KBConfigData::SaveJson(const CDuiString& path, std::string* error) const {
    json document;
    // A failure of either step goes to the debugger output and, when error is given, to *error;
    // nothing is written after a failed ToJson.
    try {
        ToJson(document);
    } catch (const json::exception& e) {
        win::OutputDebugStringA(std::string(e.what()) + "\n");
        if (error)
            *error = e.what();
        return false;
    }
    std::string why;
    if (!settingsfile::WriteJsonFile(std::filesystem::path(win::WideToUtf8(path.str())), document, &why)) {
        win::OutputDebugStringA("KBconfig.json not written: " + why + "\n");
        if (error)
            *error = std::move(why);
        return false;
    }
    return true;
}
