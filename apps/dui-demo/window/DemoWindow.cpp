/*
 * Gives the demo window its skin from a folder fixed at build time, records each notification's
 * type and sender name before the base class handles it, and closes with IDOK when the control
 * named btn_close is clicked.
 */
#include "apps/dui-demo/window/DemoWindow.h"

#include "platform/dui/core/Control.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"

namespace dui_demo {

std::wstring CDemoWindow::SkinFolder() {
    return win::Utf8ToWide(DUI_DEMO_SKIN_DIR);
}

DuiLib::CDuiString CDemoWindow::GetSkinFolder() {
    return DuiLib::CDuiString(SkinFolder().c_str());
}

DuiLib::CDuiString CDemoWindow::GetSkinFile() {
    return DuiLib::CDuiString(L"demo.xml");
}

void CDemoWindow::Notify(DuiLib::TNotifyUI& msg) {
    // A notification without a sender is recorded with an empty sender name.
    m_notifications.push_back(
        Notification{msg.sType.str(), msg.pSender ? msg.pSender->GetName().str() : std::wstring()});
    WindowImplBase::Notify(msg);
}

void CDemoWindow::OnClick(DuiLib::TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName() == L"btn_close")
        Close(win::IDOK);
}

} // namespace dui_demo
