// The settings and version windows over the main window, the update check
// and the updater's launch.
#include "core/Log.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Processes.h"
#include "platform/win/Text.h"
#include "shell/K317MainWnd.h"
#include "shell/Setting.h"
#include "shell/SoftVersion.h"
#include "shell/UpdateCheck.h"
#include "shell/uikit/BrislingMessages.h"

#include <filesystem>

using namespace DuiLib;
using namespace brisling;

namespace {

// The updater is a program of its own, shipped beside the runtime tree.
const std::filesystem::path kUpdaterProgram = "AutoUpdate/AutoUpdate";

void ShowTranWnd(CPaintManagerUI& pm, bool visible) {
    if (CControlUI* tran = pm.FindControl(L"tranWnd"))
        tran->SetVisible(visible);
}

} // namespace

void CK317MainWnd::OpenSettings() {
    ShowTranWnd(m_pm, true);
    {
        Setting setting;
        setting.SetDeviceLinks(
            {&m_SelDevice, &m_OldDevice, &m_PresentDevs, &m_AbsentDevs, &m_FindDev.m_QorDeive});
        setting.SetUpdateAvailable(m_bUpdateAvailable);
        if (setting.Create(m_hWnd, L"setting", 0x96C80000, 0)) {
            setting.CenterWindow();
            setting.ShowModal();
        }
    }
    SendMessage(WM_SETTING_CLOSED, 0, 0);
}

void CK317MainWnd::OpenVersionWindow() {
    SoftVersion version;
    if (!version.Create(m_hWnd, L"透明窗口演示", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 0, 0,
                        800, 572))
        return;
    version.CenterWindow();
    version.ShowModal();
}

void CK317MainWnd::OnCheckUpdate(WPARAM wParam) {
    if (wParam == 1) {
        StartAutoUpdate();
        return;
    }
    // The server is asked off the UI thread; the answer comes back as
    // WM_UPDATE_CHECKED. A check already under way is not doubled.
    const HWND self = m_hWnd;
    m_UpdateTask.Start([self](const std::atomic<bool>& cancel) {
        const bool newer = CheckUpdate({}, &cancel);
        if (!cancel)
            win::PostMessage(self, WM_UPDATE_CHECKED, newer ? 1 : 0, 0);
    });
}

void CK317MainWnd::OnUpdateChecked(bool updateAvailable) {
    m_bUpdateAvailable = updateAvailable;
    if (updateAvailable)
        StartAutoUpdate();
}

void CK317MainWnd::StartAutoUpdate() {
    const std::filesystem::path program = std::filesystem::absolute(kUpdaterProgram);
    const std::vector<int> running = win::FindProcesses(program);
    if (!running.empty()) {
        // It runs already: bring its window forward when it can be found,
        // never start a second copy.
        for (int pid : running)
            if (win::ActivateProcessWindow(pid, L"AutoUpdate"))
                break;
        return;
    }
    std::string error;
    if (win::StartProgram(program, {}, &error))
        return;
    LogInfo(("updater not started: " + error).c_str());
    win::MessageBox(m_hWnd, LanguageText(L"OthersUI", L"updater_missing").str(),
                    LanguageText(L"OthersUI", L"msg_caption").str(), win::MB_OK);
}
