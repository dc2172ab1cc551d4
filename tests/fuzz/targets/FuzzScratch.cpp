/*
 * Backs the fuzz targets with two temporary folders, each made on first use by a function-local
 * static and removed with its contents at static destruction, plus the headless UI host and a
 * working-directory switch. A target writes its input with WriteScratch, may enter the folder with
 * InScratch, and after each input calls CloseWindows and ClearScratch. The next input then starts
 * from an empty scratch folder, while KeptFolder keeps its contents.
 */
#include "FuzzScratch.h"

#include "platform/win/Text.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzztargets {

namespace {

class Scratch {
public:
    // mkdtemp replaces the trailing XXXXXX of the pattern in place with a unique suffix and
    // creates the folder with mode 0700. A failure throws, so the first call of ScratchFolder or
    // KeptFolder throws too.
    explicit Scratch(const char* name) {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing during static destruction.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch("brisling-fuzz-XXXXXX");
    return scratch.path();
}

std::filesystem::path WriteScratch(const std::filesystem::path& relative, std::string_view bytes) {
    const auto file = ScratchFolder() / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

DuiLib::CDuiString WidePath(const std::filesystem::path& path) {
    return DuiLib::CDuiString(win::Utf8ToWide(path.string()));
}

const std::filesystem::path& KeptFolder() {
    static const Scratch kept("brisling-fuzz-kept-XXXXXX");
    return kept.path();
}

void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

void ClearScratch() {
    std::error_code ec;
    // Only the folder's entries go, not the folder itself; errors, including a failing iterator,
    // are swallowed.
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

DuiLib::CHeadlessHost& FuzzHost() {
    static const std::shared_ptr<DuiLib::CHeadlessHost> host = DuiLib::CHeadlessHost::Install(true);
    return *host;
}

void CloseWindows() {
    for (win::HWND h : win::EnumWindows())
        win::DestroyWindow(h);
    FuzzHost().RunUntilIdle();
}

InScratch::InScratch() {
    std::error_code ec;
    // If reading the current path fails, previous_ stays empty and the destructor leaves the
    // working directory as it is.
    previous_ = std::filesystem::current_path(ec);
    std::filesystem::current_path(ScratchFolder(), ec);
}

InScratch::~InScratch() {
    std::error_code ec;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ec);
}

} // namespace fuzztargets
