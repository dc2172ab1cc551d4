#include "core/SettingsFile.h"

#include <system_error>

#include "core/KeptAsideFiles.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonParse.h"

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
    if (!exists && !ec)
        return FileState::Missing;
    const bool regular = std::filesystem::is_regular_file(file, ec);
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
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
            return std::nullopt;
        why = "cannot be read";
        break;
    }
    }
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
    if (name.empty() || name.rfind("Reset", 0) == 0)
        return {};
    return file.parent_path() / ("Reset" + name);
}

void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (auto document = ReadOwnJsonFile(file)) {
        ops.read(*document);
        return;
    }
    ops.setDefaults();
    if (existed) {
        // Kept aside (or, when it could not be moved, left where it is and
        // not written over): the factory file's settings stand in for it.
        const auto factory = FactoryFileFor(file);
        std::string factoryBytes;
        if (!factory.empty() && ReadBytes(factory, factoryBytes) == FileState::Read) {
            if (auto factoryDocument = win::ParseJsonText(factoryBytes))
                ops.read(*factoryDocument);
        }
        if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            return;
    }
    if (!WriteSettingsFile(file, ops.write()))
        win::OutputDebugStringA("settings file " + file.string() +
                                " cannot be created; the record is kept\n");
}

} // namespace settingsfile
