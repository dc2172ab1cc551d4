// MouseConfig.json of a mouse (and its twins: ResetMouseConfig.json and the
// "*.Mouse.Config" exchange files, which hold the same document).
#pragma once

#include <filesystem>
#include <string>

#include "mouse/MouseConfigData.h"
#include "platform/win/AtomicFile.h"

// Reads a settings file into the record. A missing file leaves the record
// unchanged; a malformed one is read up to the first error (see FromJson).
// False when the file is missing or not fully read; *error says why.
bool LoadMouseConfigFile(MouseConfigData& record, const std::filesystem::path& file,
                         const EditionProfile& profile, std::string* error = nullptr);

// LoadMouseConfigFile for a mouse's own MouseConfig.json, which the
// program writes back whole (settingsfile::ReadOwnSettings): a file that
// cannot be read whole (not JSON, unreadable, or read only up to an error)
// is kept aside whole before anything could write over it, and the record,
// as it stood before, takes the mouse's shipped settings instead. True only
// when the file itself was read whole.
bool LoadOwnMouseConfigFile(MouseConfigData& record, const std::filesystem::path& file,
                            const EditionProfile& profile, std::string* error = nullptr);

// Writes the record's settings (indent 4) atomically; a failed write keeps
// the old file and returns false.
[[nodiscard]] bool SaveMouseConfigFile(const MouseConfigData& record, const std::filesystem::path& file,
                                       const EditionProfile& profile, std::string* error = nullptr);

// Takes an outside settings file (an import, or the reset file): it is read
// and validated whole first (numbers included: one an int cannot hold makes
// the file invalid); only a valid document is loaded into the record, and
// `configFile` is replaced (atomically) by the record's settings, so members
// the format does not have are not carried over; the file's sound settings
// are written with them whenever it has them. Anything else leaves both
// the record and `configFile` untouched.
[[nodiscard]] bool ImportMouseConfigFile(MouseConfigData& record, const std::filesystem::path& source,
                                         const std::filesystem::path& configFile,
                                         const EditionProfile& profile, std::string* error = nullptr);

// Whether two records hold the same settings, as the settings file would.
bool SameMouseSettings(const MouseConfigData& a, const MouseConfigData& b, const EditionProfile& profile);
