// macroConfig.json: loading it into the tree and the group list, writing
// the tree back, and writing the current macro into the tree.
#include <exception>
#include <filesystem>
#include <string>

#include "core/Edition.h"
#include "core/SettingsFile.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/Debug.h"
#include "platform/win/Text.h"

namespace {

void ReportJsonError(const char* where, const std::exception& error) {
    win::OutputDebugStringA(std::string(where) + ": " + error.what() + "\n");
}

MacroBindingMap ReadBindings(const nlohmann::json& bindKeysInfo) {
    MacroBindingMap bindings;
    for (const nlohmann::json& device : bindKeysInfo) {
        const DuiLib::CDuiString name = JsonUnitsToText(device.at("BindDeviceName"));
        MacroBindingList list;
        const nlohmann::json& data = device.at("BindKeysData");
        for (std::size_t i = 0; i < data.size(); ++i) {
            const nlohmann::json& pair = data.at(i);
            const DuiLib::CDuiString keyName = FromNarrow(pair.at("KeyName").get<std::string>());
            const DuiLib::CDuiString config = FromNarrow(pair.at("Config").get<std::string>());
            list.emplace_back(config, keyName);
        }
        bindings.emplace(name, std::move(list));
    }
    return bindings;
}

} // namespace

bool ReadMacroGroups(const nlohmann::json& tree, std::vector<MacroGroup>& groups) {
    try {
        if (!tree.is_object() || !tree.contains("MacroGrpInfo"))
            return true;
        for (const nlohmann::json& groupJson : tree.at("MacroGrpInfo")) {
            MacroGroup group;
            group.GrpName = groupJson.contains("GrpName") ? JsonUnitsToText(groupJson.at("GrpName"))
                                                          : DuiLib::CDuiString();
            group.GrpGuid = FromNarrow(groupJson.at("GrpGuid").get<std::string>());
            if (!IsWrenfold() && groupJson.contains("bEncrypt"))
                group.bEncrypt = static_cast<std::int32_t>(JsonNumber(groupJson.at("bEncrypt")));

            if (groupJson.contains("MacroInfo")) {
                for (const nlohmann::json& macroJson : groupJson.at("MacroInfo")) {
                    MacroInfo macro;
                    macro.MacroGuid = FromNarrow(macroJson.at("MacroGuid").get<std::string>());
                    if (macroJson.contains("MacroName"))
                        macro.MacroName = JsonUnitsToText(macroJson.at("MacroName"));
                    if (macroJson.contains("BindKeys"))
                        macro.BindKeys = static_cast<std::int32_t>(JsonNumber(macroJson.at("BindKeys")));
                    if (macroJson.contains("BindKeysInfo"))
                        macro.BindKeysInfo = ReadBindings(macroJson.at("BindKeysInfo"));
                    MacroStore::ReadStepJson(macroJson.at("macData"), macro.MacData);
                    group.Macros.push_back(std::move(macro));
                }
            }
            groups.push_back(std::move(group));
        }
    } catch (const std::exception& error) {
        // The groups completed before the error stay; the one being read is dropped.
        ReportJsonError("macroConfig.json", error);
        return false;
    }
    return true;
}

bool MacroStore::LoadMacroConfig() {
    m_ConfigPath = kMacroConfigPath;
    std::string parseError;
    auto tree = settingsfile::ReadJsonFile(std::filesystem::path(ToNarrow(m_ConfigPath)), &parseError);
    if (!tree) {
        // Unreadable or not JSON: the tree and the groups loaded earlier stay.
        if (!parseError.empty())
            win::OutputDebugStringA("macroConfig.json: " + parseError + "\n");
        return false;
    }
    m_Json = std::move(*tree);
    m_MacroGroups.clear();
    m_ScratchMacros.clear();
    return ReadMacroGroups(m_Json, m_MacroGroups);
}

bool MacroStore::SaveMacroConfig() {
    m_ConfigPath = kMacroConfigPath;
    std::string why;
    if (!settingsfile::WriteJsonFile(std::filesystem::path(ToNarrow(m_ConfigPath)), m_Json, &why)) {
        win::OutputDebugStringA("macroConfig.json not written: " + why + "\n");
        return false;
    }
    return true;
}

bool MacroStore::SaveMacroSteps(int group, int macro) {
    try {
        nlohmann::json& object = m_Json.at("MacroGrpInfo")
                                     .at(static_cast<std::size_t>(group))
                                     .at("MacroInfo")
                                     .at(static_cast<std::size_t>(macro));
        object["MacroName"] = TextToJsonUnits(m_CurMacro.MacroName);
        object["MacroGuid"] = ToNarrow(m_CurMacro.MacroGuid);
        nlohmann::json data = nlohmann::json::object();
        WriteStepJson(m_CurMacro.MacData, data);
        object["macData"] = std::move(data);
    } catch (const std::exception& error) {
        ReportJsonError("macro steps", error);
    }
    return SaveMacroConfig();
}
