// Whole-file reads and atomic whole-file writes. A write goes to a
// temporary file beside the target, is flushed to disk and renamed over the
// target, so a reader sees either the old or the new file, never a part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// On failure the old file (if any) stays untouched, the temporary file is
// removed, false is returned and *error (when given) says why.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// The file's bytes; nullopt when it is missing, not a regular file or
// cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

} // namespace win
