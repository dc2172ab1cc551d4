/*
 * Derives two empty marker files beside a settings file by swapping its extension, then creates,
 * tests and removes them. MarkUnapplied writes its mark atomically and only when it is absent. The
 * test and clear functions pass a std::error_code, so a failed check reads as "not marked" and a
 * failed removal goes unreported. DeviceWriteMark makes the unfinished mark in its constructor and
 * removes it in its destructor only after Complete was called.
 */
#include "core/UnappliedMark.h"

std::filesystem::path UnappliedMarkOf(const std::filesystem::path& configFile) {
    std::filesystem::path mark = configFile;
    // replace_extension swaps only the last extension: "MouseConfig.json" becomes
    // "MouseConfig.unapplied", and a name with no extension gets ".unapplied" appended.
    mark.replace_extension(".unapplied");
    return mark;
}

bool MarkUnapplied(const std::filesystem::path& configFile, std::string* error, win::Durability durability) {
    // An existing mark already says enough, so it is not rewritten and the call reports success.
    if (IsMarkedUnapplied(configFile))
        return true;
    return win::WriteFileAtomic(UnappliedMarkOf(configFile), std::string_view(), error, durability);
}

void ClearUnappliedMark(const std::filesystem::path& configFile) {
    std::error_code ec;
    std::filesystem::remove(UnappliedMarkOf(configFile), ec);
}

bool IsMarkedUnapplied(const std::filesystem::path& configFile) {
    std::error_code ec;
    return std::filesystem::exists(UnappliedMarkOf(configFile), ec);
}

std::filesystem::path UnfinishedMarkOf(const std::filesystem::path& configFile) {
    std::filesystem::path mark = configFile;
    mark.replace_extension(".unfinished");
    return mark;
}

bool IsMarkedUnfinished(const std::filesystem::path& configFile) {
    std::error_code ec;
    // An empty path would give the bare name ".unfinished" in the working directory, so it is
    // never taken as marked.
    return !configFile.empty() && std::filesystem::exists(UnfinishedMarkOf(configFile), ec);
}

void ClearUnfinishedMark(const std::filesystem::path& configFile) {
    std::error_code ec;
    std::filesystem::remove(UnfinishedMarkOf(configFile), ec);
}

DeviceWriteMark::DeviceWriteMark(std::filesystem::path configFile) : m_File(std::move(configFile)) {
    // It only has to outlast the program: the device keeps its saved
    // settings through a crash of the system.
    if (!IsMarkedUnfinished(m_File))
        (void)win::WriteFileAtomic(UnfinishedMarkOf(m_File), std::string_view(), nullptr, win::Durability::Remade);
}

DeviceWriteMark::~DeviceWriteMark() {
    // Without Complete the mark stays, so the next start still sees the write as unfinished.
    if (m_Complete)
        ClearUnfinishedMark(m_File);
}
