#include "platform/win/Shell.h"

#include "platform/win/Processes.h"
#include "platform/win/Text.h"

#include <mutex>
#include <vector>

namespace win {

namespace {

std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

bool Spawn(std::vector<std::string> arguments) {
    return SpawnAndReap(std::move(arguments), true);
}

} // namespace

bool IsWebAddress(std::wstring_view text) {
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
    return Spawn({program, WideToUtf8(url)});
}

bool LockWorkStation() {
    return Spawn({"xdg-screensaver", "lock"});
}

} // namespace win
