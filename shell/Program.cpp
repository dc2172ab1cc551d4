#include "shell/Program.h"

#include "apply/ApplyWindow.h"
#include "core/Edition.h"
#include "core/Log.h"
#include "keyboard/ui/KeyboardPage.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Autostart.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/TerminationSignals.h"
#include "platform/win/Text.h"
#include "shell/K317MainWnd.h"
#include "shell/ProgramControls.h"
#include "shell/StartFailure.h"
#include "shell/VersionFiles.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace brisling {

namespace {

// What differs between the two programs at their entry.
struct ProgramIdentity {
    const char* program; // lower case: lock, socket, program folder, messages
    const char* title;
};

ProgramIdentity Identity() {
    return IsWrenfold() ? ProgramIdentity{"wrenfold", "Wrenfold"} : ProgramIdentity{"brisling", "Brisling"};
}

// The device pages' applies run under the apply window.
ApplyResult RunPageApply(ApplyWindowRequest request) {
    return RunApplyWindow(std::move(request));
}

// The edition's main window, not yet created.
DuiLib::WindowImplBase* NewMainWindow(const DuiLib::CDuiString& commandLine) {
    if (IsWrenfold()) {
        WrenfoldPages pages;
        pages.mouse = MakeMousePage(RunPageApply);
        pages.keyboard = MakeKeyboardPage();
        pages.pad = std::make_unique<PadUI>(RunPageApply);
        pages.publicLed = std::make_unique<PublicLedUI>();
        pages.macro = std::make_unique<MacroPage>();
        auto* window = new CMainWnd(std::move(pages));
        window->SetCommandLine(commandLine);
        return window;
    }
    auto* window = new CK317MainWnd(MakeMousePage(RunPageApply), std::make_unique<MacroPage>());
    window->SetCommandLine(commandLine);
    return window;
}
constexpr DuiLib::DWORD kMainWndStyle = 0x96C80000;
constexpr int kMainWndWidth = 990;
constexpr int kMainWndHeight = 690;

void PostToMainWindow(win::UINT message) {
    if (win::HWND main = FindMainWindow())
        win::PostMessage(main, message, 0, 0);
}

const char* TransportName() {
    const char* name = std::getenv("HID_TRANSPORT");
    return name && *name ? name : "hidapi";
}

// The temporary files that this program's writes left when a run of it
// ended part-way (killed, or a crash), in the folders it writes them: the
// program folder and its autostart entry's folder (that entry's alone).
// A write of a running program, this one's or another's, is never touched.
void RemoveInterruptedWrites(const std::filesystem::path& folder, const char* program) {
    std::vector<std::filesystem::path> removed = win::RemoveInterruptedWrites(folder, true);
    const std::filesystem::path entry = win::AutostartEntryPath(
        win::GetPrivateProfileString(L"Set", L"SoftName", L"", folder / "res" / "Set.ini"));
    if (!entry.empty())
        for (auto& file : win::RemoveInterruptedWrites(entry.parent_path(), false, entry.filename().string()))
            removed.push_back(std::move(file));
    for (const auto& file : removed)
        std::printf("%s: removed %s, left by a write that did not end\n", program, file.c_str());
}

} // namespace

std::wstring JoinArguments(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    return win::Utf8ToWide(joined);
}

int RunProgram(const ProgramOptions& options) {
    const ProgramIdentity id = Identity();
    const char* kProgram = id.program;
    // The display host goes before the process's static objects do (its
    // services unregister themselves from them), on every way out.
    struct HostRelease {
        ~HostRelease() { DuiLib::SetUIHost(nullptr); }
    } hostRelease;
    const char* host = DuiLib::UIHost().GetName();
    const char* asked = std::getenv("DUI_HOST");
    if (std::strcmp(host, "headless") == 0 && !(asked && std::strcmp(asked, "headless") == 0)) {
        std::fprintf(stderr, "%s: no X11 display (DISPLAY is unset or cannot be opened); %s needs one\n",
                     kProgram, id.title);
        return 1;
    }

    std::string error;
    std::string notice;
    auto instance = win::SingleInstance::Acquire(
        kProgram, [] { PostToMainWindow(WM_ACTIVATE_REQUEST); }, &error, &notice);
    if (!notice.empty())
        std::fprintf(stderr, "%s: %s\n", kProgram, notice.c_str());
    if (!instance) {
        if (error.empty()) {
            // Another instance runs: it comes forward, this one ends.
            const bool taken = win::SingleInstance::SendActivate(kProgram);
            std::printf("%s: already running; %s\n", kProgram,
                        taken ? "brought it forward" : "it did not answer");
            return 0;
        }
        std::fprintf(stderr, "%s: %s; starting without the single-instance check\n", kProgram, error.c_str());
    }

    // A folder named relative to where the user started the program is made
    // and kept there, a bare name (no parent folder of its own) included.
    std::error_code absoluteError;
    std::filesystem::path folder = std::filesystem::absolute(win::ProgramFolderFor(kProgram), absoluteError);
    if (absoluteError)
        folder = win::ProgramFolderFor(kProgram);
    const auto shipped = win::FindShippedTree(options.shippedTrees);
    if (!shipped) {
        std::fprintf(stderr, "%s: the shipped runtime tree (res/) was not found\n", kProgram);
        return 1;
    }
    // The edition's own files first: the shared tree then adds only what is missing.
    std::vector<std::filesystem::path> trees;
    if (!options.editionTrees.empty()) {
        const auto edition = win::FindShippedTree(options.editionTrees);
        if (!edition) {
            std::fprintf(stderr, "%s: the shipped tree of %s's own files was not found\n", kProgram,
                         id.title);
            return 1;
        }
        trees.push_back(*edition);
    }
    trees.push_back(*shipped);
    const auto copied = win::SeedProgramFolder(folder, trees, &error);
    if (!copied) {
        std::fprintf(stderr, "%s: program folder %s: %s\n", kProgram, folder.c_str(), error.c_str());
        // Started from the desktop nobody reads stderr: the display says it too.
        ShowProgramFolderFailure(*shipped, trees.front(), folder, error);
        return 1;
    }
    if (const auto version = win::FindShippedTree(options.versionTrees)) {
        if (!InstallVersionFile(*version, folder, &error))
            std::fprintf(stderr, "%s: version file: %s\n", kProgram, error.c_str());
    } else {
        std::fprintf(stderr, "%s: the shipped version file (Version/) was not found\n", kProgram);
    }
    // Every file of the program is opened by its full path in the folder;
    // the working directory stays the user's.
    win::SetProgramFolder(folder);
    // What a fresh start would read in place of a file the program cannot.
    win::SetShippedTrees(trees);
    DuiLib::CPaintManagerUI::SetResourcePath(
        win::Utf8ToWide((win::ProgramFolder() / "res").string()).c_str());
    RemoveInterruptedWrites(folder, kProgram);
    // Only a folder that was made or filled in is news.
    if (*copied > 0)
        std::printf("%s: program folder %s (%d new file(s) from %s)\n", kProgram, folder.c_str(), *copied,
                    shipped->c_str());
    const char* simDevices = std::getenv("HID_SIM_DEVICES");
    if (std::strcmp(TransportName(), "sim") == 0)
        std::printf("%s: HID transport sim: demo devices from %s\n", kProgram,
                    simDevices ? simDevices : "(none)");
    else
        std::printf("%s: HID transport %s\n", kProgram, TransportName());

    const int open = win::GetPrivateProfileInt(L"Set", L"AutomaticallyOpenEn", 0, win::ProgramPath(kSetIni));
    const int hide = win::GetPrivateProfileInt(L"Set", L"AutomaticallyHideEn", 0, win::ProgramPath(kSetIni));
    // Hidden only into a notification area: without one the window starts
    // shown, and the start options minimise it.
    const bool hidden = HideAtStart(options.commandLine, open, hide) && DuiLib::CTrayIcon::Available();

    RegisterProgramControls();
    DuiLib::WindowImplBase* window = NewMainWindow(DuiLib::CDuiString(options.commandLine));
    // Made hidden and centred first: the window maps once, where it stays.
    // A window that cannot be made deletes itself.
    const win::HWND hwnd = window->Create(nullptr, L"Wrenfold", kMainWndStyle & ~win::WS_VISIBLE, 0, 0, 0,
                                          kMainWndWidth, kMainWndHeight);
    if (!hwnd) {
        std::fprintf(stderr, "%s: the main window could not be created\n", kProgram);
        return 1;
    }
    LogInfo(std::strcmp(TransportName(), "sim") == 0 ? "HID transport: sim (demo devices)"
                                                     : "HID transport: hidapi");
    window->CenterWindow();
    if (!hidden)
        win::ShowWindow(hwnd, win::SW_SHOW);
    {
        win::TerminationSignals signals([](int) { PostToMainWindow(WM_SHUTDOWN_REQUEST); });
        DuiLib::CPaintManagerUI::MessageLoop();
    }
    // The loop also ends when the no-device box is confirmed: the window is
    // destroyed here then, which runs the orderly end.
    if (win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
    Log::instance().stop();
    return 0;
}

} // namespace brisling
