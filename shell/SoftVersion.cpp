/*
 * Handles the version window: Notify routes button clicks to five actions. The connectivity test
 * and the version-file download run as workers on m_Task and post kOnlineChecked or
 * kVersionDownloaded back to the window. HandleCustomMessage clears m_AnswerDue and shows the
 * notice, so at most one worker's answer is awaited at a time. The download worker hands its error
 * text to the UI thread through m_DownloadError under m_ErrorMutex. Showing the newest version
 * reads the SeverVersion.json that a successful download left in the program folder.
 */
#include "shell/SoftVersion.h"

#include "core/Log.h"
#include "platform/dui/core/Control.h"
#include "platform/net/Connectivity.h"
#include "platform/net/Download.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Processes.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "shell/VersionFiles.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

#include <utility>

using namespace DuiLib;

namespace {

// The window's own messages from its workers.
constexpr UINT kOnlineChecked = 2090;     // wParam the connectivity
constexpr UINT kVersionDownloaded = 2091; // wParam 1 stored

constexpr const char* kUpgradeProgram = "Upgrade";
constexpr const char* kServerVersionFile = "SeverVersion.json";
// Passed as the download's byte limit: 64 * 1024 = 65536 bytes, far above what a version file
// needs.
constexpr std::uint64_t kMaxVersionFileBytes = 64 * 1024;

// Looks the key up in the "OthersUI" section of the current language.
std::wstring Text(const wchar_t* key) {
    return LanguageText(L"OthersUI", key).str();
}

} // namespace

SoftVersion::SoftVersion() = default;

// The worker is stopped before the window goes, because the download worker writes m_DownloadError
// through this and posts to m_hWnd.
SoftVersion::~SoftVersion() {
    m_Task.Stop();
    if (m_hWnd && win::IsWindow(m_hWnd))
        win::DestroyWindow(m_hWnd);
}

void SoftVersion::Tell(const wchar_t* key) {
    // The program's own box, on the skin of every other notice.
    ShowMsgBox(m_hWnd, Text(L"msg_caption"), Text(key), 0, CDuiString(), CDuiString());
}

void SoftVersion::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"closebtn")
            Close();
        else if (name == L"btn_Online")
            OnOnline();
        else if (name == L"btn_DownVersion")
            OnDownVersion();
        else if (name == L"btn_IndexVersion")
            OnIndexVersion();
        else if (name == L"btn_StartUpdata")
            OnStartUpgrade();
        else if (name == L"btn_OpenPdf")
            OnOpenManual();
    }
    // Always forwarded, including clicks handled above, so the base class still sees every
    // notification.
    WindowImplBase::Notify(msg);
}

// A click made while a worker's message is still due returns false and is dropped; m_AnswerDue
// goes back to false only in HandleCustomMessage.
bool SoftVersion::StartTask(net::BackgroundTask::Work work) {
    if (m_AnswerDue)
        return false; // the worker under way has not answered yet
    // The last worker has answered: its thread is at its end.
    m_Task.Stop();
    // When Start fails, m_AnswerDue stays false, so the next click may try again.
    m_AnswerDue = m_Task.Start(std::move(work));
    return m_AnswerDue;
}

void SoftVersion::OnOnline() {
    // The worker gets a copy of the handle and posts to it without reading the window's members.
    const HWND self = m_hWnd;
    StartTask([self](const std::atomic<bool>&) {
        const net::Connectivity answer = net::QueryConnectivity();
        // The enum travels as the WPARAM and is cast back in HandleCustomMessage.
        win::PostMessage(self, kOnlineChecked, static_cast<WPARAM>(answer), 0);
    });
}

void SoftVersion::OnDownVersion() {
    // When the local file is missing or malformed, the values from the last read stay, or the
    // initial "0" before any read.
    if (const auto local = ReadLocalVersion(win::ProgramFolder() / "Version" / "LocalVersion.json")) {
        m_CurVersion = win::Utf8ToWide(local->CurVersion).c_str();
        m_SeverCenterURL = win::Utf8ToWide(local->SeverCenterURL).c_str();
    }
    // Converted on the UI thread; the worker captures its own copy of the address.
    const std::string url = win::WideToUtf8(m_SeverCenterURL.str());
    if (!win::IsWebAddress(m_SeverCenterURL.str())) {
        Tell(L"version_no_server");
        return;
    }
    const HWND self = m_hWnd;
    const std::filesystem::path target = win::ProgramFolder() / kServerVersionFile;
    // this is captured only to store the download error.
    StartTask([this, self, url, target](const std::atomic<bool>& cancel) {
        net::RequestLimits limits;
        limits.maxBytes = kMaxVersionFileBytes;
        // Only a version file replaces the one there.
        const auto isVersionFile = [](const std::filesystem::path& file, std::string* why) {
            if (ReadMaxVersion(file))
                return true;
            *why = "not a server version file";
            return false;
        };
        const net::DownloadResult result = net::DownloadFileAs(url, target, limits, isVersionFile, &cancel);
        {
            // Under the mutex, because HandleCustomMessage reads this string on the UI thread.
            std::lock_guard lock(m_ErrorMutex);
            m_DownloadError = result.error;
        }
        // A cancelled download posts nothing; cancellation comes from m_Task.Stop, as in the
        // destructor.
        if (!cancel)
            win::PostMessage(self, kVersionDownloaded, result.ok ? 1 : 0, 0);
    });
}

void SoftVersion::OnIndexVersion() {
    // On a missing or malformed file the previous m_MaxVersion stays and the user is told; the
    // label below is updated either way.
    if (const auto latest = ReadMaxVersion(win::ProgramFolder() / kServerVersionFile))
        m_MaxVersion = win::Utf8ToWide(*latest).c_str();
    else
        Tell(L"version_file_missing");
    // Example: with a pattern holding two "%s", the current and newest versions fill them in
    // order, each "0" until it has been read.
    if (CControlUI* label = m_pm.FindControl(L"lab_IndexVersion"))
        label->SetText(
            FormatVersionLine(Text(L"version_line"), m_CurVersion.str(), m_MaxVersion.str()).c_str());
}

void SoftVersion::OnStartUpgrade() {
    std::string error;
    // No arguments are passed; on failure StartProgram fills error, which is logged below.
    if (win::StartProgram(win::ProgramFolder() / kUpgradeProgram, {}, &error)) {
        // The upgrade replaces the program: end it in order.
        if (HWND main = brisling::FindMainWindow())
            win::PostMessage(main, brisling::WM_SHUTDOWN_REQUEST, 0, 0);
        // The shutdown request is posted first; this window then closes as well.
        Close();
        return;
    }
    LogInfo(("upgrade not started: " + error).c_str());
    Tell(L"upgrade_missing");
}

void SoftVersion::OnOpenManual() {
    // The manual's address is the button's own text from the skin.
    CControlUI* button = m_pm.FindControl(L"btn_OpenPdf");
    // Only web addresses are opened, by the desktop's browser.
    if (button && !win::OpenWebAddress(button->GetText().str()))
        LogInfo("manual not opened");
}

LRESULT SoftVersion::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = false;
    // Cleared for both answers before any notice is shown, so the next click may start a new
    // worker.
    if (uMsg == kOnlineChecked || uMsg == kVersionDownloaded)
        m_AnswerDue = false;
    if (uMsg == kOnlineChecked) {
        // Any value other than Online or Offline reports an unknown state.
        switch (static_cast<net::Connectivity>(wParam)) {
        case net::Connectivity::Online:
            Tell(L"net_online");
            break;
        case net::Connectivity::Offline:
            Tell(L"net_offline");
            break;
        default:
            Tell(L"net_unknown");
            break;
        }
        bHandled = true;
    } else if (uMsg == kVersionDownloaded) {
        // 1 means the file was stored; success shows no notice, only a failure is logged and told.
        if (wParam != 1) {
            std::string error;
            {
                std::lock_guard lock(m_ErrorMutex);
                error = m_DownloadError;
            }
            LogInfo(("server version file not stored: " + error).c_str());
            Tell(L"version_download_failed");
        }
        bHandled = true;
    }
    // Other messages keep bHandled false and go on to the base class.
    return 0;
}
