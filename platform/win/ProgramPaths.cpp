#include "platform/win/ProgramPaths.h"

#include "platform/win/Text.h"

#include <mutex>

namespace win {

namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Set at start, before the program's threads; tests set it again between
// cases, so reads take the lock.
std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void SetProgramFolder(const std::filesystem::path& folder) {
    std::filesystem::path full;
    if (!folder.empty()) {
        std::error_code ec;
        full = std::filesystem::absolute(folder, ec);
        if (ec)
            full = folder;
        full = full.lexically_normal();
    }
    std::lock_guard lock(FolderMutex());
    Folder() = std::move(full);
}

std::filesystem::path ProgramFolder() {
    {
        std::lock_guard lock(FolderMutex());
        if (!Folder().empty())
            return Folder();
    }
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path ProgramPath(const std::filesystem::path& relative) {
    if (relative.is_absolute())
        return relative;
    std::lock_guard lock(FolderMutex());
    if (Folder().empty())
        return relative;
    return (Folder() / relative).lexically_normal();
}

std::wstring ProgramPathW(const std::wstring& relative) {
    return Utf8ToWide(ProgramPath(WideToUtf8(relative)).string());
}

} // namespace win
