/*
 * Reads the two version JSON files through StringAt, which descends one object level to a string
 * and rejects overlong values. Also copies the shipped LocalVersion.json into the program folder
 * and formats the version line shown by the version window.
 */
#include "shell/VersionFiles.h"

#include "core/SettingsFile.h"
#include "platform/win/AtomicFile.h"
#include "uikit/Language.h"

namespace {

// A version text longer than this is not a version.
constexpr std::size_t kMaxVersionText = 256;

// Every step checks the JSON type, so a mismatch at any level gives nullopt instead of an
// exception.
std::optional<std::string> StringAt(const nlohmann::json& document, const char* object, const char* key,
                                    std::size_t maxLength) {
    if (!document.is_object())
        return std::nullopt;
    const auto outer = document.find(object);
    if (outer == document.end() || !outer->is_object())
        return std::nullopt;
    const auto value = outer->find(key);
    // The length is checked on a reference before anything is copied.
    if (value == outer->end() || !value->is_string() ||
        value->get_ref<const std::string&>().size() > maxLength)
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

std::optional<LocalVersion> ReadLocalVersion(const std::filesystem::path& file) {
    const auto document = settingsfile::ReadJsonFile(file);
    if (!document)
        return std::nullopt;
    auto current = StringAt(*document, "LocalVersion", "CurVersion", kMaxVersionText);
    // The address may be up to 2048 characters, the version up to 256.
    auto address = StringAt(*document, "LocalVersion", "SeverCenterURL", 2048);
    // Both strings are required; one alone gives nothing.
    if (!current || !address)
        return std::nullopt;
    return LocalVersion{std::move(*current), std::move(*address)};
}

std::optional<std::string> ReadMaxVersion(const std::filesystem::path& file) {
    const auto document = settingsfile::ReadJsonFile(file);
    if (!document)
        return std::nullopt;
    return StringAt(*document, "SeverVersion", "MaxVersion", kMaxVersionText);
}

bool InstallVersionFile(const std::filesystem::path& shipped, const std::filesystem::path& programFolder,
                        std::string* error) {
    const std::filesystem::path source = shipped / "LocalVersion.json";
    const std::optional<std::string> bytes = win::ReadFileBytes(source);
    if (!bytes) {
        if (error)
            *error = "cannot read " + source.string();
        return false;
    }
    const std::filesystem::path target = programFolder / "Version" / "LocalVersion.json";
    // A missing target reads as nullopt and differs from bytes, so it gets written; an identical
    // file is left untouched.
    if (win::ReadFileBytes(target) == bytes)
        return true;
    std::error_code ec;
    // An existing folder is not an error; only a real failure sets ec.
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        if (error)
            *error = "cannot make " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A copy of the shipped file, made again by any start that finds it
    // missing or different: it is not flushed to disk.
    return win::WriteFileAtomic(target, *bytes, error, win::Durability::Remade);
}

std::wstring FormatVersionLine(const std::wstring& pattern, const std::wstring& current,
                               const std::wstring& latest) {
    // current fills the first "%s", latest the second.
    return FillText(pattern, {current, latest});
}
