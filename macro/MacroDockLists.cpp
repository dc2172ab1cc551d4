// The mouse-dock macro files: preset lists (ShortCutMac.json, CustomMac.json,
// PUBG.json) and a device's keyboard combinations (ComboMac.json).
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/SettingsFile.h"
#include "macro/MacroConfigReader.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonParse.h"

namespace {

// Callers may spell the folder separator the Windows way (".\\res\\...").
std::filesystem::path FilePath(const DuiLib::CDuiString& path) {
    std::string narrow = ToNarrow(path);
    std::replace(narrow.begin(), narrow.end(), '\\', '/');
    return std::filesystem::path(narrow);
}

MacroInfo ReadListMacro(const nlohmann::json& object) {
    MacroInfo macro;
    macro.MacroGuid = FromNarrow(object.at("MacroGuid").get<std::string>());
    if (object.contains("MacroName"))
        macro.MacroName = JsonUnitsToText(object.at("MacroName"));
    MacroStore::ReadStepJson(object.at("macData"), macro.MacData);
    return macro;
}

nlohmann::json ListMacroObject(const MacroInfo& macro) {
    nlohmann::json object;
    object["MacroGuid"] = ToNarrow(macro.MacroGuid);
    object["MacroName"] = TextToJsonUnits(macro.MacroName);
    nlohmann::json data = nlohmann::json::object();
    MacroStore::WriteStepJson(macro.MacData, data);
    object["macData"] = std::move(data);
    return object;
}

// Member names of a combination file are decimal integers.
int KeyToInt(const std::string& key) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(key, &used);
        return value;
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

// Writes a list file (indent 4 and a line end); a failure leaves the old
// file and names the file and the reason on the debugger output.
bool WriteListFile(const DuiLib::CDuiString& path, const nlohmann::json& root) {
    std::string error;
    if (settingsfile::WriteJsonFile(FilePath(path), root, &error, "\n"))
        return true;
    win::OutputDebugStringA("Failed to write " + FilePath(path).string() + ": " + error + "\n");
    return false;
}

// A list file is read the one way of the files the program writes back
// whole (settingsfile::ReadOwnSettings): one that cannot be read, is not
// JSON, or whose macros cannot all be read is kept aside whole (the gun
// list and the combinations are written back whole), and the shipped list
// stands in for it.
template <typename List, typename Take>
List ReadListFile(const DuiLib::CDuiString& path, const Take& take) {
    List list;
    (void)settingsfile::ReadOwnSettingsInto(FilePath(path), list, [&take](List& into, const nlohmann::json& root) {
        into = List();
        take(into, root);
    });
    return list;
}

} // namespace

std::vector<MacroInfo> MacroStore::LoadMacroListJson(const DuiLib::CDuiString& path) {
    // The file as the programs write it is read straight into the records
    // (the presets are loaded at every start); any other form goes through
    // the parsed tree below.
    if (const auto bytes = win::ReadFileBytes(FilePath(path), win::kMaxJsonBytes)) {
        std::vector<MacroInfo> macros;
        if (ReadMacroListText(*bytes, macros))
            return macros;
    }
    return ReadListFile<std::vector<MacroInfo>>(path, [](std::vector<MacroInfo>& macros,
                                                         const nlohmann::json& root) {
        // An empty list is saved as null; an object without "MacroInfo" holds none.
        if (root.is_null() || (root.is_object() && !root.contains("MacroInfo")))
            return;
        if (!root.is_object())
            throw std::invalid_argument("the list is not one JSON object");
        for (const nlohmann::json& object : root.at("MacroInfo"))
            macros.push_back(ReadListMacro(object));
    });
}

bool MacroStore::SaveMacroListJson(const std::vector<MacroInfo>& macros, const DuiLib::CDuiString& path) {
    nlohmann::json root; // stays null for an empty list
    for (const MacroInfo& macro : macros)
        root["MacroInfo"].push_back(ListMacroObject(macro));
    return WriteListFile(path, root);
}

bool MacroStore::SaveComboMacros(const DuiLib::CDuiString& path, ComboMacroMap combos) {
    nlohmann::json root; // stays null for an empty map
    for (const auto& [outer, inner] : combos) {
        nlohmann::json& outerObject = root[std::to_string(outer)];
        for (const auto& [key, macro] : inner)
            outerObject[std::to_string(key)] = ListMacroObject(macro);
    }
    return WriteListFile(path, root);
}

ComboMacroMap MacroStore::LoadComboMacros(const DuiLib::CDuiString& path) {
    return ReadListFile<ComboMacroMap>(path, [](ComboMacroMap& combos, const nlohmann::json& root) {
        // An empty map is saved as null.
        if (root.is_null())
            return;
        if (!root.is_object())
            throw std::invalid_argument("the combinations are not one JSON object");
        for (const auto& [outerKey, innerObject] : root.items()) {
            if (!innerObject.is_object())
                throw std::invalid_argument("combination entry " + outerKey + " is not an object");
            const int outer = KeyToInt(outerKey);
            auto& inner = combos[outer];
            for (const auto& [innerKey, object] : innerObject.items()) {
                MacroInfo macro = ReadListMacro(object);
                inner[KeyToInt(innerKey)] = std::move(macro);
            }
        }
    });
}
