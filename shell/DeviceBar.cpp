// The device bar and the device selection: which device is selected at
// start, after a click, after a device arrives or goes away, and what
// selecting one does.
#include "core/Log.h"
#include "device/DeviceNotifications.h"
#include "device/DeviceTarget.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "shell/BarSelection.h"
#include "shell/DeviceButton.h"
#include "shell/K317MainWnd.h"
#include "shell/StartupRules.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MsgWnd.h"

#include <algorithm>
#include <cstdio>

using namespace DuiLib;

namespace {

// The button name of entry index; index 3 gives "btn_display3". SelectDevice finds clicks by
// comparing against these names.
CDuiString DisplayButtonName(int index) {
    return CDuiString(L"btn_display" + std::to_wstring(index));
}

// A control missing from the layout is skipped silently, here and in SetEnabled.
void SetVisible(CPaintManagerUI& pm, const wchar_t* name, bool visible) {
    if (CControlUI* control = pm.FindControl(name))
        control->SetVisible(visible);
}

void SetEnabled(CPaintManagerUI& pm, const wchar_t* name, bool enabled) {
    if (CControlUI* control = pm.FindControl(name))
        control->SetEnabled(enabled);
}

} // namespace

// False for negative or out-of-range indices and for entries whose Exist is not 1.
bool CK317MainWnd::IsPresent(int device) const {
    return device >= 0 && device < static_cast<int>(m_FindDev.m_QorDeive.size()) &&
           m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].Exist == 1;
}

// Any top-level window titled "setting" counts as the settings window being open.
bool CK317MainWnd::IsSettingOpen() const {
    return win::FindWindow(nullptr, L"setting") != nullptr;
}

// The stored pointer is returned only while its handle is still a live window, because the box can
// close and go away on its own.
CMsgWnd* CK317MainWnd::NoDeviceBox() const {
    return m_hNoDevMsgWnd && win::IsWindow(m_hNoDevMsgWnd) ? m_pNoDevMsgWnd : nullptr;
}

ChipEntry* CK317MainWnd::RecordForKey(const CDuiString& key) {
    for (ChipEntry& record : m_FindDev.m_ChipList)
        if (record.ChipString == key)
            return &record;
    return nullptr;
}

// g_hDevWr becomes the invalid handle and m_SelIsStore 0 whenever the selection is not a present
// entry.
void CK317MainWnd::SetWriteHandle() {
    // Only a present device's handle is ever the write handle.
    const bool present = IsPresent(m_SelDevice);
    const DevEntry* entry = present ? &m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)] : nullptr;
    g_hDevWr = entry ? entry->hDevWr : hid::kInvalidHandle;
    m_SelIsStore = entry ? entry->IsStore : 0;
}

void CK317MainWnd::OnInitFindDev() {
    // Notifications are registered once; the list is scanned here (start)
    // and on hot-plug only.
    RegisterDeviceNotifications(m_hWnd);
    m_FindDev.InitDevList();
    LoadAllDeviceConfigs();
}

// The configs are sized to the device list so that DeviceConfig(i) belongs to entry i. The
// snapshot is published once, after every entry is loaded.
void CK317MainWnd::LoadAllDeviceConfigs() {
    const auto& entries = m_FindDev.m_QorDeive;
    m_DevMouseConfigs.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        LoadDeviceConfig(static_cast<int>(i));
    PublishDeviceSnapshot();
}

MouseConfigData* CK317MainWnd::DeviceConfig(int index) {
    if (index < 0 || index >= static_cast<int>(m_DevMouseConfigs.size()))
        return nullptr;
    return &m_DevMouseConfigs[static_cast<std::size_t>(index)];
}

// The snapshot is published even when no reader is set up; a reader is set up only for a present
// mouse. Its folder is the mouse dock path followed by the entry's folder, in UTF-8.
void CK317MainWnd::UpdateDevResponThread() {
    PublishDeviceSnapshot();
    if (!IsPresent(m_SelDevice))
        return;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)];
    if (entry.DevType != DeviceKind::Mouse)
        return;
    ReaderSetup setup;
    setup.deviceId = m_SelDevice;
    setup.readHandle = entry.hDevRd;
    setup.devType = DeviceKindNumber(entry.DevType);
    setup.isStore = entry.IsStore;
    setup.inputLength = entry.Caps.InputReportByteLength;
    setup.folder = win::WideToUtf8(win::ProgramPathW(kMouseDock)) + win::WideToUtf8(entry.DevFolder.str());
    m_EventThreads->SelectDevice(setup);
}

void CK317MainWnd::ResetSummaryUiDev() {
    // One selection for the tile, the page, Set.ini and every write: the
    // device selected stays while it is present; otherwise the remembered
    // one, else the first of the bar.
    BarSelection bar = ChooseBarSelection(m_FindDev.m_QorDeive, m_FindDev.m_ChipList, m_SelDevice, [this] {
        return ChooseRememberedDevice(m_FindDev, win::ProgramPath(kSetIni));
    });
    m_PresentDevs = std::move(bar.present);
    m_AbsentDevs = std::move(bar.absent);
    // The number of devices in the bar is reduced to a 0/1 flag; BuildDeviceLayout and the branch
    // below read it, so it must be set first.
    m_totolHavingSum = m_PresentDevs.empty() ? 0 : 1;
    if (!m_PresentDevs.empty()) {
        m_SelDevice = bar.selected;
        // The selected device's record is marked with Tail 1 and Head pointing at the entry.
        if (ChipEntry* record =
                RecordForKey(m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)].ChipString)) {
            record->Tail = 1;
            record->Head = m_SelDevice;
        }
        SetVisible(m_pm, L"deviceOption", false);
    }
    // Built before either branch, so the bar shows the new selection, or no selection when the bar
    // is empty.
    BuildDeviceLayout();

    if (m_totolHavingSum == 1) {
        // The mouse page is in its resetting state only while the controls are re-enabled, and
        // leaves it before any page is opened below.
        m_pMousePage->SetResetting(true);
        SetEnabled(m_pm, L"btn_Mac", true);
        SetEnabled(m_pm, L"btn_Null", true);
        SetVisible(m_pm, L"blackWnd", false);
        SelectNavigationPage();
        SetEnabled(m_pm, L"ver_mousepage", true);
        CloseNoDeviceBox();
        m_bNoDeviceBoxDue = false;
        SetWriteHandle();
        SetEnabled(m_pm, L"deviceOption", true);
        // Written once the window shows its first frame (at once later on):
        // a start draws its window before it writes to the disk.
        m_pm.RunAfterFirstFrame([this] { RememberSelection(); });
        m_pMousePage->SetResetting(false);
        // The page shows the selected device, whatever chose it (a click, a
        // device that came or went, the start).
        if (m_PageDevice != m_SelDevice) {
            ClickDevice(m_SelDevice, L"ClickDevice");
            UpdateDevResponThread();
        }
    } else if (!IsSettingOpen()) {
        SetEnabled(m_pm, L"btn_Mac", false);
        SetEnabled(m_pm, L"btn_Null", false);
        SetEnabled(m_pm, L"ver_mousepage", false);
        if (auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main")))
            tab->SelectItem(0);
        SetVisible(m_pm, L"deviceOption", false);
        SetWriteHandle();
        // The main window's rectangle is read only when empty, and it is cleared to zero width at
        // the end. The next unplug therefore reads it afresh, for ShowNoDeviceBox to centre on.
        if (win::IsRectEmpty(m_rcMain))
            win::GetWindowRect(m_hWnd, &m_rcMain);
        if (m_pMousePage->IsApplying()) {
            // One unplug, one box at a time: the apply says first what became
            // of the write, then the box asks for a device (WM_APPLY_ENDED).
            m_bNoDeviceBoxDue = true;
        } else if (!m_bHidden && !NoDeviceBox()) {
            SetVisible(m_pm, L"blackWnd", true);
            ShowNoDeviceBox();
        }
        m_rcMain.left = m_rcMain.right = 0;
    }
}

// The last selected option of the group wins, because the loop does not stop at a match; with none
// selected, the first option is taken. Deselecting and reselecting with notification makes the
// page respond as it would to a click.
void CK317MainWnd::SelectNavigationPage() {
    std::vector<CControlUI*>* group = m_pm.GetOptionGroup(L"navigation_bar");
    if (!group || group->empty())
        return;
    COptionUI* chosen = nullptr;
    for (CControlUI* control : *group)
        if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"));
            option && option->IsSelected())
            chosen = option;
    if (!chosen)
        chosen = static_cast<COptionUI*>(group->front()->GetInterface(L"Option"));
    if (!chosen)
        return;
    chosen->SetSelectedTextColor(chosen->GetSelectedTextColor());
    chosen->Selected(false, true);
    chosen->Selected(true, true);
}

// When Create fails nothing is stored, so NoDeviceBox stays null. The box is centred on m_rcMain:
// a main window spanning 100 to 900 and a box 400 wide give left = 100 + (800 - 400) / 2 = 300.
void CK317MainWnd::ShowNoDeviceBox() {
    auto* box = new CMsgWnd(2, 1);
    HWND hwnd = box->Create(m_hWnd, L"msgwnd", win::WS_POPUP | win::WS_CLIPCHILDREN, win::WS_EX_TOOLWINDOW);
    if (!hwnd)
        return; // the window deleted itself
    m_pNoDevMsgWnd = box;
    m_hNoDevMsgWnd = hwnd;
    box->SetTitle(LanguageText(L"Mouse", L"Tip"));
    box->SetMsg(LanguageText(L"Mouse", L"NoDevice"));
    box->ShowWindow(true, true);
    RECT rcBox{};
    win::GetWindowRect(hwnd, &rcBox);
    const int width = rcBox.right - rcBox.left;
    const int height = rcBox.bottom - rcBox.top;
    const int left = m_rcMain.left + (m_rcMain.right - m_rcMain.left - width) / 2;
    const int top = m_rcMain.top + (m_rcMain.bottom - m_rcMain.top - height) / 2;
    win::MoveWindow(hwnd, left, top, width, height, true);
}

// Destroyed only while visible, but both stored handles are cleared in every case.
void CK317MainWnd::CloseNoDeviceBox() {
    if (NoDeviceBox() && win::IsWindowVisible(m_hNoDevMsgWnd))
        win::DestroyWindow(m_hNoDevMsgWnd);
    m_pNoDevMsgWnd = nullptr;
    m_hNoDevMsgWnd = nullptr;
}

// A click on a present device that this program cannot configure returns with nothing changed. A
// name that matches no button also leaves the selection alone, but the steps below still run for
// the current device. m_OldDevice changes only on a match.
void CK317MainWnd::SelectDevice(const CDuiString& buttonName) {
    const int count = static_cast<int>(m_FindDev.m_QorDeive.size());
    for (int i = 0; i < count; ++i) {
        if (buttonName == DisplayButtonName(i)) {
            if (!IsConfigurable(i))
                return; // no page of this program for it: the selection stays
            m_OldDevice = m_SelDevice;
            m_SelDevice = i;
            break;
        }
    }
    if (m_SelDevice < 0 || m_SelDevice >= count)
        return;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)];
    if (ChipEntry* record = RecordForKey(entry.ChipString)) {
        record->Tail = 1;
        record->Head = m_SelDevice;
    }
    RememberSelection();
    if (entry.DevType == DeviceKind::Mouse) {
        if (auto* tab = static_cast<COptionUI*>(m_pm.FindControl(L"btn_Null"))) {
            tab->SetVisible(true);
            tab->Selected(true, true);
            tab->SetToolTip(entry.UITextName);
        }
        m_CurPageBtn = L"btn_Null";
    }
    SetWriteHandle();
    SetVisible(m_pm, L"deviceOption", false);
    ClickDevice(m_SelDevice, L"ClickDevice");
    UpdateDevResponThread();
    // Runs last: the device is present, so the selection stays, and ClickDevice has already set
    // m_PageDevice, so the page is not opened twice.
    ResetSummaryUiDev();
}

// Sets m_DevicePageOpen, which RouteNotify requires before passing anything to the mouse page.
void CK317MainWnd::ClickDevice(int index, const wchar_t* eventName) {
    if (!IsConfigurable(index))
        return;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(index)];
    m_DevicePageOpen = 1;
    OpenDevicePage(eventName, entry);
}

bool CK317MainWnd::IsConfigurable(int device) const {
    return IsPresent(device) &&
           m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].DevType == DeviceKind::Mouse;
}

// For selection 2 with chip key K, the Device section gets K=2, KEn=1 and curDeviceID=2; an empty
// key writes only curDeviceID. Nothing is written for a device that is not configurable.
void CK317MainWnd::RememberSelection() {
    if (!IsConfigurable(m_SelDevice))
        return;
    const std::wstring key = m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)].ChipString.str();
    const std::wstring index = std::to_wstring(m_SelDevice);
    // One rewrite of the file for the three keys.
    std::vector<win::ProfileWrite> writes;
    if (!key.empty()) {
        writes.push_back({L"Device", key, index});
        writes.push_back({L"Device", key + L"En", L"1"});
    }
    writes.push_back({L"Device", L"curDeviceID", index});
    win::WritePrivateProfileStrings(writes, win::ProgramPath(kSetIni));
}

// Only "ClickDevice" and "ClickOption" do anything; a null or any other name is ignored. Opening
// records m_PageDevice and keeps the page's control names for RouteNotify.
void CK317MainWnd::OpenDevicePage(const wchar_t* eventName, const DevEntry& entry) {
    const std::wstring event = eventName ? eventName : L"";
    if (event == L"ClickDevice") {
        SelectedDevice device;
        device.index = m_SelDevice;
        device.key = EntryKey(entry);
        device.kind = DeviceKindNumber(entry.DevType);
        device.vid = entry.Vid;
        device.pid = entry.Pid;
        device.isStore = entry.IsStore;
        device.folder = entry.DevFolder;
        device.devicePath = CDuiString(win::ProgramPathW(kMouseDock) + entry.DevFolder.str());
        device.displayName = entry.UITextName;
        m_PageDevice = m_SelDevice;
        m_MousePageCtrlNames = m_pMousePage->OpenDevice(device);
        SendMessage(brisling::WM_DeviceConfig, DeviceKindNumber(DeviceKind::Mouse), 1);
    } else if (event == L"ClickOption") {
        m_pMousePage->RefreshDevice();
    }
}

// vid and pid are only logged. The configs are reloaded for the changed list before the selection
// is chosen again.
void CK317MainWnd::JumpDev(int vid, int pid) {
    LogInfo("findDevID.first=%d,findDevID.second=%d", vid, pid);
    LoadAllDeviceConfigs();
    LogInfo("ResetSummaryUiDev front：oldDevice=%d,SelDevice=%d", m_OldDevice, m_SelDevice);
    ResetSummaryUiDev();
    LogInfo("ResetSummaryUiDev last：oldDevice=%d,SelDevice=%d", m_OldDevice, m_SelDevice);
    // The page followed the selection inside ResetSummaryUiDev and shows
    // the profile its device keeps: a device coming or going elsewhere
    // leaves it alone.
    if (m_SelDevice != m_OldDevice && IsPresent(m_SelDevice)) {
        LogInfo("JumpDev ：oldDevice=%d,SelDevice=%d", m_OldDevice, m_SelDevice);
        m_OldDevice = m_SelDevice;
    }
    UpdateDevResponThread();
    const bool present = IsPresent(m_SelDevice);
    const DevEntry* entry = present ? &m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)] : nullptr;
    LogInfo(
        "totolHavingSum=%d,m_FindDev.m_QorDeive[SelDevice].Exist=%d,m_FindDev.m_QorDeive[SelDevice].Vid = "
        "%d,m_FindDev.m_QorDeive[SelDevice].Pid = %d,findDevID.first=%d,findDevID.second=%d",
        m_totolHavingSum, present ? 1 : 0, entry ? entry->Vid : 0, entry ? entry->Pid : 0, vid, pid);
}

// While btn_Mac is selected the macro page gets every notification. The mouse page gets only those
// from "MouseDevice" or from the controls it returned when opened, and only when btn_Null is
// selected, a page is open, and the sender's name does not contain "btn_display".
void CK317MainWnd::RouteNotify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const auto selected = [&](const wchar_t* option) {
        auto* control = static_cast<COptionUI*>(m_pm.FindControl(option));
        return control && control->IsSelected();
    };
    if (selected(L"btn_Mac")) {
        m_pMacroPage->Notify(msg);
        return;
    }
    if (!selected(L"btn_Null") || name.Find(L"btn_display") >= 0 || !m_DevicePageOpen || !msg.pSender)
        return;
    if (name == L"MouseDevice" || std::find(m_MousePageCtrlNames.begin(), m_MousePageCtrlNames.end(), name) !=
                                      m_MousePageCtrlNames.end())
        m_pMousePage->OnNotify(msg);
}

void CK317MainWnd::BuildDeviceLayout() {
    if (CControlUI* hint = m_pm.FindControl(L"Choose_first"))
        hint->SetText(LanguageText(L"Mouse", L"Choose_first"));
    auto* bar = static_cast<CContainerUI*>(m_pm.FindControl(L"layout_device"));
    if (!bar)
        return;
    // -1 when the bar is empty, so no button shows pressed.
    const int selected = m_totolHavingSum ? m_SelDevice : -1;
    // Skips the rebuild when the bar already shows the same devices with the same one pressed, so
    // repeated resets do not recreate the buttons.
    if (m_BarDevices == m_PresentDevs && m_BarSelected == selected)
        return; // the bar shows these devices already
    m_BarDevices = m_PresentDevs;
    m_BarSelected = selected;
    bar->RemoveAll();
    const auto& entries = m_FindDev.m_QorDeive;
    for (const auto& row : DeviceBarRows(m_PresentDevs)) {
        auto* line = new CHorizontalLayoutUI;
        // Every row takes the first entry's Height, or 100 when the device list is empty.
        line->SetFixedHeight(entries.empty() ? 100 : entries.front().Height);
        bar->Add(line);
        for (int d : row) {
            const DevEntry& entry = entries[static_cast<std::size_t>(d)];
            // The selected device shows its pressed picture.
            CButtonUI* button = MakeDeviceButton(entry, DisplayButtonName(d), d == selected);
            line->Add(button);
        }
    }
}
