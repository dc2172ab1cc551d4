// A fresh temporary folder for one test; optionally the program folder
// (where the programs' "./res/..." names are opened) and the working
// directory for the test's duration.
#pragma once

#include "platform/win/ProgramPaths.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace testsupport {

class ScopedTempDir {
public:
    explicit ScopedTempDir(bool makeCurrent = false) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("brisling-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        // This user's alone, as the sockets the tests listen on in it need.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        if (makeCurrent) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
            win::SetProgramFolder(path_);
        }
    }
    ~ScopedTempDir() {
        std::error_code ec;
        if (!previous_.empty()) {
            win::SetProgramFolder({});
            std::filesystem::current_path(previous_, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the folder, creating its parent folders.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
        auto full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

} // namespace testsupport
