// The extra fonts of res/Language/ExFont.json, registered for this process
// at start and removed again at the end (both main windows own one set).
#pragma once

#include <filesystem>
#include <map>
#include <string>

class ExtraFonts {
public:
    // Registers every listed font whose name is one plain file name; a
    // resource file left by an earlier run is replaced. A malformed file
    // keeps the fonts read before the error.
    void Install(const std::filesystem::path& exFontJson);
    // Unregisters every font and deletes its resource file; `announce`
    // broadcasts the change for each font removed.
    void RemoveAll(bool announce);
    // resource file -> font file, one per registered font.
    const std::map<std::filesystem::path, std::filesystem::path>& Installed() const { return m_added; }

private:
    std::map<std::wstring, std::filesystem::path> m_listed;
    std::map<std::filesystem::path, std::filesystem::path> m_added;
};
