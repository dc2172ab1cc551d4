// Wrenfold's device tabs and device selection: the device list with one
// settings record, one key map and one reader per present device, the row
// of device buttons, the shared-lighting membership in res/Set.ini, the tab
// buttons and which page a notification goes to.
#include "device/DeviceNotifications.h"
#include "device/DeviceTarget.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "shell/DeviceButton.h"
#include "shell/MainWndMenus.h"
#include "shell/ShellFiles.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"

#include <algorithm>
#include <array>

using namespace DuiLib;
using namespace brisling;
using namespace wrenfold;

namespace {

constexpr LPARAM kLoad = 1;
constexpr LPARAM kStore = 2;

// What a device kind chooses: tab button, "tab_main" item and dock folder.
struct KindRow {
    int kind;
    const wchar_t* tabButton;
    int tabItem;
    const wchar_t* dock;
};
constexpr std::array<KindRow, 3> kKinds{{
    {kMouse, L"btn_Null", 2, kMouseDock},
    {kKeyboard, L"btn_kb", 3, kKeyboardDock},
    {kPad, L"btn_pad", 4, kPadDock},
}};

const KindRow* RowOf(int kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

CDuiString TileButtonName(int n) {
    return CDuiString(L"btn_display" + std::to_wstring(n));
}

std::filesystem::path DockFolder(const KindRow& row, const DevEntry& entry) {
    return win::WideToUtf8(win::ProgramPathW(row.dock)) + win::WideToUtf8(entry.DevFolder.str());
}

void SetTabEnabled(CPaintManagerUI& pm, const wchar_t* name, bool enabled) {
    if (CControlUI* control = pm.FindControl(name))
        control->SetEnabled(enabled);
}

void SelectDeviceTab(CPaintManagerUI& pm, int item) {
    if (auto* tab = static_cast<CTabLayoutUI*>(pm.FindControl(L"tab_main")))
        tab->SelectItem(item);
}

COptionUI* Option(CPaintManagerUI& pm, const wchar_t* name) {
    return static_cast<COptionUI*>(pm.FindControl(name));
}

bool IsSelected(CPaintManagerUI& pm, const wchar_t* name) {
    COptionUI* option = Option(pm, name);
    return option && option->IsSelected();
}

bool Contains(const std::vector<CDuiString>& names, const CDuiString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool CMainWnd::IsPresent(int index) const {
    return index >= 0 && index < static_cast<int>(m_FindDev.m_QorDeive.size()) &&
           m_FindDev.m_QorDeive[static_cast<std::size_t>(index)].Exist == 1;
}

int CMainWnd::KindOf(int index) const {
    if (index < 0 || index >= static_cast<int>(m_FindDev.m_QorDeive.size()))
        return 0;
    return DeviceKindNumber(m_FindDev.m_QorDeive[static_cast<std::size_t>(index)].DevType);
}

int CMainWnd::SelectedOfKind(int kind) const {
    return kind == kMouse ? m_SelMouseIndex : kind == kKeyboard ? m_SelKBIndex : m_SelPadIndex;
}

MouseConfigData* CMainWnd::MouseRecord(int index) {
    if (index < 0 || index >= static_cast<int>(m_MouseConfigs.size()))
        return nullptr;
    return &m_MouseConfigs[static_cast<std::size_t>(index)];
}

const KBConfigData* CMainWnd::KeyboardRecord(int index) const {
    if (index >= static_cast<int>(m_KBConfigs.size()) || !IsPresent(index) || KindOf(index) != kKeyboard)
        return nullptr;
    return &m_KBConfigs[static_cast<std::size_t>(index)];
}

const PadConfigData* CMainWnd::PadRecord(int index) const {
    if (index >= static_cast<int>(m_PadConfigs.size()) || !IsPresent(index) || KindOf(index) != kPad)
        return nullptr;
    return &m_PadConfigs[static_cast<std::size_t>(index)];
}

const DeviceKeyMaps* CMainWnd::KeyMapsOf(int index) const {
    if (index < 0 || index >= static_cast<int>(m_KeyMaps.size()))
        return nullptr;
    return &m_KeyMaps[static_cast<std::size_t>(index)];
}

void CMainWnd::SetWriteHandle(int index) {
    // Only a present device's handle is ever the write handle.
    g_hDevWr =
        IsPresent(index) ? m_FindDev.m_QorDeive[static_cast<std::size_t>(index)].hDevWr : hid::kInvalidHandle;
}

void CMainWnd::PublishWriteHandles() {
    std::vector<hid::Handle> handles;
    for (const DevEntry& entry : m_FindDev.m_QorDeive)
        handles.push_back(entry.Exist == 1 ? entry.hDevWr : hid::Handle{0});
    std::lock_guard lock(m_HandlesMutex);
    m_WriteHandles = std::move(handles);
}

void CMainWnd::OnInitFindDev() {
    // Notifications are registered once; the list is scanned here and on hot-plug only.
    RegisterDeviceNotifications(m_hWnd);
    m_FindDev.InitDevList();
    m_PrevDevList = m_FindDev.m_QorDeive;
    // The first frame shows the device buttons; each present device's
    // settings and its reader follow it, so that a start does not wait for
    // every device it finds before it shows anything.
    ResetDevTabs();
    m_pm.RunAfterFirstFrame([this] {
        InitDockPaths();
        UpdateDevResponThread();
    });
}

void CMainWnd::InitDockPaths() {
    const auto& entries = m_FindDev.m_QorDeive;
    // Each present device's settings are read here, once per scan: a device
    // event reads only its own device's file.
    m_MouseConfigs.assign(entries.size(), MouseConfigData{});
    m_KBConfigs.assign(entries.size(), KBConfigData{});
    m_PadConfigs.assign(entries.size(), PadConfigData{});
    m_KeyMaps.assign(entries.size(), DeviceKeyMaps{});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DevEntry& entry = entries[i];
        const KindRow* row = RowOf(DeviceKindNumber(entry.DevType));
        if (entry.Exist != 1 || !row || entry.DevFolder.IsEmpty())
            continue;
        const std::filesystem::path folder = DockFolder(*row, entry);
        if (row->kind == kMouse) {
            LoadMouseRecord(static_cast<int>(i));
            ReloadDeviceFeatureFlags(folder, m_KeyMaps[i].mouseKeys);
        } else {
            if (row->kind == kKeyboard)
                LoadKeyboardRecord(static_cast<int>(i));
            else
                m_PadConfigs[i].ReloadPadConfig(folder);
            m_KeyMaps[i].dockKeys = ReadDockKeyMap(folder, row->kind);
        }
    }
    PublishWriteHandles();
}

void CMainWnd::UpdateDevResponThread() {
    std::vector<ReaderSetup> setups;
    for (const int i : m_FindDev.PresentDevices()) {
        const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(i)];
        const KindRow* row = RowOf(DeviceKindNumber(entry.DevType));
        if (!row)
            continue;
        ReaderSetup setup;
        setup.deviceId = i;
        setup.readHandle = entry.hDevRd;
        setup.devType = row->kind;
        setup.inputLength = entry.Caps.InputReportByteLength;
        setup.folder = DockFolder(*row, entry);
        setups.push_back(setup);
    }
    // A device already read keeps its reader; gone devices' readers stop.
    m_EventThreads->SetReaders(setups);
}

void CMainWnd::ResetDevTabs() {
    m_PresentDevs = m_FindDev.PresentDevices();
    ShowDevButtons();
    SavePublicLedDevs();
    m_Pages.publicLed->SetDeviceList(m_FindDev.m_QorDeive);
    const bool any = !m_PresentDevs.empty();
    for (const wchar_t* name : {L"btn_Mac", L"btn_console", L"tab_console"})
        SetTabEnabled(m_pm, name, any);
    if (!any) {
        SelectDeviceTab(m_pm, 0);
        for (const wchar_t* name : {L"btn_Null", L"btn_kb", L"btn_pad"})
            if (CControlUI* tab = m_pm.FindControl(name))
                tab->SetVisible(false);
    }
}

void CMainWnd::ShowDevButtons() {
    auto* row = static_cast<CContainerUI*>(m_pm.FindControl(L"device_item_hlayout"));
    if (!row)
        return;
    row->RemoveAll();
    for (std::size_t n = 0; n < m_PresentDevs.size(); ++n) {
        const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(m_PresentDevs[n])];
        row->Add(
            MakeDeviceButton(entry, TileButtonName(static_cast<int>(n)), m_PresentDevs[n] == ShownDevice()));
    }
    row->SetPos(row->GetPos());
}

int CMainWnd::ShownDevice() const {
    // Only a device page shows one device; the console and the macro page show none.
    return m_CurKind != 0 && IsPresent(m_CurDevIndex) && KindOf(m_CurDevIndex) == m_CurKind ? m_CurDevIndex
                                                                                            : -1;
}

void CMainWnd::MarkShownDevice() {
    auto* row = static_cast<CContainerUI*>(m_pm.FindControl(L"device_item_hlayout"));
    if (!row)
        return;
    const int shown = ShownDevice();
    for (std::size_t n = 0; n < m_PresentDevs.size() && n < static_cast<std::size_t>(row->GetCount()); ++n) {
        auto* button = static_cast<CButtonUI*>(row->GetItemAt(static_cast<int>(n)));
        const int index = m_PresentDevs[n];
        ShowDeviceButtonSelected(*button, m_FindDev.m_QorDeive[static_cast<std::size_t>(index)],
                                 index == shown);
    }
}

void CMainWnd::SavePublicLedDevs() {
    const auto& entries = m_FindDev.m_QorDeive;
    const auto wasPresent = [&](const DevEntry& entry) {
        for (const DevEntry& before : m_PrevDevList)
            if (before.Exist == 1 && before.Vid == entry.Vid && before.Pid == entry.Pid &&
                before.Path == entry.Path)
                return true;
        return false;
    };
    std::vector<PublicLedRow> rows;
    std::vector<win::ProfileWrite> writes; // one rewrite of the file for every name
    for (const CDuiString& name : m_FindDev.m_TypeNames) {
        int chosen = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DevEntry& entry = entries[i];
            if (entry.Exist != 1 || entry.DevTypeString != name)
                continue;
            // The first present one, unless a later one has just arrived.
            if (chosen < 0 || !wasPresent(entry))
                chosen = static_cast<int>(i);
            if (!wasPresent(entry))
                break;
        }
        PublicLedRow row;
        row.name = name;
        if (chosen >= 0) {
            row.present = true;
            row.value = entries[static_cast<std::size_t>(chosen)].ReportWord;
            m_PublicLed[name.str()] = row.value;
            writes.push_back({L"PublicLed", name.str(), std::to_wstring(row.value)});
        } else {
            const auto it = m_PublicLed.find(name.str());
            row.value = it != m_PublicLed.end() ? it->second : -1;
        }
        rows.push_back(row);
    }
    // Handed to the settings writer once the window shows its first frame
    // (at once later on): the rewrite is flushed to disk, and a busy disk
    // must not hold up the window.
    if (!writes.empty())
        m_pm.RunAfterFirstFrame([this, writes] {
            m_SettingsWrites.Submit(writes, win::ProgramPath(kSetIni), [](const std::string& error) {
                win::OutputDebugStringA("Set.ini [PublicLed] not saved: " + error + "\n");
            });
        });
    m_Pages.publicLed->ShowDevices(rows);
}

void CMainWnd::LeavePage(const CDuiString& clicked) {
    const bool all = clicked == L"btn_console" || clicked == L"btn_Mac";
    if (m_LastTabBtn == L"btn_Null" && m_CurKind == kMouse && (all || clicked != L"btn_Null")) {
        m_Pages.mouse->SaveMouseSettings();
    } else if (m_LastTabBtn == L"btn_kb" && m_CurKind == kKeyboard && (all || clicked != L"btn_kb")) {
        m_Pages.keyboard->SaveKBConfig();
    } else if (m_LastTabBtn == L"btn_pad" && m_CurKind == kPad && (all || clicked != L"btn_pad")) {
        win::PostMessage(m_hWnd, WM_DeviceConfig, kPad, kStore);
    }
}

void CMainWnd::OnTabButton(const CDuiString& name) {
    LeavePage(name);
    m_LastTabBtn = name;
    if (name == L"btn_console" || name == L"btn_Mac") {
        m_CurKind = 0;
        SelectDeviceTab(m_pm, name == L"btn_console" ? 0 : 1);
        MarkShownDevice();
        return;
    }
    const int kind = name == L"btn_Null" ? kMouse : name == L"btn_kb" ? kKeyboard : kPad;
    m_CurKind = kind;
    m_CurDevIndex = SelectedOfKind(kind);
    SetWriteHandle(m_CurDevIndex);
    ClickDevice(m_CurDevIndex, L"ClickOption");
}

void CMainWnd::SelectConsole() {
    SelectDeviceTab(m_pm, 0);
    if (COptionUI* console = Option(m_pm, L"btn_console"))
        console->Selected(true, true);
}

void CMainWnd::SelectCurDevice(const CDuiString& name) {
    for (std::size_t n = 0; n < m_PresentDevs.size(); ++n) {
        if (name == TileButtonName(static_cast<int>(n))) {
            m_CurDevIndex = m_PresentDevs[n];
            break;
        }
    }
    if (!IsPresent(m_CurDevIndex))
        return; // a name of no present device keeps the previous one
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(m_CurDevIndex)];
    const int kind = KindOf(m_CurDevIndex);
    const KindRow* row = RowOf(kind == kMouse || kind == kPad ? kind : kKeyboard);
    // The tab button of the kind shows the device and is selected.
    if (COptionUI* tab = Option(m_pm, row->tabButton)) {
        // The tab keeps its own word ("Pad", like "Mouse" and "Keyboard");
        // its tooltip names the device.
        tab->SetVisible(true);
        tab->SetToolTip(entry.UITextName);
        LeavePage(row->tabButton);
        m_LastTabBtn = row->tabButton;
        tab->Selected(true, false);
    }
    m_LastTabBtn = row->tabButton;
    if (row->kind == kMouse) {
        m_SelMouseIndex = m_CurDevIndex;
    } else if (row->kind == kPad) {
        m_SelPadIndex = m_CurDevIndex;
    } else {
        // A chosen keyboard is asked for its 16-byte feature report 7 (the
        // answer is not used here): on its own handle, never on the one of
        // the device shown before.
        (void)m_FindDev.ReadFeatureWord(entry.hDevWr);
        m_SelKBIndex = m_CurDevIndex;
    }
    SetWriteHandle(m_CurDevIndex);
    ClickDevice(m_CurDevIndex, L"ClickDevice");
}

void CMainWnd::ClickDevice(int index, const wchar_t* eventName) {
    if (!IsPresent(index))
        return;
    const int kind = KindOf(index);
    if (!RowOf(kind))
        return; // no page for another kind
    m_CurKind = kind;
    MarkShownDevice();
    ClickKindDevice(kind, eventName, m_FindDev.m_QorDeive[static_cast<std::size_t>(index)]);
}

void CMainWnd::ClickKindDevice(int kind, const wchar_t* eventName, const DevEntry& entry) {
    const KindRow& row = *RowOf(kind);
    SelectDeviceTab(m_pm, row.tabItem);
    CDuiString& dockName = kind == kMouse      ? m_MouseDockName
                           : kind == kKeyboard ? m_KBDockName
                                               : m_PadDockName;
    int& pageIndex = kind == kMouse ? m_MousePageIndex : kind == kKeyboard ? m_KBPageIndex : m_PadPageIndex;
    const bool deviceClick = std::wstring_view(eventName) == L"ClickDevice";
    const bool changed = dockName == L"NULL" || dockName != entry.DevFolder || pageIndex != m_CurDevIndex;
    const bool load = changed && (kind == kKeyboard || deviceClick);
    if (load) {
        dockName = entry.DevFolder;
        pageIndex = m_CurDevIndex;
        SelectedDevice device;
        device.index = m_CurDevIndex;
        device.key = EntryKey(entry);
        device.kind = kind;
        device.vid = entry.Vid;
        device.pid = entry.Pid;
        device.folder = entry.DevFolder;
        device.devicePath = CDuiString(win::ProgramPathW(row.dock) + entry.DevFolder.str());
        device.displayName = entry.UITextName;
        if (kind == kMouse)
            m_MouseCtrlNames = m_Pages.mouse->OpenDevice(device);
        else if (kind == kKeyboard)
            m_KBCtrlNames = m_Pages.keyboard->OpenDevice(device);
        else
            m_PadCtrlNames = m_Pages.pad->OpenDevice(device);
        // The page reads the device's files once its layout is in place.
        win::PostMessage(m_hWnd, WM_DeviceConfig, static_cast<WPARAM>(kind), kLoad);
        return;
    }
    if (kind == kMouse)
        m_Pages.mouse->RefreshDevice();
    else if (kind == kKeyboard)
        m_Pages.keyboard->RefreshKeyState();
    else
        m_Pages.pad->ShowUnappliedHint();
}

void CMainWnd::RouteNotify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (IsSelected(m_pm, L"btn_Mac")) {
        m_Pages.macro->Notify(msg);
        return;
    }
    if (IsSelected(m_pm, L"btn_console")) {
        if (name.Find(L"btn_display") < 0) {
            m_Pages.publicLed->SetDeviceList(m_FindDev.m_QorDeive);
            m_Pages.publicLed->Notify(msg);
        }
        return;
    }
    if (!msg.pSender)
        return; // device pages take only notifications of a control
    if (m_CurKind == kMouse && (name == L"MouseDevice" || Contains(m_MouseCtrlNames, name)))
        m_Pages.mouse->OnNotify(msg);
    else if (m_CurKind == kKeyboard && (name == L"KBDevice" || Contains(m_KBCtrlNames, name)))
        m_Pages.keyboard->OnNotify(msg);
    else if (m_CurKind == kPad && (name == L"PadDevice" || Contains(m_PadCtrlNames, name)))
        m_Pages.pad->Notify(msg);
}

void CMainWnd::OnDeviceRemoved() {
    // For every kind whose selected device has gone: its tab button goes;
    // when it was the page in front, the console comes to the front.
    bool shownGone = false;
    for (const KindRow& row : kKinds) {
        int& selected = row.kind == kMouse      ? m_SelMouseIndex
                        : row.kind == kKeyboard ? m_SelKBIndex
                                                : m_SelPadIndex;
        if (IsPresent(selected))
            continue;
        if (KindOf(selected) == row.kind)
            if (CControlUI* tab = m_pm.FindControl(row.tabButton))
                tab->SetVisible(false);
        if (IsSelected(m_pm, row.tabButton) || m_CurKind == row.kind)
            shownGone = true;
        // The kind's selection names a present device of the kind, or none.
        selected = 0;
        for (int index : m_PresentDevs)
            if (KindOf(index) == row.kind) {
                selected = index;
                break;
            }
        CDuiString& dockName = row.kind == kMouse      ? m_MouseDockName
                               : row.kind == kKeyboard ? m_KBDockName
                                                       : m_PadDockName;
        dockName = L"NULL";
    }
    if (shownGone) {
        m_CurKind = 0;
        m_LastTabBtn = L"btn_console";
        SelectConsole();
    }
    if (!IsPresent(m_CurDevIndex) || (m_CurKind != 0 && KindOf(m_CurDevIndex) != m_CurKind))
        m_CurDevIndex =
            m_CurKind != 0 ? SelectedOfKind(m_CurKind) : (m_PresentDevs.empty() ? 0 : m_PresentDevs.front());
    SetWriteHandle(m_CurKind != 0 ? m_CurDevIndex : -1);
    MarkShownDevice();
    for (const wchar_t* title : {L"MacroMotifyWnd", L"PopSetWnd"})
        if (HWND window = win::FindWindow(nullptr, title))
            win::DestroyWindow(window);
    if (HWND popup = win::FindWindow(L"PopSetWnd", L"PopSetWnd"))
        win::DestroyWindow(popup);
    if (m_Pages.macro->IsRecording())
        m_Pages.macro->CancelRecord();
}
