// The demo window: a small skin with a caption, two options of one group,
// an edit, a combo, a line of Chinese text and a close button with a
// tooltip. It keeps the notifications it received, so
// that a test can watch what a user's clicks and keys did.
#pragma once

#include "platform/dui/window/WindowImplBase.h"

#include <string>
#include <vector>

namespace dui_demo {

struct Notification {
    std::wstring type;
    std::wstring sender;
};

class CDemoWindow : public DuiLib::WindowImplBase {
public:
    // The folder of demo.xml (with a trailing separator).
    static std::wstring SkinFolder();

    const std::vector<Notification>& Notifications() const { return m_notifications; }
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"DuiDemoWnd"; }

private:
    std::vector<Notification> m_notifications;
};

} // namespace dui_demo
