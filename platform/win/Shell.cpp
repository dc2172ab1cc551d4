/*
 * Starts desktop helper programs as child processes: the first mouse settings program found on
 * PATH, a URL opener for http and https addresses, and a screen locker. Each launch goes through
 * SpawnAndReap; the opener name is shared state behind its own mutex, copied out before spawning.
 */
#include "platform/win/Shell.h"

#include "platform/win/Processes.h"
#include "platform/win/Text.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace win {

namespace {

std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

bool Spawn(std::vector<std::string> arguments) {
    return SpawnAndReap(std::move(arguments), true);
}

// The desktops' mouse settings programs, in the order they are tried.
const std::vector<std::vector<std::string>>& MouseSettingsPrograms() {
    static const std::vector<std::vector<std::string>> programs{
        {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_mouse"}, {"kcmshell6", "kcm_mouse"},
        {"kcmshell5", "kcm_mouse"},        {"xfce4-mouse-settings"},        {"mate-mouse-properties"},
        {"cinnamon-settings", "mouse"},    {"lxqt-config-input"},
    };
    return programs;
}

// Whether `name` is an executable file in one of PATH's folders.
bool InPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string folders(path);
    std::size_t start = 0;
    // Walks PATH split on ':', running once past the last colon so the final folder is checked;
    // empty entries are skipped. Example: "/usr/bin::/bin" checks /usr/bin and /bin.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code ec;
            // A regular file this process cannot execute does not count.
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::vector<std::string> MouseSettingsCommand() {
    for (const auto& command : MouseSettingsPrograms())
        if (InPath(command.front()))
            return command;
    return {};
}

bool OpenMouseSettings() {
    std::vector<std::string> command = MouseSettingsCommand();
    return !command.empty() && Spawn(std::move(command));
}

bool IsWebAddress(std::wstring_view text) {
    // Any character below 0x20, or 0x7F, makes the text not an address.
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    for (std::wstring_view scheme : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
        if (text.size() > scheme.size() && EqualsNoCase(text.substr(0, scheme.size()), scheme))
            return true;
    }
    return false;
}

void SetUrlOpener(std::string program) {
    std::lock_guard lock(g_openerMutex);
    // An empty name restores the default opener.
    g_opener = program.empty() ? "xdg-open" : std::move(program);
}

bool OpenWebAddress(std::wstring_view url) {
    if (!IsWebAddress(url))
        return false;
    std::string program;
    {
        std::lock_guard lock(g_openerMutex);
        program = g_opener;
    }
    // The address goes to the opener as a single argument, converted to UTF-8.
    return Spawn({program, WideToUtf8(url)});
}

bool LockWorkStation() {
    return Spawn({"xdg-screensaver", "lock"});
}

} // namespace win
