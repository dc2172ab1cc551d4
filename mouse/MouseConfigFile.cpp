/*
 * Converts a mouse's settings record to and from the "mouseconfig" JSON document, and loads,
 * saves, validates, imports and compares settings files built on it. ToJson gathers each key's
 * values from the profile key lists into per-key arrays, and FromJson hands array entry i back to
 * list i, changing only keys the lists already hold. The edition profile decides whether the sound
 * and random members are written and read. An import first reads the whole document into a scratch
 * record, then fills a copy of the record, writes the settings file from that copy, and only after
 * that replaces the caller's record.
 */
#include "mouse/MouseConfigFile.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/Edition.h"
#include "core/SettingsFile.h"
#include "device/LightingMembers.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

using nlohmann::json;

namespace {

// JSON member names and strings are UTF-8 while the record holds wide CDuiString text, so every
// name and GUID goes through these two converters.
std::string Utf8(const DuiLib::CDuiString& text) {
    return win::WideToUtf8(text.GetData());
}
DuiLib::CDuiString Wide(const std::string& utf8) {
    return DuiLib::CDuiString(win::Utf8ToWide(utf8).c_str());
}

// Level 2 gives "ctrl_MouseAdv_Dpi2"; FromJson needs one such member for every level from 0 to
// kMouseDpiLevels - 1.
std::string DpiMember(int level) {
    return "ctrl_MouseAdv_Dpi" + std::to_string(level);
}
std::string ColourMember(int colour) {
    return "ctrl_MouseLed_Col" + std::to_string(colour);
}

// Every number of the file is an int of the record; one that is no number
// or that an int cannot hold ends the read like a missing member.
int Int(const json& value) {
    return win::JsonNumberAs<int>(value);
}

// The error pointer is optional: a null one drops the message and the caller only gets the false
// result.
void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

} // namespace

// Members are assigned through operator[], so a doc that already holds "mouseconfig" keeps any
// member this does not overwrite; the save path passes an empty doc.
void MouseConfigData::ToJson(json& doc, const EditionProfile& profile) const {
    json& root = doc["mouseconfig"];
    json keys = json::object(), leftMac = json::object(), macro = json::object();
    // Key names come from the first profile's list only; each name's arrays get one entry per list
    // that holds it, in list order.
    for (const auto& [name, ignored] : KeyLists[0]) {
        (void)ignored;
        const std::string member = Utf8(name);
        json codes = json::array(), left = json::array(), guids = json::array();
        for (const auto& list : KeyLists) {
            const auto it = list.find(name);
            if (it == list.end())
                continue;
            const MouseKeyRecord& key = it->second;
            // The three arrays run in parallel: the key code, the {LeftValEn, MacCorIndex} pair,
            // and the {grpGuid, macGuid} pair of the same list.
            codes.push_back(key.Code);
            left.push_back({{"LeftValEn", key.LeftValEn}, {"MacCorIndex", key.MacCorIndex}});
            guids.push_back({{"grpGuid", Utf8(key.GrpGuid)}, {"macGuid", Utf8(key.MacGuid)}});
        }
        keys[member] = std::move(codes);
        leftMac[member] = std::move(left);
        macro[member] = std::move(guids);
    }
    root["mousekey"] = std::move(keys);
    root["mousekeyLeftMac"] = std::move(leftMac);
    root["mousekeyMacro"] = std::move(macro);

    json& adv = root["mouseadv"];
    adv["cruseldpi"] = CurSelDpi;
    adv["firevalue"] = FireValue;
    adv["rateusbvalue"] = RateUsbValue;
    // Each level becomes a positional array [Enable, Value, Colour], which FromJson reads back by
    // index 0, 1 and 2; a short list writes fewer levels.
    for (int i = 0; i < kMouseDpiLevels && i < static_cast<int>(DpiList.size()); ++i)
        adv[DpiMember(i)] = {DpiList[i].Enable, DpiList[i].Value, DpiList[i].Colour};

    json& led = root["mouseled"];
    // These five values come back in FromJson as curselmode, brightnessvalue, frequencyvalue,
    // issysmetry and directionsel.
    PutLightingMembers(led, {.curselmode = CurSelMode,
                             .brightnessvalue = BrightnessValue,
                             .frequencyvalue = FrequencyValue,
                             .issysmetry = IsSymmetry,
                             .directionsel = DirectionSel});
    led["BLedForCfgEn"] = BLedForCfgEn;
    // Sound settings are written only while SoundOptVisible is set, so a record that hides them
    // saves no "soundwave" member at all.
    if (profile.soundAndRandomInMouseConfig && SoundOptVisible)
        led["soundwave"] = {
            {"curTabType", CurTabType}, {"curStartFlag", CurStartFlag}, {"curSoundMode", CurSoundMode}};
    // Each colour becomes a positional array [Enable, Colour].
    for (int i = 0; i < kMouseLedColours && i < static_cast<int>(ColList.size()); ++i)
        led[ColourMember(i)] = {ColList[i].Enable, ColList[i].Colour};

    json& main = root["mousemain"];
    main["ver"] = Version;
    main["curporfile"] = CurProfile;
    if (profile.soundAndRandomInMouseConfig)
        main["random"] = Random;
}

// Every required member is read with at(), so a missing member or a wrong type throws, and the
// catch turns that into false. Members assigned before the throw keep their new values, so a
// failed read can leave the record partly changed. The DPI and colour lists are assigned only
// after all of their levels have been read.
bool MouseConfigData::FromJson(const json& doc, const EditionProfile& profile) {
    try {
        const json& root = doc.at("mouseconfig");
        // For each member, entry i goes to the key of that name in KeyLists[i]. Entries past
        // kMouseProfiles are ignored, and names a list lacks are skipped. For example, "K": [5, 6]
        // sets code 5 in list 0 and 6 in list 1 and leaves the other lists unchanged. A null
        // member has size 0 and is skipped silently, which is why IsValidConfigJson requires
        // arrays first.
        const auto forEachKey = [&](const char* table, auto&& apply) {
            const json& members = root.at(table);
            if (!members.is_object())
                throw std::runtime_error(std::string(table) + " is not an object");
            for (const auto& [member, values] : members.items()) {
                const DuiLib::CDuiString name = Wide(member);
                const std::size_t count = std::min<std::size_t>(values.size(), kMouseProfiles);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto it = KeyLists[i].find(name);
                    if (it != KeyLists[i].end())
                        apply(it->second, values.at(i));
                }
            }
        };
        // The three tables address the same key records, and each one fills only its own fields.
        forEachKey("mousekey", [](MouseKeyRecord& key, const json& v) { key.Code = Int(v); });
        forEachKey("mousekeyLeftMac", [](MouseKeyRecord& key, const json& v) {
            key.LeftValEn = Int(v.at("LeftValEn"));
            key.MacCorIndex = Int(v.at("MacCorIndex"));
        });
        forEachKey("mousekeyMacro", [](MouseKeyRecord& key, const json& v) {
            key.GrpGuid = Wide(v.at("grpGuid").get<std::string>());
            key.MacGuid = Wide(v.at("macGuid").get<std::string>());
        });

        const json& adv = root.at("mouseadv");
        CurSelDpi = Int(adv.at("cruseldpi"));
        FireValue = Int(adv.at("firevalue"));
        RateUsbValue = Int(adv.at("rateusbvalue"));
        // The lists are replaced only whole, so they always hold every level.
        std::vector<MouseDpiLevel> dpi;
        // If any level is missing or malformed the read throws here, before DpiList is touched.
        for (int i = 0; i < kMouseDpiLevels; ++i) {
            const json& a = adv.at(DpiMember(i));
            dpi.push_back({Int(a.at(0)), Int(a.at(1)), Int(a.at(2))});
        }
        DpiList = std::move(dpi);

        const json& led = root.at("mouseled");
        std::vector<MouseLedColour> colours;
        for (int i = 0; i < kMouseLedColours; ++i) {
            const json& a = led.at(ColourMember(i));
            colours.push_back({Int(a.at(0)), Int(a.at(1))});
        }
        ColList = std::move(colours);
        CurSelMode = Int(led.at("curselmode"));
        BrightnessValue = Int(led.at("brightnessvalue"));
        FrequencyValue = Int(led.at("frequencyvalue"));
        // issysmetry must be a JSON boolean; get<bool> throws on a number.
        IsSymmetry = led.at("issysmetry").get<bool>();
        DirectionSel = Int(led.at("directionsel"));
        // BLedForCfgEn is optional; when it is absent the record keeps its current value.
        if (led.contains("BLedForCfgEn"))
            BLedForCfgEn = Int(led.at("BLedForCfgEn"));
        // The sound block is optional and is read only when the edition keeps sound settings in
        // this file; its two flags must be booleans.
        if (profile.soundAndRandomInMouseConfig && led.contains("soundwave")) {
            const json& sound = led.at("soundwave");
            CurTabType = sound.at("curTabType").get<bool>();
            CurStartFlag = sound.at("curStartFlag").get<bool>();
            CurSoundMode = Int(sound.at("curSoundMode"));
        }

        const json& main = root.at("mousemain");
        Version = Int(main.at("ver"));
        CurProfile = Int(main.at("curporfile"));
        if (profile.soundAndRandomInMouseConfig && main.contains("random"))
            Random = win::JsonNumberAs<std::uint16_t>(main.at("random"));
        return true;
    } catch (const std::exception& e) {
        win::OutputDebugStringA(std::string(e.what()) + "\n");
        return false;
    }
}

// Validation runs in three stages: the key tables must be arrays, a full FromJson must succeed on
// the scratch record, and two indexes must be in range. The scratch record means the caller's
// record is never touched.
bool MouseConfigData::IsValidConfigJson(const json& doc, const EditionProfile& profile, std::string* error) {
    // A scratch record reads the whole document; any error means invalid.
    MouseConfigData scratch;
    try {
        const json& root = doc.at("mouseconfig");
        for (const char* table : {"mousekey", "mousekeyLeftMac", "mousekeyMacro"})
            for (const auto& [member, values] : root.at(table).items()) {
                (void)member;
                if (!values.is_array())
                    throw std::runtime_error(std::string(table) + " member is not an array");
            }
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return false;
    }
    // FromJson only logs its exception text, so the reason handed back here is a generic one.
    if (!scratch.FromJson(doc, profile)) {
        SetError(error, "the settings document is incomplete or has wrong types");
        return false;
    }
    // CurProfile must index a profile list and CurSelDpi must index a DPI level; anything outside
    // 0 up to the count minus one is rejected.
    if (scratch.CurProfile < 0 || scratch.CurProfile >= kMouseProfiles) {
        SetError(error, "curporfile out of range");
        return false;
    }
    if (scratch.CurSelDpi < 0 || scratch.CurSelDpi >= kMouseDpiLevels) {
        SetError(error, "cruseldpi out of range");
        return false;
    }
    return true;
}

bool LoadMouseConfigFile(MouseConfigData& record, const std::filesystem::path& file,
                         const EditionProfile& profile, std::string* error) {
    std::string parseError;
    const auto doc = settingsfile::ReadJsonFile(file, &parseError);
    // An empty parseError means the file could not be read at all; otherwise the parser's text is
    // both logged and returned.
    if (!doc) {
        if (parseError.empty()) {
            SetError(error, "cannot read " + file.string());
        } else {
            win::OutputDebugStringA(parseError + "\n");
            SetError(error, parseError);
        }
        return false;
    }
    // A false result here can leave the record partly filled, up to the member that failed.
    if (!record.FromJson(*doc, profile)) {
        SetError(error, "settings file read up to an error: " + file.string());
        return false;
    }
    return true;
}

bool LoadOwnMouseConfigFile(MouseConfigData& record, const std::filesystem::path& file,
                            const EditionProfile& profile, std::string* error) {
    // The callback turns a false FromJson into an exception, so a read that stops partway reaches
    // the helper as a failure.
    const auto read = settingsfile::ReadOwnSettingsInto(file, record, [&](MouseConfigData& r, const json& doc) {
        if (!r.FromJson(doc, profile))
            throw std::runtime_error("the settings could be read only up to an error");
    });
    switch (read) {
    case settingsfile::OwnFileRead::File:
        return true;
    case settingsfile::OwnFileRead::Missing:
        SetError(error, "missing: " + file.string());
        return false;
    case settingsfile::OwnFileRead::StandIn:
        SetError(error, "kept aside, the shipped settings stand in: " + file.string());
        return false;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

bool SaveMouseConfigFile(const MouseConfigData& record, const std::filesystem::path& file,
                         const EditionProfile& profile, std::string* error) {
    // A fresh document means the file holds exactly the members ToJson writes.
    json doc;
    record.ToJson(doc, profile);
    return settingsfile::WriteJsonFile(file, doc, error);
}

bool ImportMouseConfigFile(MouseConfigData& record, const std::filesystem::path& source,
                           const std::filesystem::path& configFile, const EditionProfile& profile,
                           std::string* error) {
    std::string parseError;
    const auto doc = settingsfile::ReadJsonFile(source, &parseError);
    if (!doc) {
        SetError(error, parseError.empty() ? "cannot read " + source.string() : parseError);
        return false;
    }
    // The document is validated before the record or the settings file is touched, and validation
    // fills *error itself.
    if (!MouseConfigData::IsValidConfigJson(*doc, profile, error))
        return false;
    // The settings file is written from the record the import fills, so it
    // holds the members of the format only: whatever else the imported file
    // carries is not kept.
    MouseConfigData imported = record;
    // Reading into a copy of the current record keeps every key entry the document does not name,
    // and leaves the caller's record untouched if the save below fails.
    imported.FromJson(*doc, profile);
    // Sound settings the file holds are written back whatever the page
    // shows now (a save writes them only while the page shows them).
    if (profile.soundAndRandomInMouseConfig && doc->at("mouseconfig").at("mouseled").contains("soundwave"))
        imported.SoundOptVisible = 1;
    if (!SaveMouseConfigFile(imported, configFile, profile, error))
        return false;
    // The record is replaced only after the file has been written, so the two stay in step.
    record = std::move(imported);
    return true;
}

// Both records are compared through ToJson, so fields ToJson does not write are ignored and the
// edition profile can change the result. nlohmann objects compare member by member regardless of
// insertion order.
bool SameMouseSettings(const MouseConfigData& a, const MouseConfigData& b, const EditionProfile& profile) {
    json first;
    json second;
    a.ToJson(first, profile);
    b.ToJson(second, profile);
    return first == second;
}
