#include "core/SettingsFile.h"

#include <system_error>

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

// Renames an invalid file to a free "<name>.invalid[.n]"; false when no
// name was free or the rename failed (the file then stays where it is).
bool KeepAside(const std::filesystem::path& file) {
    for (int n = 1; n <= 100; ++n) {
        auto aside = file;
        aside += n == 1 ? std::string(".invalid") : ".invalid." + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec)
            continue;
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            win::OutputDebugStringA("settings file " + file.string() +
                                    " could not be moved aside: " + ec.message() + "\n");
            return false;
        }
        win::OutputDebugStringA("settings file " + file.string() + " is not valid JSON; kept as " +
                                aside.string() + "\n");
        return true;
    }
    return false;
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

std::optional<nlohmann::json> ReadSettingsFile(const std::filesystem::path& file) {
    std::string parseError;
    auto document = ReadJsonFile(file, &parseError);
    if (!document && !parseError.empty())
        win::OutputDebugStringA(parseError + "\n");
    return document;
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
    std::string bytes;
    switch (ReadBytes(file, bytes)) {
    case FileState::Missing:
        ops.setDefaults();
        if (!WriteSettingsFile(file, ops.write()))
            win::OutputDebugStringA("settings file " + file.string() + " cannot be created; defaults used\n");
        return;
    case FileState::Unreadable:
        win::OutputDebugStringA("settings file " + file.string() + " cannot be read; defaults used\n");
        ops.setDefaults();
        return;
    case FileState::TooLarge:
        break; // no settings file of ours is that large: an invalid file
    case FileState::Read:
        if (auto document = win::ParseJsonText(bytes)) {
            ops.read(*document);
            return;
        }
        break;
    }
    ops.setDefaults();
    const auto factory = FactoryFileFor(file);
    std::string factoryBytes;
    if (!factory.empty() && ReadBytes(factory, factoryBytes) == FileState::Read) {
        if (auto factoryDocument = win::ParseJsonText(factoryBytes))
            ops.read(*factoryDocument);
    }
    if (KeepAside(file) && !WriteSettingsFile(file, ops.write()))
        win::OutputDebugStringA("settings file " + file.string() +
                                " cannot be replaced; the record is kept\n");
}

} // namespace settingsfile
