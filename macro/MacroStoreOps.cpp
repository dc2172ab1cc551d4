// Group, macro and step operations of the store. Each changes memory, then
// the JSON tree, then writes the file.
#include <algorithm>
#include <cwchar>
#include <exception>
#include <string>

#include "core/Edition.h"
#include "macro/MacroGuid.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/Debug.h"

namespace {

const wchar_t kSystemBoxCaption[] = L"\u63d0\u793a\u6846";

void ReportJsonError(const char* where, const std::exception& error) {
    win::OutputDebugStringA(std::string(where) + ": " + error.what() + "\n");
}

bool ValidIndex(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Inserts an object into a JSON array at a position, appending when the
// position is at or past the end.
void InsertAt(nlohmann::json& array, int position, nlohmann::json object) {
    if (array.is_null())
        array = nlohmann::json::array();
    if (position >= 0 && static_cast<std::size_t>(position) < array.size())
        array.insert(array.begin() + position, std::move(object));
    else
        array.push_back(std::move(object));
}

bool GuidInUse(const nlohmann::json& objects, const char* key, const std::string& guid) {
    if (!objects.is_array())
        return false;
    return std::any_of(objects.begin(), objects.end(), [&](const nlohmann::json& object) {
        return object.is_object() && object.contains(key) && object.at(key).is_string() &&
               object.at(key).get<std::string>() == guid;
    });
}

template <typename T> void Lower(T& counter) {
    if (counter > 0)
        --counter;
}

// Removing a step that owns a record: later steps of the same code point one
// record lower, their records move down, and the freed record is cleared.
template <std::size_t Records, std::size_t Bytes, typename Counter>
void DropRecord(MacroStepTable& t, int position, int oldLast, std::uint8_t code, Counter& counter,
                std::array<std::array<std::uint8_t, Bytes>, Records>& records) {
    constexpr std::size_t kMovedBytes = kMacroLedRecordBytes; // 68 bytes of each record
    Lower(counter);
    const std::size_t freed = counter;
    for (int q = position + 1; q <= oldLast; ++q) {
        if (t.macVal[q] != code || t.extVal[q][0] == 0)
            continue;
        const std::size_t index = --t.extVal[q][0];
        if (index + 1 < Records)
            std::copy_n(records[index + 1].begin(), kMovedBytes, records[index].begin());
    }
    if (freed < Records)
        std::fill_n(records[freed].begin(), kMovedBytes, std::uint8_t{0});
}

} // namespace

bool MacroStore::NewGroup(int after, const DuiLib::CDuiString& name) {
    const DuiLib::CDuiString guid = FromNarrow(GenerateGuid());
    m_ScratchMacros.clear();
    MacroGroup group;
    group.GrpGuid = guid;
    group.GrpName = name;
    group.bEncrypt = IsWrenfold() ? 0 : static_cast<std::int32_t>(m_DatMarker);
    int index = 0;
    if (!m_MacroGroups.empty())
        index = std::clamp(after + 1, 0, static_cast<int>(m_MacroGroups.size()));
    m_MacroGroups.insert(m_MacroGroups.begin() + index, std::move(group));
    return AddGroup(guid, name, index);
}

bool MacroStore::AddGroup(const DuiLib::CDuiString& guid, const DuiLib::CDuiString& name, int position) {
    try {
        nlohmann::json& groups = m_Json["MacroGrpInfo"];
        // A group whose GUID is already in the file (an imported copy of a
        // group of ours) gets a new one, so GUIDs stay unique.
        std::string guidText = ToNarrow(guid);
        while (GuidInUse(groups, "GrpGuid", guidText))
            guidText = GenerateGuid();
        // The record in memory at that place follows the tree.
        if (ValidIndex(position, m_MacroGroups.size())) {
            MacroGroup& record = m_MacroGroups[static_cast<std::size_t>(position)];
            if (record.GrpGuid == guid)
                record.GrpGuid = FromNarrow(guidText);
        }
        nlohmann::json object;
        object["GrpName"] = TextToJsonUnits(name);
        object["GrpGuid"] = guidText;
        if (!IsWrenfold())
            object["bEncrypt"] = static_cast<std::int32_t>(m_DatMarker);
        InsertAt(groups, std::max(position, 0), std::move(object));
    } catch (const std::exception& error) {
        ReportJsonError("AddGroup", error);
    }
    return SaveMacroConfig();
}

bool MacroStore::RenameGroup(const DuiLib::CDuiString& /*ignored*/, const DuiLib::CDuiString& name,
                             int group) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    m_MacroGroups[static_cast<std::size_t>(group)].GrpName = name;
    try {
        m_Json.at("MacroGrpInfo").at(static_cast<std::size_t>(group))["GrpName"] = TextToJsonUnits(name);
    } catch (const std::exception& error) {
        ReportJsonError("RenameGroup", error);
    }
    return SaveMacroConfig();
}

bool MacroStore::NewMacro(int group, int after, const DuiLib::CDuiString& name) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    m_CurMacro.MacData = MacroStepTable{};
    m_CurMacro.MacroGuid = FromNarrow(GenerateGuid());
    m_CurMacro.MacroName = name;
    m_CurMacro.BindKeys = 0;
    m_CurMacro.BindKeysInfo.clear();
    auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    const int index = macros.empty() ? 0 : std::clamp(after + 1, 0, static_cast<int>(macros.size()));
    macros.insert(macros.begin() + index, m_CurMacro);
    const bool saved = AddMacro(group, m_CurMacro, index);
    m_CurMacro.MacroGuid = macros[static_cast<std::size_t>(index)].MacroGuid; // as AddMacro left it
    return saved;
}

bool MacroStore::AddMacro(int group, MacroInfo macro, int position) {
    try {
        nlohmann::json& macros = m_Json.at("MacroGrpInfo").at(static_cast<std::size_t>(group))["MacroInfo"];
        std::string guidText = ToNarrow(macro.MacroGuid);
        bool taken = true;
        while (taken) {
            taken = false;
            for (const nlohmann::json& groupJson : m_Json.at("MacroGrpInfo"))
                if (groupJson.is_object() && groupJson.contains("MacroInfo") &&
                    GuidInUse(groupJson.at("MacroInfo"), "MacroGuid", guidText))
                    taken = true;
            if (taken)
                guidText = GenerateGuid();
        }
        // The record in memory at that place follows the tree.
        if (ValidIndex(group, m_MacroGroups.size())) {
            auto& records = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
            if (ValidIndex(position, records.size()) &&
                records[static_cast<std::size_t>(position)].MacroGuid == macro.MacroGuid)
                records[static_cast<std::size_t>(position)].MacroGuid = FromNarrow(guidText);
        }
        nlohmann::json object;
        object["MacroName"] = TextToJsonUnits(macro.MacroName);
        object["MacroGuid"] = guidText;
        object["BindKeys"] = macro.BindKeys;
        nlohmann::json data = nlohmann::json::object();
        WriteStepJson(macro.MacData, data);
        object["macData"] = std::move(data);
        InsertAt(macros, std::max(position, 0), std::move(object));
    } catch (const std::exception& error) {
        ReportJsonError("AddMacro", error);
    }
    return SaveMacroConfig();
}

bool MacroStore::StoreCurrentMacro(int group, int macro) {
    if (!ValidIndex(group, m_MacroGroups.size()) ||
        !ValidIndex(macro, m_MacroGroups[static_cast<std::size_t>(group)].Macros.size()))
        return false;
    m_MacroGroups[static_cast<std::size_t>(group)].Macros[static_cast<std::size_t>(macro)] = m_CurMacro;
    return SaveMacroSteps(group, macro);
}

bool MacroStore::RenameMacro(int group, int macro, const DuiLib::CDuiString& name) {
    if (!ValidIndex(group, m_MacroGroups.size()) ||
        !ValidIndex(macro, m_MacroGroups[static_cast<std::size_t>(group)].Macros.size()))
        return false;
    m_MacroGroups[static_cast<std::size_t>(group)].Macros[static_cast<std::size_t>(macro)].MacroName = name;
    m_CurMacro.MacroName = name;
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::DeleteMacro(int group, int macro) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    if (macros.empty()) {
        MacroPrompt prompt;
        prompt.kind = MacroPromptKind::SystemBox;
        prompt.title = kSystemBoxCaption;
        prompt.text = IsWrenfold() ? L" DeleteMacro  !" : L"DeleteMacro  !";
        Prompt(prompt);
        return false;
    }
    if (!ValidIndex(macro, macros.size()))
        return false;
    macros.erase(macros.begin() + macro);
    try {
        m_Json.at("MacroGrpInfo")
            .at(static_cast<std::size_t>(group))
            .at("MacroInfo")
            .erase(static_cast<std::size_t>(macro));
    } catch (const std::exception& error) {
        ReportJsonError("DeleteMacro", error);
    }
    return SaveMacroConfig();
}

bool MacroStore::SetLoopMode(int group, int macro, std::uint8_t mode, std::uint16_t count) {
    m_CurMacro.MacData.rptType = mode;
    m_CurMacro.MacData.macRpt = count;
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::SetLoopModeByOption(int group, int macro, const DuiLib::CDuiString& option,
                                     std::uint16_t count) {
    const std::uint8_t current = m_CurMacro.MacData.rptType;
    std::uint8_t mode = 0;
    if (option == L"opt_Macro_CycleUntilRelease")
        mode = static_cast<std::uint8_t>((current & 0xF8) | 2);
    else if (option == L"opt_Macro_CycleUntilClick")
        mode = static_cast<std::uint8_t>((current & 0xF8) | 1);
    else
        mode = static_cast<std::uint8_t>(current & 0xF4);
    return SetLoopMode(group, macro, mode, count);
}

bool MacroStore::InsertStep(int group, int macro, int position, const MacroStepInput& step) {
    if (m_DatMarker != 0)
        return false;
    MacroStepTable& t = m_CurMacro.MacData;
    const int n = t.num;

    MacroPrompt limit;
    if (IsWrenfold()) {
        limit.kind = MacroPromptKind::SystemBox;
        limit.title = kSystemBoxCaption;
    } else {
        limit.kind = MacroPromptKind::ModalBox;
        limit.title = m_strTip;
        limit.confirm = m_strMessageOK;
        limit.cancel = m_strMessageCancel;
    }
    if (n >= kMacroMaxSteps) {
        limit.textKey = L"Exceed";
        limit.text = IsWrenfold() ? DuiLib::CDuiString(L" More than limit!") : m_strExceed;
        Prompt(limit);
        return false;
    }
    const bool countsAsMove = step.code == kStepMove || (!IsWrenfold() && step.code == kStepDelay);
    if (countsAsMove && t.numXY + 1 > kMacroMaxMoveSteps) {
        limit.textKey = L"XYWarnStr";
        limit.text = IsWrenfold() ? DuiLib::CDuiString(L"  MAC_XY_MAX -  More than limit!") : m_strXYWarn;
        Prompt(limit);
        return false;
    }

    const int at = std::clamp(position, 0, n);
    for (int i = n; i > at; --i) {
        t.macSta[i] = t.macSta[i - 1];
        t.macVal[i] = t.macVal[i - 1];
        t.extVal[i] = t.extVal[i - 1];
        t.macDly[i] = t.macDly[i - 1];
    }
    t.macSta[at] = step.state;
    t.macVal[at] = static_cast<std::uint8_t>(step.code);
    t.macDly[at] = step.delay;
    if (step.code == kStepMove) {
        std::uint16_t x = 0, y = 0;
        ParseMoveText(TextView(step.text), x, y);
        t.extVal[at] = {x, y};
    } else if (step.code == kStepDelay) {
        t.extVal[at] = {0, 0};
    }
    if (countsAsMove)
        ++t.numXY;
    t.num = static_cast<std::uint16_t>(n + 1);
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::RemoveStep(int group, int macro, int position) {
    MacroStepTable& t = m_CurMacro.MacData;
    const int n = std::min<int>(t.num, kMacroMaxSteps);
    if (n > 0 && position >= 0 && position < n) {
        const int oldLast = n - 1;
        t.num = static_cast<std::uint16_t>(n - 1);
        switch (t.macVal[position]) {
        case kStepMove:
            Lower(t.numXY);
            break;
        case kStepWheel:
            Lower(t.numWhl);
            break;
        case kStepDpi:
            Lower(t.numCpi);
            break;
        case kStepMedia:
            Lower(t.numMedia);
            break;
        case kStepLed:
            DropRecord(t, position, oldLast, kStepLed, t.numLed, t.ledRecords);
            break;
        case kStepExtRecord:
            DropRecord(t, position, oldLast, kStepExtRecord, t.numExt, t.extRecords);
            break;
        default:
            break;
        }
        for (int i = position; i < oldLast; ++i) {
            t.macSta[i] = t.macSta[i + 1];
            t.macVal[i] = t.macVal[i + 1];
            t.extVal[i] = t.extVal[i + 1];
            t.macDly[i] = t.macDly[i + 1];
        }
        t.macSta[oldLast] = 0;
        t.macVal[oldLast] = 0;
        t.extVal[oldLast] = {0, 0};
        t.macDly[oldLast] = 0;
    }
    return StoreCurrentMacro(group, macro);
}

nlohmann::json MacroStore::GroupObject(const MacroGroup& group) const {
    nlohmann::json object;
    object["GrpName"] = TextToJsonUnits(group.GrpName);
    object["GrpGuid"] = ToNarrow(group.GrpGuid);
    if (!IsWrenfold())
        object["bEncrypt"] = group.bEncrypt;
    return object;
}

nlohmann::json MacroStore::MacroObject(const MacroInfo& macro, bool withBindings) const {
    nlohmann::json object;
    object["MacroGuid"] = ToNarrow(macro.MacroGuid);
    object["MacroName"] = TextToJsonUnits(macro.MacroName);
    object["BindKeys"] = macro.BindKeys;
    if (withBindings && !macro.BindKeysInfo.empty()) {
        nlohmann::json devices = nlohmann::json::array();
        for (const auto& [device, pairs] : macro.BindKeysInfo) {
            nlohmann::json data = nlohmann::json::array();
            for (const auto& [config, keyName] : pairs)
                data.push_back({{"Config", ToNarrow(config)}, {"KeyName", ToNarrow(keyName)}});
            devices.push_back(
                {{"BindDeviceName", TextToJsonUnits(device)}, {"BindKeysData", std::move(data)}});
        }
        object["BindKeysInfo"] = std::move(devices);
    }
    nlohmann::json data = nlohmann::json::object();
    WriteStepJson(macro.MacData, data);
    object["macData"] = std::move(data);
    return object;
}

void MacroStore::RebuildTree() {
    // Built aside and swapped in, so an error leaves the old tree whole.
    try {
        nlohmann::json tree = m_Json.is_null() ? nlohmann::json() : nlohmann::json::object();
        for (std::size_t g = 0; g < m_MacroGroups.size(); ++g) {
            nlohmann::json group = GroupObject(m_MacroGroups[g]);
            for (std::size_t m = 0; m < m_MacroGroups[g].Macros.size(); ++m)
                group["MacroInfo"][m] = MacroObject(m_MacroGroups[g].Macros[m], true);
            tree["MacroGrpInfo"][g] = std::move(group);
        }
        m_Json = std::move(tree);
    } catch (const std::exception& error) {
        ReportJsonError("RebuildTree", error);
    }
}
