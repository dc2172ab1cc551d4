// The settings and version windows over a main window, and the updater's
// launch.
#include "shell/MainWindowPopups.h"

#include "core/Log.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Processes.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "shell/SoftVersion.h"
#include "shell/UpdateCheck.h"
#include "shell/VersionFiles.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace DuiLib;
using namespace brisling;

namespace {

// The updater is a program of its own, shipped beside the runtime tree.
const std::filesystem::path kUpdaterProgram = "AutoUpdate/AutoUpdate";

// Shows or hides the owner's "tranWnd" dimming layer; a layout without that control is left as it
// is.
void ShowTranWnd(CPaintManagerUI& pm, bool visible) {
    if (CControlUI* tran = pm.FindControl(L"tranWnd"))
        tran->SetVisible(visible);
}

} // namespace

void OpenSettingsWindow(HWND owner, CPaintManagerUI& ownerPm, const SettingDeviceLinks& links,
                        bool updateAvailable) {
    ShowTranWnd(ownerPm, true);
    {
        // The settings object lives only in this block, so it is destroyed before
        // WM_SETTING_CLOSED makes the owner hide the dimming layer and reload its texts.
        Setting setting;
        setting.SetDeviceLinks(links);
        setting.SetUpdateAvailable(updateAvailable);
        if (setting.Create(owner, L"setting", 0x96C80000, 0)) {
            setting.CenterWindow();
            setting.ShowModal();
        }
    }
    // This is sent even when Create failed, so the dimming layer shown above is hidden again in
    // every case.
    win::SendMessage(owner, WM_SETTING_CLOSED, 0, 0);
}

void ShowLocalVersion(CPaintManagerUI& pm) {
    CControlUI* label = pm.FindControl(L"lab_version");
    if (!label)
        return;
    const auto local = ReadLocalVersion(win::ProgramFolder() / "Version" / "LocalVersion.json");
    // An empty text replaces any earlier value when the file cannot be read or parsed.
    label->SetText(local ? win::Utf8ToWide(local->CurVersion).c_str() : L"");
}

void OpenVersionWindow(HWND owner) {
    SoftVersion version;
    if (!version.Create(owner, L"透明窗口演示", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 0, 0,
                        800, 572))
        return;
    version.CenterWindow();
    version.ShowModal();
}

bool StartAutoUpdate(HWND owner, bool tellUser) {
    const std::filesystem::path program = win::ProgramFolder() / kUpdaterProgram;
    const std::vector<int> running = win::FindProcesses(program);
    if (!running.empty()) {
        // It runs already: bring its window forward when it can be found,
        // never start a second copy.
        for (int pid : running)
            if (win::ActivateProcessWindow(pid, L"AutoUpdate"))
                break;
        // True because a copy is already running, whether or not its window could be brought
        // forward.
        return true;
    }
    std::string error;
    if (win::StartProgram(program, {}, &error))
        return true;
    LogInfo(("updater not started: " + error).c_str());
    // A start failure is logged every time; the box is shown only when tellUser is set.
    if (tellUser)
        ShowMsgBox(owner, LanguageText(L"OthersUI", L"msg_caption"),
                   LanguageText(L"OthersUI", L"updater_missing"), 0, DuiLib::CDuiString(),
                   DuiLib::CDuiString());
    return false;
}

bool StartUpdateCheck(net::BackgroundTask& task, HWND window) {
    // The check runs on the task's thread. A cancelled check posts nothing, so once the task is
    // stopped no answer reaches the window.
    return task.Start([window](const std::atomic<bool>& cancel) {
        const bool newer = CheckUpdate({}, &cancel);
        if (!cancel)
            win::PostMessage(window, WM_UPDATE_CHECKED, newer ? 1 : 0, 0);
    });
}
