// The settings files in JSON (a mouse's MouseConfig.json, a keyboard's
// KBconfig.json, Padconfig.json, PublicLedconfig.json, macroConfig.json):
// reading and parsing one, writing one atomically, and the load-or-create
// rule that keeps an invalid file aside.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace settingsfile {

// Reads and parses a JSON file (win::ParseJsonText: size and nesting are
// limited). Nothing when the file cannot be read (then `parseError` stays
// empty) or is not valid JSON, nests too deeply or is too large (then
// `parseError`, when given, says why).
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file,
                                           std::string* parseError = nullptr);

// Reads a JSON file the program writes back whole. A regular file that
// cannot be read, is too large or is not valid JSON is kept aside
// (keptaside::KeepAside: moved whole to "<name>.invalid", the user told),
// so that no later write goes over it; nothing is returned then, as for a
// missing file.
std::optional<nlohmann::json> ReadOwnJsonFile(const std::filesystem::path& file);

// Writes the document with an indent of 4, atomically; a file that already
// holds exactly that text is left as it is. A document that
// cannot be written as text (not UTF-8, or a text too large to be read
// back) or a failed write leaves the old file in place and gives false;
// *error says why.
// `ending` follows the text (the mouse-dock macro lists end with a line end).
[[nodiscard]] bool WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& document,
                                 std::string* error = nullptr, std::string_view ending = {});

// WriteJsonFile that reports a failure on the debugger output (and, when
// asked, in *error).
[[nodiscard]] bool WriteSettingsFile(const std::filesystem::path& file, const nlohmann::json& document,
                                     std::string* error = nullptr);

// What a settings record does with its file.
struct RecordOps {
    std::function<void()> setDefaults;               // factory values
    std::function<void(const nlohmann::json&)> read; // fill from a parsed file
    std::function<nlohmann::json()> write;           // the file's document
};

// The operations of a record with SetDefaults() and a read and a write
// member for its document.
template <typename Record>
RecordOps OpsOf(Record& record, void (Record::*read)(const nlohmann::json&),
                void (Record::*write)(nlohmann::json&) const) {
    return {
        [&record] { record.SetDefaults(); },
        [&record, read](const nlohmann::json& document) { (record.*read)(document); },
        [&record, write] {
            nlohmann::json document;
            (record.*write)(document);
            return document;
        },
    };
}

// Writes a record's document with WriteSettingsFile.
template <typename Record>
[[nodiscard]] bool SaveRecord(const Record& record, void (Record::*write)(nlohmann::json&) const,
                              const std::filesystem::path& file, std::string* error = nullptr) {
    nlohmann::json document;
    (record.*write)(document);
    return WriteSettingsFile(file, document, error);
}

// Load-or-create:
// - a readable file that parses is read;
// - a missing file is created with the defaults;
// - a file that exists but cannot be read, or is not valid JSON (or nests
//   too deeply, or is too large), is kept aside (ReadOwnJsonFile) and
//   replaced by the factory file of the same folder ("Reset" + name) when
//   that one parses, else by the defaults; one that cannot be moved aside
//   is left as it is, the record holding those settings.
void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops);

// The factory file that belongs to a settings file: "Reset" + its name in
// the same folder; empty when the file already is a factory file.
std::filesystem::path FactoryFileFor(const std::filesystem::path& file);

} // namespace settingsfile
