#include "platform/win/Autostart.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

namespace win {

namespace {

bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20)
            return false;
    return true;
}

fs::path ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && *config && fs::path(config).is_absolute())
        return config;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config";
}

// Quotes a path for an Exec line: inside double quotes, ", `, $ and \ are
// escaped with a backslash.
std::string QuoteExec(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The line that marks an entry as written here. An entry without it
// belongs to another program (or to the user) and is never replaced or
// removed.
constexpr const char* kOwnerKey = "X-Run-Value=";

bool IsOurEntry(const fs::path& entry) {
    const auto bytes = ReadFileBytes(entry);
    if (!bytes)
        return false;
    std::istringstream lines(*bytes);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kOwnerKey, 0) == 0)
            return true;
    return false;
}

} // namespace

fs::path AutostartEntryPath(const std::wstring& name) {
    if (!IsPlainFileName(name))
        return {};
    return ConfigHome() / "autostart" / (WideToUtf8(name) + ".desktop");
}

int SetAutoStart(bool enable, const std::wstring& name, bool hidden, const fs::path& program) {
    const fs::path entry = AutostartEntryPath(name);
    if (entry.empty())
        return 0;
    std::error_code ec;
    const bool exists = fs::exists(entry, ec);
    if (exists && !IsOurEntry(entry))
        return 0;
    if (!enable) {
        if (!exists)
            return -1;
        return fs::remove(entry, ec) ? 1 : 0;
    }
    std::string exec = QuoteExec(program.string());
    if (hidden)
        exec += " -silent";
    std::ostringstream text;
    text << "[Desktop Entry]\nType=Application\nName=" << WideToUtf8(name) << "\nExec=" << exec
         << "\nX-GNOME-Autostart-enabled=true\n"
         << kOwnerKey << WideToUtf8(name) << "\n";
    fs::create_directories(entry.parent_path(), ec);
    return WriteFileAtomic(entry, text.str()) ? 1 : 0;
}

std::wstring AutostartCommand(const std::wstring& name) {
    const fs::path entry = AutostartEntryPath(name);
    if (entry.empty())
        return L"";
    const auto bytes = ReadFileBytes(entry);
    if (!bytes)
        return L"";
    std::istringstream lines(*bytes);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0)
            return Utf8ToWide(line.substr(5));
    return L"";
}

fs::path CurrentProgramPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

} // namespace win
