/*
 * Keeps the program folder and the shipped trees in statics behind one mutex, and builds full
 * paths from them. Setters store under the lock; ProgramFolder, ProgramPath and ShippedCopyOf read
 * under it and do their filesystem work on copies afterwards. With no folder set, ProgramPath
 * leaves names as given.
 */
#include "platform/win/ProgramPaths.h"

#include "platform/win/Text.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace win {

namespace {

// One mutex guards both the folder and the trees, so ShippedCopyOf takes a matching pair.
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

std::vector<std::filesystem::path>& ShippedTrees() {
    static std::vector<std::filesystem::path> trees;
    return trees;
}

} // namespace

void SetProgramFolder(const std::filesystem::path& folder) {
    std::filesystem::path full;
    if (!folder.empty()) {
        std::error_code ec;
        // If absolute reports an error, the given path is kept as it is and only normalized.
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
    // With an error code, current_path yields an empty path when the working directory cannot be
    // read.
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

void SetShippedTrees(std::vector<std::filesystem::path> trees) {
    std::lock_guard lock(FolderMutex());
    ShippedTrees() = std::move(trees);
}

std::optional<std::filesystem::path> ShippedCopyOf(const std::filesystem::path& file) {
    std::filesystem::path res;
    std::vector<std::filesystem::path> trees;
    {
        std::lock_guard lock(FolderMutex());
        if (Folder().empty())
            return std::nullopt;
        res = Folder() / "res";
        trees = ShippedTrees();
    }
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(file, ec);
    if (ec)
        return std::nullopt;
    // Example with folder /p: /p/res/a/b.ini gives "a/b.ini", looked up as <tree>/a/b.ini;
    // /p/other.ini gives "../other.ini" and /p/res gives ".", both refused.
    const std::filesystem::path inside = full.lexically_normal().lexically_relative(res);
    if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".")
        return std::nullopt;
    // Trees are searched in the order set, so the edition's own tree wins, matching the seeding.
    for (const std::filesystem::path& tree : trees) {
        std::filesystem::path shipped = tree / inside;
        if (std::filesystem::is_regular_file(shipped, ec))
            return shipped;
    }
    return std::nullopt;
}

} // namespace win
