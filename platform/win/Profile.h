// INI profile files with the Windows semantics the programs rely on.
//
// - Files are UTF-8 (with or without BOM) or UTF-16LE with BOM; line ends
//   CRLF, LF or CR.
// - Section and key names compare without case; the first section and the
//   first key of a name count. A line splits at its first "="; names and
//   values are trimmed of blanks; comment lines start with ";".
// - A missing file, section or key (or a key line without "=") reads as the
//   default.
// - Writes create the file, section or key as needed, keep the file's
//   encoding, line ends and every other line byte for byte, and replace the
//   file atomically. Writes from threads of one process are serialised.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

// The value, with one pair of matching surrounding quotes ("..." or '...')
// removed as Windows does.
std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key,
                                     std::wstring_view defaultValue, const std::filesystem::path& file);

// The value's leading decimal integer: blanks, then an optional sign, then
// digits up to the first non-digit ("12abc" -> 12, "-5" -> -5, "abc" -> 0).
// A missing or empty value gives the default.
int GetPrivateProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue,
                         const std::filesystem::path& file);

// Every entry of the section in file order, as (key, value) with both
// trimmed (a line without "=" gives an empty value); empty when the file or
// section is missing.
std::vector<std::pair<std::wstring, std::wstring>>
GetPrivateProfileSection(std::wstring_view section, const std::filesystem::path& file);

// The section names in file order (each name once).
std::vector<std::wstring> GetPrivateProfileSectionNames(const std::filesystem::path& file);

// A profile file read once, for readers that look up many keys: the same
// lookups as the functions above on one reading of the file (a file looked
// up key by key is read again for every key).
class ProfileSnapshot {
public:
    // Reads the file (win::ReadFileBytes: regular files only, size-capped).
    // A missing file reads as an empty one.
    explicit ProfileSnapshot(const std::filesystem::path& file);
    ~ProfileSnapshot();
    ProfileSnapshot(ProfileSnapshot&&) noexcept;
    ProfileSnapshot& operator=(ProfileSnapshot&&) noexcept;

    bool exists() const { return exists_; }
    // False when the file exists but could not be read (no regular file,
    // too large, no permission); error() says why. Every lookup then gives
    // its default.
    bool readable() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    std::wstring GetString(std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue) const;
    int GetInt(std::wstring_view section, std::wstring_view key, int defaultValue) const;
    std::vector<std::pair<std::wstring, std::wstring>> GetSection(std::wstring_view section) const;
    // Every key of the section with its value as GetString gives it, keyed
    // by the key in lower case (the first key of a name counts).
    std::map<std::wstring, std::wstring> GetSectionValues(std::wstring_view section) const;

private:
    struct Document;
    void ForEachEntry(
        std::wstring_view section,
        const std::function<void(std::wstring_view key, std::optional<std::wstring_view> value)>& take) const;

    std::unique_ptr<Document> doc_;
    bool exists_ = false;
    std::string error_;
};

// Sets (or, with nullopt, deletes) one key. False when the file cannot be
// read or written, or when a name or the value would break the file's
// structure (a line break in any of them, "=" in the key, "]" in the section
// name, an empty key or section name); the file is then unchanged and
// *error (when given) says why.
bool WritePrivateProfileString(std::wstring_view section, std::wstring_view key,
                               std::optional<std::wstring_view> value, const std::filesystem::path& file,
                               std::string* error = nullptr);

// One key of WritePrivateProfileStrings: set, or deleted with nullopt.
struct ProfileWrite {
    std::wstring section;
    std::wstring key;
    std::optional<std::wstring> value;
};

// Several keys in order, in one reading and at most one rewrite of the file
// (none when every line stays as it is). False, with the file unchanged,
// when any of them could not be written by WritePrivateProfileString;
// *error (when given) says why.
bool WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const std::filesystem::path& file,
                                std::string* error = nullptr);

} // namespace win
