// Every test process runs with a home folder and XDG folders of its own,
// made for it under the temporary folder: nothing a test does reaches the
// user's home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(TestEnvironment, HomeAndXdgFoldersBelongToTheTestProcess) {
    const passwd* user = getpwuid(getuid());
    const fs::path realHome = user && user->pw_dir ? fs::path(user->pw_dir) : fs::path();
    const fs::path temp = fs::canonical(fs::temp_directory_path());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        const fs::path folder = fs::canonical(value);
        EXPECT_TRUE(fs::is_directory(folder)) << name;
        EXPECT_NE(folder, realHome) << name;
        const std::string relative = fs::relative(folder, temp).string();
        EXPECT_FALSE(relative.empty() || relative.starts_with("..")) << name << "=" << value;
    }
}

} // namespace
