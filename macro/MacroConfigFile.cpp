// macroConfig.json: loading it into the group list, keeping what the
// records do not hold, and writing it back from the records.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SettingsFile.h"
#include "macro/MacroConfigReader.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/FreeMemory.h"
#include "platform/win/JsonParse.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

// Writes one debug line of the form where: message, used when a tree read stops on an exception.
void ReportJsonError(const char* where, const std::exception& error) {
    win::OutputDebugStringA(std::string(where) + ": " + error.what() + "\n");
}

// The members of an object whose keys are not among `known`.
nlohmann::json OtherMembers(const nlohmann::json& object, std::initializer_list<std::string_view> known) {
    // Keys are compared as exact text; an object holding only known keys yields an empty object.
    nlohmann::json other = nlohmann::json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            other[it.key()] = it.value();
    return other;
}

std::string TextOf(const nlohmann::json& other) {
    // An empty set of extra members is held as an empty string rather than as "{}".
    return other.empty() ? std::string() : other.dump();
}

std::string UnknownGroupMembers(const nlohmann::json& group, const EditionProfile& profile) {
    // Without protected groups bEncrypt is kept like any other member.
    if (!profile.protectedMacroGroups)
        return TextOf(OtherMembers(group, {"GrpName", "GrpGuid", "MacroInfo"}));
    return TextOf(OtherMembers(group, {"GrpName", "GrpGuid", "MacroInfo", "bEncrypt"}));
}

// Extra macro-level members and extra members inside macData are kept together, the latter nested
// under a macData key only when there are any. at() throws when macData is absent, though in
// ReadMacroGroups the step read just before already throws in that case.
std::string UnknownMacroMembers(const nlohmann::json& macro) {
    nlohmann::json other =
        OtherMembers(macro, {"MacroGuid", "MacroName", "BindKeys", "BindKeysInfo", "macData"});
    nlohmann::json data = OtherMembers(
        macro.at("macData"), {"rptType", "macRpt", "num", "numXY", "numWhl", "numCpi", "numMedia", "numLed",
                              "YStepEn", "YStep", "macSta", "macVal", "extVal", "macDly"});
    if (!data.empty())
        other["macData"] = std::move(data);
    return TextOf(other);
}

} // namespace

// BindDeviceName, BindKeysData, KeyName and Config are each required; at() throws on any missing
// one, which ends the caller's read.
MacroBindingMap ReadMacroBindings(const nlohmann::json& bindKeysInfo) {
    MacroBindingMap bindings;
    for (const nlohmann::json& device : bindKeysInfo) {
        const DuiLib::CDuiString name = JsonUnitsToText(device.at("BindDeviceName"));
        MacroBindingList list;
        const nlohmann::json& data = device.at("BindKeysData");
        for (std::size_t i = 0; i < data.size(); ++i) {
            const nlohmann::json& pair = data.at(i);
            const DuiLib::CDuiString keyName = FromNarrow(pair.at("KeyName").get<std::string>());
            const DuiLib::CDuiString config = FromNarrow(pair.at("Config").get<std::string>());
            // Each entry is stored config first and key name second, the reverse of the order
            // read.
            list.emplace_back(config, keyName);
        }
        bindings.emplace(name, std::move(list));
    }
    return bindings;
}

// Appends to groups rather than replacing them, so LoadMacroTree clears first. Returns false only
// when a group fails mid-read; a non-object tree, or one without MacroGrpInfo, counts as read with
// nothing added.
bool ReadMacroGroups(const nlohmann::json& tree, std::vector<MacroGroup>& groups,
                     const EditionProfile& profile, MacroConfigRest* rest) {
    // Reset first so members or unread groups from an earlier load do not survive into this one.
    if (rest)
        *rest = MacroConfigRest{};
    if (!tree.is_object())
        return true;
    if (rest)
        rest->unknownMembers = TextOf(OtherMembers(tree, {"MacroGrpInfo"}));
    if (!tree.contains("MacroGrpInfo"))
        return true;
    // Pointers into the tree let the catch below serialise exactly the entries not yet taken.
    std::vector<const nlohmann::json*> entries;
    for (const nlohmann::json& groupJson : tree.at("MacroGrpInfo"))
        entries.push_back(&groupJson);
    // Counts groups fully pushed, so in the catch it is the index of the failing entry: with five
    // entries and an error in the third, read is 2, two groups stay and entries 2 to 4 go into
    // unreadGroups.
    std::size_t read = 0;
    try {
        for (; read < entries.size(); ++read) {
            const nlohmann::json& groupJson = *entries[read];
            MacroGroup group;
            group.GrpName = groupJson.contains("GrpName") ? JsonUnitsToText(groupJson.at("GrpName"))
                                                          : DuiLib::CDuiString();
            // GrpGuid is required and at() throws without it; GrpName is optional and defaults to
            // empty.
            group.GrpGuid = FromNarrow(groupJson.at("GrpGuid").get<std::string>());
            // Read only for editions with protected groups; otherwise bEncrypt stays among the
            // members UnknownGroupMembers keeps.
            if (profile.protectedMacroGroups && groupJson.contains("bEncrypt"))
                group.bEncrypt = static_cast<std::int32_t>(JsonNumber(groupJson.at("bEncrypt")));

            if (groupJson.contains("MacroInfo")) {
                for (const nlohmann::json& macroJson : groupJson.at("MacroInfo")) {
                    MacroInfo macro;
                    // MacroGuid and macData are required for each macro; name, bind count and
                    // bindings are optional and keep the record's defaults when absent.
                    macro.MacroGuid = FromNarrow(macroJson.at("MacroGuid").get<std::string>());
                    if (macroJson.contains("MacroName"))
                        macro.MacroName = JsonUnitsToText(macroJson.at("MacroName"));
                    if (macroJson.contains("BindKeys"))
                        macro.BindKeys = static_cast<std::int32_t>(JsonNumber(macroJson.at("BindKeys")));
                    if (macroJson.contains("BindKeysInfo"))
                        macro.BindKeysInfo = ReadMacroBindings(macroJson.at("BindKeysInfo"));
                    MacroStore::ReadStepJson(macroJson.at("macData"), macro.MacData);
                    macro.UnknownMembers = UnknownMacroMembers(macroJson);
                    group.Macros.push_back(std::move(macro));
                }
            }
            // True whenever the group has a MacroInfo member, even an empty array, and false when
            // the member is absent.
            group.ListsNoMacros = groupJson.contains("MacroInfo");
            group.UnknownMembers = UnknownGroupMembers(groupJson, profile);
            groups.push_back(std::move(group));
        }
    } catch (const std::exception& error) {
        // The groups completed before the error stay; the one being read is
        // dropped from the records but kept, with those after it, to be
        // written back.
        ReportJsonError("macroConfig.json", error);
        if (rest) {
            nlohmann::json unread = nlohmann::json::array();
            for (std::size_t i = read; i < entries.size(); ++i)
                unread.push_back(*entries[i]);
            rest->unreadGroups = unread.dump();
        }
        return false;
    }
    return true;
}

bool MacroStore::LoadMacroConfig() {
    // What was saved before is read back, not the file before it.
    FlushMacroConfig();
    // The path is recomputed on every load and save and stored in m_ConfigPath.
    m_ConfigPath = DuiLib::CDuiString(win::ProgramPathW(kMacroConfigPath));
    const std::filesystem::path file(ToNarrow(m_ConfigPath));
    // The file as the programs write it is read straight into the records;
    // any other form goes through the parsed tree below.
    if (auto bytes = win::ReadFileBytes(file, win::kMaxJsonBytes)) {
        std::vector<MacroGroup> groups;
        MacroConfigRest rest;
        // The direct reader fills empty locals that are moved into the store only on success, so a
        // declined file leaves the store's groups untouched for the fallback below.
        if (ReadMacroConfigText(*bytes, groups, rest, *m_Profile)) {
            m_MacroGroups = std::move(groups);
            m_ScratchMacros.clear();
            m_ConfigRest = std::move(rest);
            // The same bytes go to the background prefill, which parses them again; the tree
            // fallback below does not prefill.
            PrefillTexts(std::move(*bytes));
            return true;
        }
    }
    // A file that cannot be read or is not JSON is kept aside whole, so the
    // next save cannot go over it, and the shipped groups stand in for it
    // (without any, the groups loaded earlier stay).
    std::optional<nlohmann::json> tree;
    const auto read = settingsfile::ReadOwnSettings(
        file, [&tree](const nlohmann::json& document) { tree = document; }, [&tree] { tree.reset(); });
    // A missing file changes nothing in the store and reports failure.
    if (read == settingsfile::OwnFileRead::Missing)
        return false;
    return LoadMacroTree(std::move(tree));
}

// An empty optional returns false before anything is cleared. Otherwise groups and scratch macros
// are cleared because ReadMacroGroups appends, and a partial read keeps the groups completed
// before the error.
bool MacroStore::LoadMacroTree(std::optional<nlohmann::json> tree) {
    if (!tree.has_value())
        return false;
    m_MacroGroups.clear();
    m_ScratchMacros.clear();
    return ReadMacroGroups(*tree, m_MacroGroups, *m_Profile, &m_ConfigRest);
}

void MacroStore::PrefillTexts(std::string bytes) {
    // The task owns its copy of the bytes and of the profile handle and captures no this, so it
    // does not reach into the store while running.
    m_TextCache.Prefill([bytes = std::move(bytes), profile = m_Profile](std::stop_token stop) {
        MacroTextCache::Prefilled texts;
        {
            // The same reading gives the same records the store now holds.
            std::vector<MacroGroup> groups;
            MacroConfigRest rest;
            // If the bytes do not read, the task returns an empty set rather than partial texts.
            if (!ReadMacroConfigText(bytes, groups, rest, *profile))
                return texts;
            for (MacroGroup& group : groups) {
                for (MacroInfo& macro : group.Macros) {
                    // A stop request discards every text made so far, not only those still to
                    // come.
                    if (stop.stop_requested())
                        return MacroTextCache::Prefilled();
                    // A macro whose text throws is skipped, so one bad macro does not cost the
                    // others their cached text.
                    try {
                        auto text = std::make_shared<const std::string>(MacroText(macro));
                        texts.push_back({macro.MacroGuid.str(), MacroSnapshot(macro), std::move(text)});
                    } catch (const std::exception&) {
                        // Left to the save, which reports it.
                    }
                }
                // Each group's macros are dropped once their texts are made.
                group.Macros = {};
            }
        }
        // What the reading took and gave back goes back to the system.
        win::ReturnFreedMemory();
        return texts;
    });
}

bool MacroStore::TextsPrepared() const {
    return m_TextCache.PrefillDone();
}

// Nothing is submitted when building the pieces throws or their total size exceeds kMaxJsonBytes,
// so the file on disk stays as it was and false is returned.
bool MacroStore::SaveMacroConfig() {
    m_ConfigPath = DuiLib::CDuiString(win::ProgramPathW(kMacroConfigPath));
    MacroConfigWriter::Job job;
    job.file = std::filesystem::path(ToNarrow(m_ConfigPath));
    std::string why;
    try {
        job.pieces = ConfigPieces();
        std::size_t size = 0;
        for (const auto& piece : job.pieces)
            size += piece->size();
        if (size > win::kMaxJsonBytes)
            why = win::jsonlimits::TooLargeMessage(size);
    } catch (const std::exception& error) {
        why = error.what();
    }
    if (!why.empty()) {
        win::OutputDebugStringA("macroConfig.json not written: " + why + "\n");
        return false;
    }
    MacroConfigWriter& writer = MacroConfigWriter::Instance();
    // In background mode true means only that the job was queued; failures reach the callback set
    // by SaveInBackground. Otherwise the job carries no callback and the result is that of Flush.
    if (m_SaveInBackground) {
        job.onFailure = m_OnSaveFailed;
        writer.Submit(std::move(job));
        return true;
    }
    writer.Submit(std::move(job));
    return writer.Flush();
}

// Switches later SaveMacroConfig calls to queue-and-return; the callback is copied into each job
// they submit.
void MacroStore::SaveInBackground(std::function<void(const std::string&)> onFailure) {
    m_SaveInBackground = true;
    m_OnSaveFailed = std::move(onFailure);
}

bool MacroStore::FlushMacroConfig() {
    // Returns the writer's Flush result.
    return MacroConfigWriter::Instance().Flush();
}

// Copies the name, GUID and steps of m_CurMacro into the record at (group, macro); that record's
// bindings and unknown members stay. Out-of-range indices, negative ones included, skip the copy,
// but the file is still saved.
bool MacroStore::SaveMacroSteps(int group, int macro) {
    if (group >= 0 && static_cast<std::size_t>(group) < m_MacroGroups.size()) {
        auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
        if (macro >= 0 && static_cast<std::size_t>(macro) < macros.size()) {
            MacroInfo& record = macros[static_cast<std::size_t>(macro)];
            record.MacroName = m_CurMacro.MacroName;
            record.MacroGuid = m_CurMacro.MacroGuid;
            record.MacData = m_CurMacro.MacData;
        }
    }
    return SaveMacroConfig();
}

nlohmann::json MacroStore::ConfigTree() const {
    return ConfigTreeOf(m_MacroGroups);
}
