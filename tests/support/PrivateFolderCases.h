// The folders a private socket or lock of ours may be asked to go into, as
// a table of cases: only a folder of this user's own with mode 0700 (not a
// link to one) is private. The folder is made in the base the case is given,
// under the given name; a folder of another user only when the tests run as
// root (only root can give a folder away).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

struct FolderCase {
    const char* what;
    bool isPrivate;
    std::function<std::filesystem::path(const std::filesystem::path& base)> make;
};

inline std::vector<FolderCase> PrivateFolderCases(const std::string& name) {
    namespace fs = std::filesystem;
    const auto folder = [name](const fs::path& base, fs::perms perms) {
        const fs::path made = base / name;
        fs::create_directories(made);
        fs::permissions(made, perms);
        return made;
    };
    std::vector<FolderCase> cases = {
        {"this user's own with 0700", true,
         [folder](const fs::path& b) { return folder(b, fs::perms::owner_all); }},
        {"world-writable", false, [folder](const fs::path& b) { return folder(b, fs::perms::all); }},
        {"sticky and world-writable", false,
         [folder](const fs::path& b) { return folder(b, fs::perms::all | fs::perms::sticky_bit); }},
        {"readable by others", false,
         [folder](const fs::path& b) {
             return folder(b, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
         }},
        {"a symlink to a folder of 0700", false,
         [folder](const fs::path& b) {
             fs::create_directory_symlink(folder(b, fs::perms::owner_all), b / "link");
             return b / "link";
         }},
        {"a file", false,
         [](const fs::path& b) {
             std::ofstream(b / "file") << "";
             return b / "file";
         }},
    };
    if (::getuid() == 0)
        cases.push_back({"another user's with 0700", false, [folder](const fs::path& b) {
                             const fs::path made = folder(b, fs::perms::owner_all);
                             EXPECT_EQ(::lchown(made.c_str(), 65534, 65534), 0) << made;
                             return made;
                         }});
    return cases;
}

} // namespace testsupport
