// The version files of the program folder: Version/LocalVersion.json (the
// installed version and the address of the server's version file) and
// SeverVersion.json (the server's newest version, downloaded from that
// address).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Version/LocalVersion.json: {"LocalVersion": {"CurVersion", "SeverCenterURL"}}.
struct LocalVersion {
    std::string CurVersion;
    std::string SeverCenterURL;
};
std::optional<LocalVersion> ReadLocalVersion(const std::filesystem::path& file);

// SeverVersion.json: {"SeverVersion": {"MaxVersion"}}; nothing when the file
// is missing or not of that form.
std::optional<std::string> ReadMaxVersion(const std::filesystem::path& file);

// Puts the program's shipped version file (`shipped`/LocalVersion.json) into
// `programFolder`/Version/. The file belongs to the program, not to the
// user: one that differs (an older program's) is replaced, atomically. False
// with *error when the shipped file cannot be read or the copy not written.
bool InstallVersionFile(const std::filesystem::path& shipped, const std::filesystem::path& programFolder,
                        std::string* error = nullptr);

// "Current version %s, latest version: %s": each "%s" of the pattern, in
// order, becomes the next value; nothing else of the pattern is read.
std::wstring FormatVersionLine(const std::wstring& pattern, const std::wstring& current,
                               const std::wstring& latest);
