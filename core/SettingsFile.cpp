#include "core/SettingsFile.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <system_error>

#include "core/KeptAsideFiles.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonParse.h"
#include "platform/win/ProgramPaths.h"

namespace settingsfile {

namespace {

enum class FileState { Read, Missing, Unreadable, TooLarge };

FileState ReadBytes(const std::filesystem::path& file, std::string& bytes) {
    if (auto content = win::ReadFileBytes(file, win::kMaxJsonBytes)) {
        bytes = std::move(*content);
        return FileState::Read;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    // Only a clean "does not exist" is Missing; an error from exists() goes on to the checks
    // below.
    if (!exists && !ec)
        return FileState::Missing;
    const bool regular = std::filesystem::is_regular_file(file, ec);
    // A file that is not regular, or whose size cannot be read, is Unreadable; only a regular file
    // past the cap is TooLarge.
    const auto size = regular ? std::filesystem::file_size(file, ec) : 0;
    return regular && !ec && size > win::kMaxJsonBytes ? FileState::TooLarge : FileState::Unreadable;
}

} // namespace

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string* parseError) {
    std::string bytes;
    switch (ReadBytes(file, bytes)) {
    case FileState::Read:
        return win::ParseJsonText(bytes, parseError);
    case FileState::TooLarge:
        if (parseError)
            *parseError = file.string() + ": " + win::jsonlimits::TooLargeMessage(win::kMaxJsonBytes + 1);
        return std::nullopt;
    case FileState::Missing:
    case FileState::Unreadable:
        break;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ReadOwnJsonFile(const std::filesystem::path& file) {
    std::string bytes;
    std::string why;
    switch (ReadBytes(file, bytes)) {
    case FileState::Missing:
        return std::nullopt;
    case FileState::Read:
        if (auto document = win::ParseJsonText(bytes, &why))
            return document;
        break;
    case FileState::TooLarge:
        why = win::jsonlimits::TooLargeMessage(win::kMaxJsonBytes + 1);
        break;
    case FileState::Unreadable: {
        // A file without read permission, say, would be written over by
        // the next save; a folder or a device in its place would not, and
        // stays where it is.
        std::error_code ec;
        // Uses symlink_status, so a symlink, or a path whose status cannot be read, is not regular
        // either and is left in place.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
            return std::nullopt;
        why = "cannot be read";
        break;
    }
    }
    // The result is not checked: a file that could not be moved stays, and ReadOwnSettings and
    // LoadOrCreate find it there afterwards.
    keptaside::KeepAside(file, why);
    return std::nullopt;
}

bool WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& document, std::string* error,
                   std::string_view ending) {
    auto text = win::DumpJsonText(document, 4, error);
    // A document that indented would be too large to be read back (a group
    // of some hundred macros, each with its whole step table) is written on
    // one line: the same JSON, a fifth of the size.
    if (!text)
        text = win::DumpJsonText(document, 0, error);
    if (!text)
        return false;
    text->append(ending);
    return win::WriteFileAtomicIfChanged(file, *text, error);
}

bool WriteSettingsFile(const std::filesystem::path& file, const nlohmann::json& document,
                       std::string* error) {
    std::string why;
    if (WriteJsonFile(file, document, &why))
        return true;
    win::OutputDebugStringA("settings file " + file.string() + " not written: " + why + "\n");
    if (error)
        *error = std::move(why);
    return false;
}

std::filesystem::path FactoryFileFor(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // A name that begins with "Reset" is itself a factory file and has none; for example,
    // "KBconfig.json" looks for "ResetKBconfig.json".
    if (name.empty() || name.rfind("Reset", 0) == 0)
        return {};
    const std::string factoryName = "Reset" + name;
    std::filesystem::path factory = file.parent_path() / factoryName;
    std::error_code ec;
    if (std::filesystem::exists(factory, ec))
        return factory;
    // A factory file may spell its name in other letter case
    // ("ResetKBConfig.json" beside "KBconfig.json").
    const auto sameLetters = [&factoryName](const std::string& other) {
        // The four-iterator std::equal also needs equal lengths, so only the same letters in
        // another case match.
        return std::equal(other.begin(), other.end(), factoryName.begin(), factoryName.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
        if (sameLetters(entry.path().filename().string()))
            return entry.path();
    // When nothing matches, the exact-spelled path is returned even though it does not exist, and
    // ReadJsonFile then gives nothing.
    return factory;
}

std::optional<nlohmann::json> ReadStandIn(const std::filesystem::path& file) {
    // A file that has a shipped copy reads only that copy; if it fails, the factory file is not
    // tried.
    if (const auto shipped = win::ShippedCopyOf(file))
        return ReadJsonFile(*shipped);
    const auto factory = FactoryFileFor(file);
    if (factory.empty())
        return std::nullopt;
    return ReadJsonFile(factory);
}

OwnFileRead ReadOwnSettings(const std::filesystem::path& file,
                            const std::function<void(const nlohmann::json&)>& take,
                            const std::function<void()>& restore) {
    if (auto document = ReadOwnJsonFile(file)) {
        try {
            take(*document);
            return OwnFileRead::File;
        } catch (const std::exception& e) {
            win::OutputDebugStringA(file.string() + ": " + e.what() + "\n");
            keptaside::KeepAside(file, e.what());
        }
    } else {
        std::error_code ec;
        const bool there = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
        // A path that is gone but was kept aside this run still gives StandIn, so a later reader
        // sees what the first one took rather than an untouched record.
        if (!there && !keptaside::KeptAsideThisRun(file))
            return OwnFileRead::Missing;
    }
    restore();
    if (const auto standIn = ReadStandIn(file)) {
        try {
            take(*standIn);
        } catch (const std::exception& e) {
            win::OutputDebugStringA(file.string() + ": its stand-in cannot be read either: " + e.what() + "\n");
            restore();
        }
    }
    return OwnFileRead::StandIn;
}

void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops) {
    const auto take = [&ops](const nlohmann::json& document) { ops.read(document); };
    switch (ReadOwnSettings(file, take, ops.setDefaults)) {
    case OwnFileRead::File:
        return;
    case OwnFileRead::Missing:
        ops.setDefaults();
        break;
    case OwnFileRead::StandIn: {
        // One that could not be moved aside is not written over.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            return;
        break;
    }
    }
    // A failed write leaves the record as it was read; only the debugger output reports it.
    if (!WriteSettingsFile(file, ops.write()))
        win::OutputDebugStringA("settings file " + file.string() +
                                " cannot be created; the record is kept\n");
}

} // namespace settingsfile
