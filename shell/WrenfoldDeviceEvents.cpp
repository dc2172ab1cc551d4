// What Wrenfold's main window does with device events (a DPI level or
// profile reported by a mouse, a key event of any device) and the side of
// the device event threads it implements.
#include "keyboard/KBConfigData.h"
#include "keyboard/KBKeyName.h"
#include "mouse/DpiGears.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "shell/ShellFiles.h"
#include "shell/StartupRules.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"

#include <algorithm>

using namespace DuiLib;
using namespace brisling;
using namespace wrenfold;

namespace {

constexpr int kLightingSwitchFunction = 21;
constexpr int kKeyboardLightingSwitch = 233;

std::filesystem::path MouseConfigFile(const DevEntry& entry) {
    // Built as UTF-8 text: the mouse dock path, the entry's folder appended as it stands, then
    // /Config/MouseConfig.json.
    return win::WideToUtf8(win::ProgramPathW(kMouseDock)) + win::WideToUtf8(entry.DevFolder.str()) +
           "/Config/MouseConfig.json";
}

} // namespace

// Returns false without reading when the entry has no record, is not a mouse or has no folder;
// otherwise reads the device's feature data, then its own MouseConfig.json, and returns that
// load's result. The event handlers call it each time, so every event works on the record as it is
// on disk.
bool CMainWnd::LoadMouseRecord(int device) {
    MouseConfigData* record = MouseRecord(device);
    if (!record || KindOf(device) != kMouse)
        return false;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)];
    if (entry.DevFolder.IsEmpty())
        return false;
    record->ReadDeviceFeature(CDuiString(win::ProgramPathW(kMouseDock) + entry.DevFolder.str()),
                              EditionProfile::Of(CurrentEdition()));
    return LoadOwnMouseConfigFile(*record, MouseConfigFile(entry), EditionProfile::Of(CurrentEdition()));
}

void CMainWnd::LoadKeyboardRecord(int device) {
    // Out-of-range and non-keyboard entries are ignored; the rest read their key map and extra
    // keys, build the key table, then load the saved JSON, all from the entry's folder under the
    // keyboard dock.
    if (device < 0 || device >= static_cast<int>(m_KBConfigs.size()) || KindOf(device) != kKeyboard)
        return;
    KBConfigData& record = m_KBConfigs[static_cast<std::size_t>(device)];
    const CDuiString folder(win::ProgramPathW(kKeyboardDock) +
                            m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].DevFolder.str());
    record.ReadKeyMapIni(folder);
    record.ReadExtKeys(folder);
    record.InitKeyTable();
    record.LoadKBConfigJson(folder);
}

void CMainWnd::SaveMouseRecord(int device) {
    MouseConfigData* record = MouseRecord(device);
    std::string error;
    // A failed save is only reported to the debugger; the record in memory keeps the change.
    if (record &&
        !SaveMouseConfigFile(*record, MouseConfigFile(m_FindDev.m_QorDeive[static_cast<std::size_t>(device)]),
                             EditionProfile::Of(CurrentEdition()), &error))
        win::OutputDebugStringA("MouseConfig.json not saved: " + error + "\n");
}

void CMainWnd::OnDeviceDpiLevel(int wParam, int device) {
    // wParam packs the level in its low byte and the button index in the next: 0x0302 gives level
    // 2 from button 3.
    const int level = wParam & 0xFF;
    const int button = (wParam >> 8) & 0xFF;
    CControlUI* mouseTab = m_pm.FindControl(L"btn_Null");
    // The page follows the event only when the mouse tab is visible and this is the current
    // device; the stored record is updated either way.
    if (mouseTab && mouseTab->IsVisible() && device == m_CurDevIndex && KindOf(device) == kMouse)
        m_Pages.mouse->SelectDpiLevel(level);
    if (!IsPresent(device) || KindOf(device) != kMouse || !LoadMouseRecord(device))
        return;
    MouseConfigData& record = *MouseRecord(device);
    // level must index DpiList; a level past its end leaves the file unchanged.
    if (!IsDpiFunction(SavedFunction(record, button)) || level >= static_cast<int>(record.DpiList.size()))
        return; // a key without a DPI function changes nothing
    record.CurSelDpi = level;
    SaveMouseRecord(device);
    // The popup appears only when Set.ini's Set/DpiPopEn is nonzero; a missing value counts as 0,
    // off.
    if (win::GetPrivateProfileInt(L"Set", L"DpiPopEn", 0, win::ProgramPath(kSetIni)) != 0)
        ShowDpiPush(device, level);
}

void CMainWnd::ShowDpiPush(int device, int level) {
    const MouseConfigData* record = MouseRecord(device);
    CPopPush* push = m_PopPush.Get();
    if (!record || !push)
        return;
    // Callers keep level within DpiList, as OnDeviceDpiLevel checks; it is shown one-based, so
    // level 0 appears as 1.
    const int gear = record->DpiList[static_cast<std::size_t>(level)].Value;
    DpiPushInfo info;
    info.nLevel = level + 1;
    info.strValue = CDuiString(DpiGearText(*record, EditionProfile::Of(CurrentEdition()), gear));
    info.strDevName = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].UITextName;
    info.nSliderValue = DpiGearPosition(*record, EditionProfile::Of(CurrentEdition()), gear);
    push->SetDpiCaption(LanguageText(L"Mouse", L"Current DPI Position"));
    push->ShowDpiChange(info);
}

void CMainWnd::OnDeviceProfile(int wParam, int device) {
    const int profile = wParam & 0xFF;
    const int button = (wParam >> 8) & 0xFF;
    CControlUI* mouseTab = m_pm.FindControl(L"btn_Null");
    if (mouseTab && mouseTab->IsVisible() && device == m_CurDevIndex && KindOf(device) == kMouse)
        m_Pages.mouse->SelectProfile(profile);
    if (!IsPresent(device) || KindOf(device) != kMouse || !LoadMouseRecord(device))
        return;
    MouseConfigData& record = *MouseRecord(device);
    // The profile is bounded by kMouseProfiles, not by any list in the record.
    if (!IsProfileFunction(SavedFunction(record, button)) || profile >= kMouseProfiles)
        return;
    record.CurProfile = profile;
    SaveMouseRecord(device);
}

void CMainWnd::OnDeviceKeyEvent(int key, int device) {
    if (!IsPresent(device))
        return;
    const DeviceKeyMaps* maps = KeyMapsOf(device);
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)];
    // Set only when the key's saved function is the lighting switch for its kind of device.
    bool counts = false;
    switch (KindOf(device)) {
    case kMouse: {
        if (!maps || !LoadMouseRecord(device))
            break;
        // The key number maps to a button index, whose saved function is compared with
        // kLightingSwitchFunction.
        const auto index = maps->mouseKeys.find(key);
        counts = index != maps->mouseKeys.end() &&
                 SavedFunction(*MouseRecord(device), index->second) == kLightingSwitchFunction;
        break;
    }
    case kKeyboard: {
        if (!maps)
            break;
        // Keyboard keys go key index, then key-down usage, then key name; a key with no name
        // cannot be found in a profile and is ignored.
        const auto usage = maps->dockKeys.keyDown.find(key);
        if (usage == maps->dockKeys.keyDown.end())
            break;
        const std::wstring name = GetKBKeyName(usage->second);
        if (name.empty())
            break;
        // The keyboard's saved settings as its page left them (its keys'
        // own functions while it has none), on the key table read at the scan.
        KBConfigData& record = m_KBConfigs[static_cast<std::size_t>(device)];
        // Read again on each event, so settings the page has saved since are seen.
        record.LoadKBConfigJson(CDuiString(win::ProgramPathW(kKeyboardDock) + entry.DevFolder.str()));
        if (record.m_ProfileKeys.empty())
            break;
        // CurrentProfile is clamped into the list: with 3 profiles, 5 uses index 2 and -1 uses
        // index 0.
        const auto& keys = record.m_ProfileKeys[static_cast<std::size_t>(
            std::clamp(record.CurrentProfile(), 0, static_cast<int>(record.m_ProfileKeys.size()) - 1))];
        const auto item = keys.find(CDuiString(L"btn_KBKey_" + name));
        counts = item != keys.end() && item->second.code == kKeyboardLightingSwitch;
        break;
    }
    case kPad:
        // A pad key counts when it is one of the listed key-up keys; no saved settings are read.
        counts = maps && std::find(maps->dockKeys.padKeyUp.begin(), maps->dockKeys.padKeyUp.end(), key) !=
                             maps->dockKeys.padKeyUp.end();
        break;
    default:
        break;
    }
    // Only with Set/OverallLightControlEn on does a counting key tell the shared-lighting page to
    // sync, by a ledSwitchSync notification.
    if (counts &&
        win::GetPrivateProfileInt(L"Set", L"OverallLightControlEn", 0, win::ProgramPath(kSetIni)) != 0) {
        TNotifyUI msg;
        msg.sType = L"ledSwitchSync";
        m_Pages.publicLed->Notify(msg);
    }
}

// ---- the threads' side ----

void CMainWnd::Deliver(DeviceMessage message, int wParam, int devId) {
    // Runs on the event threads; nothing is sent before the window exists or once shutdown has
    // begun.
    const HWND hwnd = m_hWnd;
    if (!hwnd || m_bShutDown)
        return;
    // The consumer waits for each message to be handled.
    if (message == DeviceMessage::DpiLevel)
        win::SendMessage(hwnd, WM_DEV_DPI_LEVEL, static_cast<WPARAM>(wParam), devId);
    else if (message == DeviceMessage::Profile)
        win::SendMessage(hwnd, WM_DEV_PROFILE, static_cast<WPARAM>(wParam), devId);
    else if (message == DeviceMessage::KeyEvent)
        win::SendMessage(hwnd, WM_DEV_KEY_EVENT, static_cast<WPARAM>(wParam), devId);
}

ButtonFunction CMainWnd::FunctionOf(int, int) {
    return {}; // Wrenfold's readers look no button up
}

// Macro buttons, key releases and workstation lock are not acted on by this window.
void CMainWnd::MacroButton(int, int, int, bool) {}

void CMainWnd::AllKeysReleased(int) {}

void CMainWnd::LockWorkstation() {}

hid::Handle CMainWnd::WriteHandleOf(int devId) {
    // Called from event threads while the UI thread publishes handles; an entry outside the
    // published list gets handle 0.
    std::lock_guard lock(m_HandlesMutex);
    if (devId < 0 || devId >= static_cast<int>(m_WriteHandles.size()))
        return 0;
    return m_WriteHandles[static_cast<std::size_t>(devId)];
}
