// Font files registered for this process only (fontconfig application
// fonts), in the shape of the Windows calls the programs use. A scalable
// font resource file is a small record beside the program's fonts that
// names the font file; it exists while the font is registered and is
// replaced when a killed run left it behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace win {

// Writes the resource file naming fontFile (replacing a stale one); false
// when the font file is missing or the resource file cannot be written.
bool CreateScalableFontResource(const std::filesystem::path& resourceFile,
                                const std::filesystem::path& fontFile);
// Makes the font file's faces available to this process; false when
// fontconfig does not accept the file.
bool AddFontResource(const std::filesystem::path& fontFile);
// Forgets the font; the faces stay until the process ends when other fonts
// remain (fontconfig has no per-file removal), so the whole set of
// application fonts is rebuilt without it.
bool RemoveFontResource(const std::filesystem::path& fontFile);
// Counts the changes of this process's font files: a measurement made under
// one count holds while it stays.
std::uint64_t FontSetGeneration();
// The faces a font file holds (empty when fontconfig cannot read it).
std::wstring FontFamilyOf(const std::filesystem::path& fontFile);
// True when fontconfig knows a family of that name in this process.
bool HasFontFamily(const std::wstring& family);

} // namespace win
