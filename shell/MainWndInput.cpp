// Brisling's hub, the system's input: device-interface changes, raw mouse
// input (the receiver's double middle click becomes F13) and the mouse
// messages the pages look at.
#include "core/Log.h"
#include "device/DeviceNotifications.h"
#include "macro/MacroPlayback.h"
#include "platform/win/Desktop.h"
#include "platform/win/RawMouse.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "shell/K317MainWnd.h"
#include "shell/MainWndMenus.h"

#include <string>

using namespace DuiLib;

namespace {

constexpr UINT kF13HoldMs = 50;

} // namespace

LRESULT CK317MainWnd::OnDeviceChange(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = true;
    const DeviceChange* change = DeviceChangeFromMessage(wParam);
    if (!change || change->event == win::DBT_DEVNODES_CHANGED)
        return 0;
    // Only the first top-level collection of a device counts, and only an
    // arrival or removal of an interface.
    const std::wstring upper = win::ToUpper(change->record.interfaceName);
    const std::size_t col = upper.find(L"COL");
    if (col == std::wstring::npos || upper.compare(col + 3, 2, L"01") != 0)
        return 0;
    if (change->event != win::DBT_DEVICEARRIVAL && change->event != win::DBT_DEVICEREMOVECOMPLETE)
        return 0;
    const bool removal = change->event == win::DBT_DEVICEREMOVECOMPLETE;
    const bool changed = static_cast<bool>(m_FindDev.OnDeviceChange(change->event, change->record));
    const auto [vid, pid] = m_FindDev.GetFindDevID();
    if (!changed) {
        LogInfo(removal ? "WM_DEVICECHANGE else DBT_DEVICEREMOVECOMPLETE"
                        : "WM_DEVICECHANGE else DBT_DEVICEARRIVAL");
        return 0;
    }
    LogInfo("WM_DEVICECHANGE isExist && !bfix");
    JumpDev(vid, pid);
    if (removal && !m_totolHavingSum) {
        // The last device went away: playback stops, its windows close.
        MacroPlayback::Instance().StopAll();
        for (const wchar_t* title : {L"MacroMotifyWnd", L"PopColorWnd", L"pubgWnd"})
            if (HWND window = win::FindWindow(nullptr, title))
                win::DestroyWindow(window);
        if (m_pMacroPage->IsRecording())
            m_pMacroPage->CancelRecord();
    }
    // No save command goes to a device that has just gone away.
    return 0;
}

LRESULT CK317MainWnd::OnRawInput(UINT, WPARAM wParam, LPARAM, bool&) {
    const win::RawMouseInput* input = win::RawMouseInputFromMessage(wParam);
    if (!input)
        return 0;
    m_pMacroPage->OnRawMouseButtons(input->buttonFlags);
    if (!(input->buttonFlags & win::RI_MOUSE_MIDDLE_BUTTON_DOWN))
        return 0;
    if (win::ToUpper(input->deviceName).find(kF13Receiver) == std::wstring::npos)
        return 0;
    if (m_MiddleClicks.Press(win::GetTickCount(), win::GetDoubleClickTime()))
        TapF13();
    return 0;
}

void CK317MainWnd::TapF13() {
    // Pressed now, released 50 ms later by a timer of the UI thread.
    win::keybd_event(static_cast<std::uint8_t>(win::VK_F13), kF13Scan, 0);
    win::SetTimer(m_hWnd, kF13UpTimer, kF13HoldMs);
}

LRESULT CK317MainWnd::OnMouseMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hWnd, &pt);
    CControlUI* under = m_pm.FindControl(pt);
    if (uMsg == win::WM_MOUSEMOVE && (!under || m_bNotify != 1))
        return 0;
    m_pMacroPage->OnMainWindowMouse(uMsg, under, bHandled);
    if (bHandled)
        return 0;
    m_pMousePage->OnMainWindowMouse(uMsg, under, bHandled);
    if (uMsg == win::WM_RBUTTONUP && !bHandled)
        OpenEmptyGroupMenu(m_pm, pt);
    return 0;
}
