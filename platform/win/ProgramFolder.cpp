#include "platform/win/ProgramFolder.h"

#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace win {

std::string ProgramFolderVariable(const std::string& program) {
    std::string name;
    for (char c : program)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + "_PROGRAM_FOLDER";
}

fs::path ProgramFolderFor(const std::string& program) {
    const std::string variable = ProgramFolderVariable(program);
    if (const char* own = std::getenv(variable.c_str()); own && *own)
        return fs::path(own);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return fs::path(data) / program;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / program;
}

std::optional<fs::path> FindShippedTree(const std::vector<fs::path>& candidates) {
    for (const auto& candidate : candidates) {
        std::error_code ec;
        if (!candidate.empty() && fs::is_directory(candidate, ec))
            return fs::weakly_canonical(candidate, ec);
    }
    return std::nullopt;
}

std::optional<int> SeedProgramFolder(const fs::path& folder, const fs::path& shipped, std::string* error) {
    const auto fail = [&](const std::string& what, const std::error_code& ec) -> std::optional<int> {
        if (error)
            *error = what + ": " + ec.message();
        return std::nullopt;
    };
    std::error_code ec;
    const fs::path target = folder / "res";
    fs::create_directories(target, ec);
    if (ec)
        return fail("cannot create " + target.string(), ec);
    int copied = 0;
    fs::recursive_directory_iterator it(shipped, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return fail("cannot read " + shipped.string(), ec);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return fail("cannot read " + shipped.string(), ec);
        const fs::path relative = it->path().lexically_relative(shipped);
        const fs::path to = target / relative;
        if (it->is_directory(ec)) {
            fs::create_directories(to, ec);
            if (ec)
                return fail("cannot create " + to.string(), ec);
            continue;
        }
        if (!it->is_regular_file(ec) || fs::exists(fs::symlink_status(to, ec)))
            continue;
        fs::copy_file(it->path(), to, fs::copy_options::skip_existing, ec);
        if (ec)
            return fail("cannot copy " + it->path().string(), ec);
        // The shipped tree may be read-only; the copy belongs to the user.
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        ++copied;
    }
    return copied;
}

} // namespace win
