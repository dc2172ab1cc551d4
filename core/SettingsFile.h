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

// Load-or-create (ReadOwnSettings, the defaults standing as the record's
// state before the read):
// - a readable file that parses is read;
// - a missing file is created with the defaults;
// - a file that cannot be read whole is kept aside and the record takes
//   its stand-in (else the defaults), which is written as the new file; one
//   that could not be moved aside is left as it is, the record holding
//   those settings.
void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops);

// The factory file that belongs to a settings file: "Reset" + its name in
// the same folder (in whatever letter case it lies there); empty when the
// file already is a factory file.
std::filesystem::path FactoryFileFor(const std::filesystem::path& file);

// What a fresh start reads in place of a settings file of the program
// folder: the shipped file it is a copy of (win::ShippedCopyOf), or, for
// a file nothing was shipped as, its factory file. Nothing when that one
// cannot be read and parsed. Neither is ever kept aside or written.
std::optional<nlohmann::json> ReadStandIn(const std::filesystem::path& file);

// How ReadOwnSettings read a file.
enum class OwnFileRead {
    File,     // the file, whole
    Missing,  // no file: the record is as it was
    StandIn,  // the file could not be read whole: the record holds its stand-in
};

// Reads a settings file the program writes back whole into a record, the
// one way for every such file. `take` fills the record from a document and
// throws (any std::exception, whose text says why) where the record cannot
// take it whole; `restore` puts the record back as it stood before the read.
// - A file that reads and is taken whole: File.
// - A missing file: Missing, the record untouched.
// - A file that cannot be read, is no JSON, or cannot be taken whole is kept
//   aside (ReadOwnJsonFile, keptaside::KeepAside), and the program goes on
//   as a fresh start would: the record, restored, takes the file's stand-in
//   (ReadStandIn), or stays restored when there is none: StandIn. So does a
//   file that stays where it is (a folder in its place, one that could not
//   be moved), and a missing one that this run kept aside, so that every
//   reader of the file sees the same settings until a new file is written.
OwnFileRead ReadOwnSettings(const std::filesystem::path& file,
                            const std::function<void(const nlohmann::json&)>& take,
                            const std::function<void()>& restore);

// ReadOwnSettings for a record that a copy restores: take(record, document).
template <typename Record, typename Take>
OwnFileRead ReadOwnSettingsInto(const std::filesystem::path& file, Record& record, const Take& take) {
    const Record before = record;
    return ReadOwnSettings(
        file, [&](const nlohmann::json& document) { take(record, document); }, [&] { record = before; });
}

} // namespace settingsfile
