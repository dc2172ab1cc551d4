// The group menu's file commands: import of a group from an exchange file,
// a legacy macro file or a password-protected file, and the exports. Every
// import reads and checks the whole file first, builds the new group as a
// record and changes the configuration in one save; a refused file or a
// failed save leaves the groups and the file as they were.
#include <algorithm>
#include <set>
#include <string>

#include "core/SettingsFile.h"
#include "macro/MacroExchangeFile.h"
#include "macro/MacroGuid.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "macro/PasswordDecryptor.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace macroexchange;

const std::pair<std::wstring, std::wstring> kConfigFilter{L"Config Flie(*.Macro.Config)", L"*.Macro.Config"};
const std::pair<std::wstring, std::wstring> kEncryptFilter{L"Encrypt Flie(*.Macro.Config.Encrypt)",
                                                           L"*.Macro.Config.Encrypt"};
const std::pair<std::wstring, std::wstring> kDatFilter{L"Dat File(*.dat)", L"*.dat"};

constexpr int kLegacyFileVersion = 3;

win::FileDialogRequest DialogRequest(bool save, std::vector<std::pair<std::wstring, std::wstring>> filters) {
    win::FileDialogRequest request;
    request.save = save;
    request.owner = nullptr; // the desktop
    request.filters = std::move(filters);
    request.defaultExtension = L"Config";
    request.overwritePrompt = save;
    return request;
}

fs::path PathOf(std::wstring_view wide) {
    return fs::path(win::WideToUtf8(wide));
}

// Every GUID of a configuration tree, of groups and of macros.
std::set<std::string> GuidsIn(const nlohmann::json& tree) {
    std::set<std::string> guids;
    const auto text = [&](const nlohmann::json& object, const char* key) {
        if (object.is_object())
            if (const auto it = object.find(key); it != object.end() && it->is_string())
                guids.insert(it->get<std::string>());
    };
    if (!tree.is_object() || !tree.contains("MacroGrpInfo") || !tree.at("MacroGrpInfo").is_array())
        return guids;
    for (const nlohmann::json& group : tree.at("MacroGrpInfo")) {
        text(group, "GrpGuid");
        if (group.is_object() && group.contains("MacroInfo") && group.at("MacroInfo").is_array())
            for (const nlohmann::json& macro : group.at("MacroInfo"))
                text(macro, "MacroGuid");
    }
    return guids;
}

// A GUID not yet in `taken` (then taken): the wanted one when it is a GUID
// text that is free, else a new one.
DuiLib::CDuiString FreeGuid(const DuiLib::CDuiString& wanted, std::set<std::string>& taken) {
    std::string guid = ToNarrow(wanted);
    if (!IsGuidText(guid) || taken.contains(guid))
        do
            guid = GenerateGuid();
        while (taken.contains(guid));
    taken.insert(guid);
    return FromNarrow(guid);
}

// The wide text at the start of a legacy table's reserved head: UTF-16
// units up to the first zero, never past the head.
DuiLib::CDuiString LegacyMacroName(const MacroStepTable& table) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < table.reservedHead.size(); i += 2) {
        const auto unit = static_cast<char16_t>(table.reservedHead[i] | (table.reservedHead[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return FromWide(win::Utf16ToWide(units));
}

} // namespace

void MacroStore::ShowFileError(const wchar_t* textKey, const DuiLib::CDuiString& text) const {
    MacroPrompt box;
    box.kind = MacroPromptKind::ModelessBox;
    box.textKey = textKey;
    box.title = m_strError;
    box.text = text;
    box.cancel = m_strMessageOK; // the box's one button
    Prompt(box);
}

void MacroStore::ShowImportError(const std::string& why) const {
    win::OutputDebugStringA("macro group import refused: " + why + "\n");
    ShowFileError(L"ImportErr", m_strImportErr);
}

std::optional<int> MacroStore::AddImportedGroup(MacroGroup group, int position) {
    // The new groups are made beside the current ones and replace them once
    // the file holds them.
    std::vector<MacroGroup> next = m_MacroGroups;
    std::set<std::string> taken = GuidsIn(nlohmann::json::object(
        {{"MacroGrpInfo", nlohmann::json::parse(m_ConfigRest.unreadGroups, nullptr, false)}}));
    for (const MacroGroup& other : next) {
        taken.insert(ToNarrow(other.GrpGuid));
        for (const MacroInfo& macro : other.Macros)
            taken.insert(ToNarrow(macro.MacroGuid));
    }
    group.GrpName = UniqueGroupName(group.GrpName);
    group.GrpGuid = FreeGuid(DuiLib::CDuiString(), taken);
    if (!m_Profile->protectedMacroGroups)
        group.bEncrypt = 0;
    group.UnknownMembers.clear();
    group.ListsNoMacros = true;
    for (MacroInfo& macro : group.Macros) {
        macro.MacroGuid = FreeGuid(macro.MacroGuid, taken);
        macro.BindKeys = 0;
        macro.BindKeysInfo.clear();
        macro.UnknownMembers.clear();
    }
    const int index = std::clamp(position, 0, static_cast<int>(next.size()));
    next.insert(next.begin() + index, std::move(group));

    const nlohmann::json tree = ConfigTreeOf(next);
    std::vector<MacroGroup> records;
    MacroConfigRest rest;
    if (!ReadMacroGroups(tree, records, *m_Profile, &rest)) {
        ShowImportError("the configuration does not read back");
        return std::nullopt;
    }
    std::string why;
    FlushMacroConfig(); // no save handed over earlier may follow this one
    if (!settingsfile::WriteJsonFile(PathOf(win::ProgramPathW(kMacroConfigPath)), tree, &why)) {
        ShowImportError("macroConfig.json not written: " + why);
        return std::nullopt;
    }
    m_ConfigPath = DuiLib::CDuiString(win::ProgramPathW(kMacroConfigPath));
    m_MacroGroups = std::move(records);
    m_ConfigRest = std::move(rest);
    m_ScratchMacros.clear();
    return index;
}

std::size_t MacroStore::RoomForMacros() const {
    // Every macro is written with its whole step table, so even a blank one
    // takes a fixed room in the configuration file, which holds at most
    // kMaxJsonBytes (written on one line when it must be).
    MacroInfo blank;
    blank.MacroGuid = FromNarrow(std::string(36, '0'));
    nlohmann::json tree = {{"MacroGrpInfo", {{{"MacroInfo", nlohmann::json::array()}}}}};
    const std::size_t without = win::DumpJsonText(tree, 0).value_or(std::string()).size();
    tree["MacroGrpInfo"][0]["MacroInfo"].push_back(MacroObject(blank, false));
    const std::size_t with = win::DumpJsonText(tree, 0).value_or(std::string()).size();
    const std::size_t most = with > without ? win::kMaxJsonBytes / (with - without) : 0;
    std::size_t used = 0;
    for (const MacroGroup& group : m_MacroGroups)
        used += group.Macros.size();
    return used < most ? most - used : 0;
}

std::optional<int> MacroStore::ImportExchangeText(const std::string& text, int position,
                                                  std::int32_t encrypt) {
    std::string why;
    const std::size_t room = RoomForMacros();
    if (const std::size_t macros = CountExchangeMacros(text, room); macros > room) {
        ShowImportError("more than " + std::to_string(room) + " macros, the room left in macroConfig.json");
        return std::nullopt;
    }
    const std::optional<nlohmann::json> document = win::ParseJsonText(text, &why);
    if (!document) {
        ShowImportError(why);
        return std::nullopt;
    }
    std::optional<ImportedGroup> imported = ReadImportedGroup(*document, *m_Profile, &why);
    if (!imported) {
        ShowImportError(why);
        return std::nullopt;
    }
    MacroGroup group;
    group.GrpName = imported->name;
    group.bEncrypt = encrypt;
    group.Macros = std::move(imported->macros);
    return AddImportedGroup(std::move(group), position);
}

std::optional<int> MacroStore::ImportLegacyFile(const fs::path& file, int position) {
    // The marker of this file protects this group only.
    struct MarkerReset {
        std::uint32_t& marker;
        ~MarkerReset() { marker = 0; }
    } markerReset{m_DatMarker};

    const win::ProfileSnapshot profile(file);
    if (profile.GetInt(L"Init", L"DAT_VER", 0) != kLegacyFileVersion) {
        ShowImportError("DAT_VER is not 3");
        return std::nullopt;
    }
    // Every record the file announces must be in it, and fit the configuration.
    const int announced = static_cast<std::int16_t>(profile.GetInt(L"Macros", L"macroNum", 0));
    if (const std::size_t room = RoomForMacros();
        announced > 0 && static_cast<std::size_t>(announced) > room) {
        ShowImportError("macroNum " + std::to_string(announced) + " is more than " + std::to_string(room) +
                        " macros, the room left in macroConfig.json");
        return std::nullopt;
    }
    const auto records = profile.GetSectionValues(L"Macros");
    for (int n = 0; n < announced; ++n)
        if (!records.contains(std::to_wstring(n))) {
            ShowImportError("macroNum " + std::to_string(announced) + " but no record " + std::to_string(n));
            return std::nullopt;
        }
    if (!ParseDatMacros(FromNarrow(file.string()))) {
        ShowImportError("the legacy file cannot be read");
        return std::nullopt;
    }

    MacroGroup group;
    group.bEncrypt = static_cast<std::int32_t>(m_DatMarker);
    std::wstring name = win::Utf8ToWide(file.filename().string());
    name.resize(name.size() - kLegacyExtension.size());
    group.GrpName = FromWide(name);
    for (MacroStepTable& table : m_DatMacros) {
        // The file keeps no move counter, and its other counters need not
        // agree with its steps: they are counted, the moves within the
        // limit. The reader has dropped a record with more moves unless the
        // profile keeps every record (the writers refuse what does not fit).
        RecountSteps(table, *m_Profile);
        table.numXY = std::min<std::uint16_t>(table.numXY, kMacroMaxMoveSteps);
        std::string why;
        if (!CheckStepTable(table, *m_Profile, &why, !m_Profile->keepsEveryLegacyRecord)) {
            ShowImportError("record " + std::to_string(group.Macros.size()) + ": " + why);
            return std::nullopt;
        }
        MacroInfo macro;
        macro.MacroName = LegacyMacroName(table);
        macro.MacData = table;
        group.Macros.push_back(std::move(macro));
    }
    return AddImportedGroup(std::move(group), position);
}

std::optional<int> MacroStore::ImportMacroGroup(int position) {
    std::vector<std::pair<std::wstring, std::wstring>> filters{kConfigFilter};
    if (m_Profile->protectedMacroGroups)
        filters.push_back(kEncryptFilter);
    filters.push_back(kDatFilter);
    const std::optional<std::wstring> chosen = win::GetOpenFileName(DialogRequest(false, std::move(filters)));
    if (!chosen || chosen->empty())
        return std::nullopt;
    const fs::path file = PathOf(*chosen);
    const std::wstring name = win::Utf8ToWide(file.filename().string());
    if (EndsWithNoCase(name, kLegacyExtension))
        return ImportLegacyFile(file, position);

    std::string why;
    const std::optional<std::string> text = win::ReadFileBytes(file, win::kMaxJsonBytes, &why);
    if (!text) {
        if (!fs::exists(file))
            return std::nullopt; // nothing chosen that could be opened
        ShowImportError(why);
        return std::nullopt;
    }
    // A protected group's file ends in ".Macro.Config.Encrypt", its
    // ".Encrypt" written exactly so.
    const bool encryptName = EndsWithNoCase(name, kEncryptExtension) && name.ends_with(kEncryptMark);
    const std::int32_t encrypt = m_Profile->protectedMacroGroups && encryptName ? 1 : 0;
    return ImportExchangeText(*text, position, encrypt);
}

std::optional<int> MacroStore::ImportEncryptedMacroGroup(int position) {
    if (!m_Profile->importsPasswordGroupFiles)
        return std::nullopt;
    const std::optional<std::wstring> chosen = win::GetOpenFileName(DialogRequest(false, {kEncryptFilter}));
    if (!chosen || chosen->empty())
        return std::nullopt;
    const fs::path file = PathOf(*chosen);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || !fs::is_regular_file(file, ec)) {
        ShowImportError("cannot read " + file.string());
        return std::nullopt;
    }
    // A file that no password can open is refused before one is asked for.
    if (!IsEncryptedGroupFileSize(size)) {
        ShowImportError("not an encrypted group file (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    if (!m_Prompts)
        return std::nullopt;
    std::optional<std::string> plain = m_Prompts->DecryptWithPassword(file);
    if (!plain)
        return std::nullopt; // cancelled or closed
    const std::optional<int> index = ImportExchangeText(*plain, position, 0);
    std::fill(plain->begin(), plain->end(), '\0');
    return index;
}

bool MacroStore::ExportGroup(int group, bool encrypt) {
    if (group < 0 || static_cast<std::size_t>(group) >= m_MacroGroups.size())
        return false;
    const std::wstring_view extension = encrypt ? kEncryptExtension : kExchangeExtension;
    const std::optional<std::wstring> chosen =
        win::GetSaveFileName(DialogRequest(true, {encrypt ? kEncryptFilter : kConfigFilter}));
    if (!chosen || chosen->empty())
        return false;
    const std::wstring target = WithExtension(*chosen, extension);
    std::error_code ec;
    // The dialog asked about the name as chosen; a completed name may be
    // another file.
    if (target != *chosen && fs::exists(PathOf(target), ec)) {
        MacroPrompt ask;
        ask.kind = MacroPromptKind::ModalBox;
        ask.style = 1;
        ask.textKey = L"ReplaceFileAsk";
        ask.title = m_strTip;
        ask.text = m_strReplaceAsk;
        ask.confirm = m_strMessageOK;
        ask.cancel = m_strMessageCancel;
        if (Prompt(ask) != 1)
            return false;
    }

    std::string why;
    bool written = false;
    try {
        const nlohmann::json copy =
            ExportCopy(GroupTree(m_MacroGroups[static_cast<std::size_t>(group)]), encrypt);
        written = settingsfile::WriteJsonFile(PathOf(target), copy, &why);
    } catch (const std::exception& error) {
        why = error.what();
    }
    if (written)
        return true;
    win::OutputDebugStringA("macro group export not written: " + why + "\n");
    ShowFileError(L"ExportErr", m_strExportErr);
    return false;
}

bool MacroStore::ExportMacroGroup(int group) {
    return ExportGroup(group, false);
}

bool MacroStore::ExportEncryptedMacroGroup(int group) {
    return m_Profile->protectedMacroGroups && ExportGroup(group, true);
}
