#include "core/UnappliedMark.h"

std::filesystem::path UnappliedMarkOf(const std::filesystem::path& configFile) {
    std::filesystem::path mark = configFile;
    mark.replace_extension(".unapplied");
    return mark;
}

bool MarkUnapplied(const std::filesystem::path& configFile, std::string* error, win::Durability durability) {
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
