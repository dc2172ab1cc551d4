// The version window: buttons that test the network connection, fetch the
// server's version file, show the installed and the newest version, start
// the separate upgrade program and open the manual. The connection test and
// the download run off the UI thread and report back by message; the
// window waits for neither.
#pragma once

#include "platform/dui/window/WindowImplBase.h"
#include "platform/net/BackgroundTask.h"

#include <mutex>
#include <string>

class SoftVersion : public DuiLib::WindowImplBase {
public:
    SoftVersion();
    ~SoftVersion() override;

    const DuiLib::CDuiString& CurVersion() const { return m_CurVersion; }
    const DuiLib::CDuiString& MaxVersion() const { return m_MaxVersion; }
    const DuiLib::CDuiString& SeverCenterURL() const { return m_SeverCenterURL; }
    bool IsBusy() const { return m_Task.Running(); }
    DuiLib::CPaintManagerUI& PM() { return m_pm; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"SoftVersion"; }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"SoftVersion.xml"); }
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;

private:
    void OnOnline();
    void OnDownVersion();
    void OnIndexVersion();
    void OnStartUpgrade();
    void OnOpenManual();
    void Tell(const wchar_t* key);
    // Starts a worker unless one has not answered yet (false then).
    bool StartTask(net::BackgroundTask::Work work);

    DuiLib::CDuiString m_SeverCenterURL{L"0"};
    DuiLib::CDuiString m_CurVersion{L"0"};
    DuiLib::CDuiString m_MaxVersion{L"0"};
    std::mutex m_ErrorMutex;
    std::string m_DownloadError; // of the last download, set by its worker
    bool m_AnswerDue = false;    // a worker was started whose message has not come yet
    net::BackgroundTask m_Task;  // last: stops before the members it reports to
};
