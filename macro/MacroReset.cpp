// The reset of the whole macro configuration to the shipped defaults.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/SettingsFile.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/ProgramPaths.h"

namespace {

namespace fs = std::filesystem;

const char kDefaultsPath[] = "./res/MacroDock/MacroDataReset/macroReset.json";

// "macroConfig.json.20240131-235959.bak" beside the file, numbered
// ("...-235959-2.bak") when a backup of that second exists.
fs::path BackupPathFor(const fs::path& config) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32] = {};
    if (const std::tm* local = std::localtime(&now))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    const std::string base = config.filename().string() + "." + stamp;
    fs::path candidate = config.parent_path() / (base + ".bak");
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec); ++n)
        candidate = config.parent_path() / (base + "-" + std::to_string(n) + ".bak");
    return candidate;
}

// Keeps the configuration as it is now: the file's bytes, or the store's
// when there is no file. Nothing to keep is no failure.
bool KeepBackup(const fs::path& config, const MacroStore& store) {
    std::string bytes;
    if (auto file = win::ReadFileBytes(config))
        bytes = std::move(*file);
    else if (!store.m_MacroGroups.empty() || store.m_ConfigRest != MacroConfigRest{})
        bytes = store.ConfigTree().dump(4);
    else
        return true;
    std::string why;
    if (!win::WriteFileAtomic(BackupPathFor(config), bytes, &why)) {
        win::OutputDebugStringA("macro reset: no backup written: " + why + "\n");
        return false;
    }
    return true;
}

} // namespace

bool MacroStore::ResetMacroConfig() {
    const fs::path config(ToNarrow(DuiLib::CDuiString(win::ProgramPathW(kMacroConfigPath))));
    // The backup is made of the file with every save handed over so far.
    FlushMacroConfig();

    // The new configuration, parsed and checked before anything changes.
    nlohmann::json next;
    std::string parseError;
    if (auto defaults = settingsfile::ReadJsonFile(win::ProgramPath(kDefaultsPath), &parseError)) {
        next = std::move(*defaults);
    } else if (!parseError.empty()) {
        win::OutputDebugStringA("macroReset.json: " + parseError + "\n");
        return false;
    } else {
        // No defaults shipped: the configuration keeps everything but its groups.
        next = m_ConfigRest.unknownMembers.empty()
                   ? nlohmann::json::object()
                   : nlohmann::json::parse(m_ConfigRest.unknownMembers, nullptr, false);
        if (!next.is_object())
            next = nlohmann::json::object();
    }
    std::vector<MacroGroup> groups;
    MacroConfigRest rest;
    if (!ReadMacroGroups(next, groups, *m_Profile, &rest))
        return false;

    if (!KeepBackup(config, *this))
        return false;
    std::string why;
    if (!settingsfile::WriteJsonFile(config, next, &why)) {
        win::OutputDebugStringA("macroConfig.json not written: " + why + "\n");
        return false;
    }
    m_ConfigPath = DuiLib::CDuiString(win::ProgramPathW(kMacroConfigPath));
    m_MacroGroups = std::move(groups);
    m_ConfigRest = std::move(rest);
    return true;
}
