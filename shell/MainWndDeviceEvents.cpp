// What the main window does with device events (DPI level and profile
// changes, the lighting-mode key, functions the device performed, consumer
// keys), and the side of the device event threads it implements: what they
// read is a snapshot the UI thread publishes; what they report comes back
// as window messages.
#include "core/Log.h"
#include "macro/MacroPlayback.h"
#include "macro/MacroStore.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/ProgramPlayedButtons.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "shell/K317MainWnd.h"
#include "uikit/BrislingMessages.h"

#include <algorithm>

using namespace DuiLib;

namespace {

// IsStore value of a register-image device; such a device reports level and profile changes for
// any button, so the saved function of the pressed button is checked.
constexpr int kRegisterImageGeneration = 4;
// Function code that OnDeviceConfigChanged plays as a left double click instead of a DPI step.
constexpr int kDoubleClickCode = 8;
// Bit of the packed macro-button wParam that is set while the button is down; the button index
// takes the bits below it, 0..15.
constexpr WPARAM kMacroButtonPressed = 16; // WM_DEV_MACRO_BUTTON
// Multiplier for the code packed above the pressed bit. For example, button 3, pressed, code 5
// packs as 3 + 16 + 5*32 = 179; OnDeviceMacroButton reads 179 % 16 = 3, finds bit 16 set, and
// reads 179 / 32 = 5.
constexpr WPARAM kMacroButtonCodeUnit = 32;

} // namespace

// True only for the chosen device, and only while it is present and is a mouse; device state is
// shown on the page only in that case.
bool CK317MainWnd::IsSelectedMouse(int device) const {
    return device == m_SelDevice && IsPresent(device) &&
           m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].DevType == DeviceKind::Mouse;
}

// The dock path and DevFolder are joined as strings with no separator added between them, then
// "/Config/MouseConfig.json" is appended.
std::filesystem::path CK317MainWnd::MouseConfigPath(int device) const {
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)];
    return win::WideToUtf8(win::ProgramPathW(kMouseDock)) + win::WideToUtf8(entry.DevFolder.str()) +
           "/Config/MouseConfig.json";
}

// Reads the device's features from its folder, then loads the saved config over them. Returns
// false when there is no record, the device is not a mouse, it has no folder, or the file load
// fails.
bool CK317MainWnd::LoadDeviceConfig(int device) {
    MouseConfigData* record = DeviceConfig(device);
    if (!record)
        return false;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)];
    if (entry.DevType != DeviceKind::Mouse || entry.DevFolder.IsEmpty())
        return false;
    record->ReadDeviceFeature(CDuiString(win::ProgramPathW(kMouseDock) + entry.DevFolder.str()),
                              EditionProfile::Of(CurrentEdition()));
    return LoadOwnMouseConfigFile(*record, MouseConfigPath(device), EditionProfile::Of(CurrentEdition()));
}

// A failed save is only logged. For the selected device the snapshot is published either way, so
// the event threads see the record now held in memory.
void CK317MainWnd::SaveDeviceConfig(int device) {
    MouseConfigData* record = DeviceConfig(device);
    std::string error;
    if (record &&
        !SaveMouseConfigFile(*record, MouseConfigPath(device), EditionProfile::Of(CurrentEdition()), &error))
        LogError(("MouseConfig.json not saved: " + error).c_str());
    if (device == m_SelDevice)
        PublishDeviceSnapshot();
}

// wParam carries the level in its low byte and the reporting button in the next byte; for example,
// 0x0302 is level 2 reported by button 3.
void CK317MainWnd::OnDeviceDpiLevel(int wParam, int device) {
    const int level = wParam & 0xFF;
    if (level >= kDpiLevels)
        return; // the device reports at most six levels
    OnDeviceState(
        device, (wParam >> 8) & 0xFF, IsDpiFunction, [&] { m_pMousePage->SelectDpiLevel(level); },
        [&](MouseConfigData& record) { record.CurSelDpi = level; }, level);
}

// Only the low two bits form the profile, so it ranges over 0..3; the button is again in bits
// 8..15.
void CK317MainWnd::OnDeviceProfile(int wParam, int device) {
    const int profile = wParam & 3;
    OnDeviceState(
        device, (wParam >> 8) & 0xFF, IsProfileFunction, [&] { m_pMousePage->SelectProfile(profile); },
        [&](MouseConfigData& record) { record.CurProfile = profile; }, std::nullopt);
}

// Shared path for level and profile reports. The page shows the value only for the selected mouse;
// the config is then reread, the value stored and saved, and a DPI notification may follow.
// pushLevel holds the reported level for DPI changes and is empty for profile changes.
void CK317MainWnd::OnDeviceState(int device, int button, bool (*isFunction)(int),
                                 const std::function<void()>& show,
                                 const std::function<void(MouseConfigData&)>& store,
                                 std::optional<int> pushLevel) {
    m_pMousePage->SetBusy(true);
    if (IsSelectedMouse(device))
        show();
    m_pMousePage->SetBusy(false);
    // The record is reread from its file before the value is stored, so the save writes the file's
    // content plus this one value. Devices that are unselected or absent are not stored.
    if (device != m_SelDevice || !IsPresent(device) || !LoadDeviceConfig(device))
        return;
    // LoadDeviceConfig returned true, so DeviceConfig is non-null here.
    MouseConfigData& record = *DeviceConfig(device);
    // A register-image device reports it for any button: it is kept only
    // when the pressed button has that function.
    const bool registerImage =
        m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].IsStore == kRegisterImageGeneration;
    if (!registerImage || isFunction(SavedFunction(record, button))) {
        store(record);
        SaveDeviceConfig(device);
    }
    // The notification shows the level the mouse reported, whether or not
    // it was kept as the saved one; a profile change shows the saved level.
    const int shown = pushLevel.value_or(record.CurSelDpi);
    // DpiPopEn in the "Set" section turns the notification on and defaults to 0, meaning off; a
    // level that is not enabled shows nothing.
    if (win::GetPrivateProfileInt(L"Set", L"DpiPopEn", 0, win::ProgramPath(kSetIni)) != 0 &&
        LevelEnabled(record, shown))
        ShowDpiPush(device, shown);
}

// The lighting-mode key steps the selected mouse to its next lighting mode, which is saved before
// the page shows it.
void CK317MainWnd::OnDeviceKeyEvent(int key, int device) {
    if (!IsSelectedMouse(device) || !LoadDeviceConfig(device))
        return;
    const DevEntry& entry = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)];
    MouseConfigData& record = *DeviceConfig(device);
    if (entry.IsStore == kRegisterImageGeneration) {
        // The key number of the device names a button through the key map.
        const auto map = m_EventThreads->KeyMap();
        const auto it = map->find(key);
        const int button = it == map->end() ? key : it->second;
        if (SavedFunction(record, button) != 21)
            return;
    }
    // The next mode is chosen only among the modes present in the device's folder.
    const auto next =
        NextLedMode(record.CurSelMode, PresentLedModes(win::WideToUtf8(win::ProgramPathW(kMouseDock)) +
                                                       win::WideToUtf8(entry.DevFolder.str())));
    if (!next)
        return; // no other lighting mode: the current one stays
    record.CurSelMode = *next;
    SaveDeviceConfig(device);
    m_pMousePage->SetBusy(true);
    m_pMousePage->SelectLedMode(*next);
    m_pMousePage->SetBusy(false);
}

// Handles function codes the device performed: a double click or a DPI step. The result is saved,
// the level is sent to the selected device, and a notification may be shown.
void CK317MainWnd::OnDeviceConfigChanged(int code, int device) {
    if (!IsPresent(device) || !LoadDeviceConfig(device))
        return;
    MouseConfigData& record = *DeviceConfig(device);
    // The saved level is clamped into 0..kDpiLevels-1 before stepping, so a stray file value still
    // gives a valid start index.
    const int current = std::clamp(record.CurSelDpi, 0, kDpiLevels - 1);
    if (code == kDoubleClickCode) {
        // Four synthetic left-button events, down, up, down, up, form the double click at the
        // pointer's current position.
        for (DWORD flags : {win::MOUSEEVENTF_LEFTDOWN, win::MOUSEEVENTF_LEFTUP, win::MOUSEEVENTF_LEFTDOWN,
                            win::MOUSEEVENTF_LEFTUP})
            win::mouse_event(flags, 0, 0, 0);
    } else if (IsDpiFunction(code)) {
        // enabled[n] is LevelEnabled for each level; StepDpiLevel picks the next enabled level in
        // the direction the code gives.
        std::array<bool, kDpiLevels> enabled{};
        for (int level = 0; level < kDpiLevels; ++level)
            enabled[static_cast<std::size_t>(level)] = LevelEnabled(record, level);
        // No enabled level in that direction: the current level stays.
        if (const auto level = StepDpiLevel(code, current, enabled)) {
            record.CurSelDpi = *level;
            if (device == m_SelDevice) {
                m_pMousePage->SetBusy(true);
                m_pMousePage->SelectDpiLevel(*level);
                m_pMousePage->SetBusy(false);
            }
        }
    }
    // The config is saved even when nothing changed (a double click, or no enabled level to step
    // to); this also republishes the snapshot for the selected device.
    SaveDeviceConfig(device);
    // The selected device is sent the level that ended up saved; a refusal is only logged.
    if (device == m_SelDevice && !m_FindDev.SendCmd09(record.CurSelDpi, 0, 0, 0))
        LogInfo("DPI level not sent: the device refused it");
    // A double click never shows the DPI notification.
    if (code != kDoubleClickCode &&
        win::GetPrivateProfileInt(L"Set", L"DpiPopEn", 0, win::ProgramPath(kSetIni)) != 0 &&
        LevelEnabled(record, record.CurSelDpi))
        ShowDpiPush(device, record.CurSelDpi);
}

void CK317MainWnd::OnConsumerKey(int code) {
    // Codes without a consumer usage (outside 29..39) send nothing.
    if (const int usage = ConsumerUsageForFunction(code); usage && !m_FindDev.SendConsumerKey(usage))
        LogInfo("Consumer key not sent: the device refused it");
}

// Unpacks the value that MacroButton packed. A release goes to playback without any lookup,
// whichever device sent it.
void CK317MainWnd::OnDeviceMacroButton(WPARAM packed, int device) {
    const int button = static_cast<int>(packed % kMacroButtonPressed);
    const bool pressed = (packed & kMacroButtonPressed) != 0;
    const int code = static_cast<int>(packed / kMacroButtonCodeUnit);
    MacroPlayback& playback = MacroPlayback::Instance();
    if (!pressed) {
        playback.Release();
        return;
    }
    const MouseConfigData* record = IsSelectedMouse(device) ? DeviceConfig(device) : nullptr;
    if (!record)
        return;
    // The profile is clamped to 0..kMouseProfiles-1 before it indexes KeyLists. Keys are named
    // kMouseKeyPrefix followed by the button number.
    const int profile = std::clamp(record->CurProfile, 0, kMouseProfiles - 1);
    const auto& keys = record->KeyLists[static_cast<std::size_t>(profile)];
    const auto key = keys.find(CDuiString(std::wstring(kMouseKeyPrefix) + std::to_wstring(button)));
    if (key == keys.end())
        return;
    const MacroInfo* macro =
        m_pMousePage->SoftwareMacro(code, key->second.GrpGuid, key->second.MacGuid, profile);
    if (!macro)
        return; // the button stands for no macro: nothing to play
    // The macro is loaded before Press so the press plays this button's macro data.
    playback.Load(macro->MacData);
    playback.Press();
}

void CK317MainWnd::ShowDpiPush(int device, int shownLevel) {
    const MouseConfigData* record = DeviceConfig(device);
    CPopPush* push = m_PopPush.Get();
    if (!record || !push)
        return;
    const int level = std::clamp(shownLevel, 0, kDpiLevels - 1);
    // A level beyond the end of DpiList gives gear 0.
    const int gear = level < static_cast<int>(record->DpiList.size())
                         ? record->DpiList[static_cast<std::size_t>(level)].Value
                         : 0;
    DpiPushInfo info;
    info.nLevel = level + 1;
    const auto it = record->GearMap.find(gear);
    // Shows the first GearMap text for the gear if there is one, otherwise the gear number itself;
    // for example, gear 1600 with no map entry shows "1600".
    info.strValue = it != record->GearMap.end() && !it->second.empty() ? it->second.front()
                                                                       : CDuiString(std::to_wstring(gear));
    info.strDevName = m_FindDev.m_QorDeive[static_cast<std::size_t>(device)].UITextName;
    info.nSliderValue = gear;
    info.nSliderMax = record->DpiGearNum;
    push->SetDpiCaption(LanguageText(L"Mouse", L"Current DPI Position"));
    // The profile is shown one-based: CurProfile 0 reads as the language's "Profile" word followed
    // by " 1".
    push->SetProfileCaption(LanguageText(L"Mouse", L"Profile") + CDuiString(L" ") +
                            CDuiString(std::to_wstring(record->CurProfile + 1)));
    push->ShowDpiChange(info);
}

// ---- what the event threads see ----

void CK317MainWnd::ReloadSelectedConfig() {
    // Publishes only after a successful load of the present, selected device; otherwise the old
    // snapshot stays.
    if (IsPresent(m_SelDevice) && LoadDeviceConfig(m_SelDevice))
        PublishDeviceSnapshot();
}

// The snapshot is built without the lock and swapped in under m_SnapshotMutex, so FunctionOf and
// WriteHandleOf read either the whole old snapshot or the whole new one.
void CK317MainWnd::PublishDeviceSnapshot() {
    DeviceSnapshot snapshot;
    for (const DevEntry& entry : m_FindDev.m_QorDeive)
        snapshot.writeHandles.push_back(entry.Exist == 1 ? entry.hDevWr : hid::Handle{0});
    snapshot.selected = m_SelDevice;
    const MouseConfigData* record = DeviceConfig(m_SelDevice);
    const DevEntry* entry = m_SelDevice >= 0 && m_SelDevice < static_cast<int>(m_FindDev.m_QorDeive.size())
                                ? &m_FindDev.m_QorDeive[static_cast<std::size_t>(m_SelDevice)]
                                : nullptr;
    // Only a selected mouse with a record fills in button functions; otherwise every entry keeps
    // its default value.
    if (record && entry && entry->DevType == DeviceKind::Mouse) {
        // A macro the mouse plays from its own memory is not played again
        // by the program: the same preparation as the image's decides.
        const MacroStore* store = MacroPage().GetMacroStore();
        const ProgramPlayedButtons program =
            ButtonsPlayedByProgram(*record, store ? store->m_MacroGroups : std::vector<MacroGroup>{},
                                   entry->IsStore, EditionProfile::Of(CurrentEdition()));
        const int profile = std::clamp(record->CurProfile, 0, kMouseProfiles - 1);
        const auto& keys = record->KeyLists[static_cast<std::size_t>(profile)];
        for (std::size_t n = 0; n < kMouseUiKeys; ++n) {
            const auto it = keys.find(CDuiString(std::wstring(kMouseKeyPrefix) + std::to_wstring(n)));
            if (it != keys.end())
                snapshot.functions[n] = ButtonFunction{it->second.Code, !program[n]};
        }
    }
    std::lock_guard lock(m_SnapshotMutex);
    m_Snapshot = std::move(snapshot);
}

// Called from the event threads. Maps a device message to its window message through kNumbers;
// kinds not listed there are dropped.
void CK317MainWnd::Deliver(DeviceMessage message, int wParam, int devId) {
    static constexpr std::pair<DeviceMessage, UINT> kNumbers[] = {
        {DeviceMessage::DpiLevel, brisling::WM_DEV_DPI_LEVEL},
        {DeviceMessage::Profile, brisling::WM_DEV_PROFILE},
        {DeviceMessage::KeyEvent, brisling::WM_DEV_KEY_EVENT},
        {DeviceMessage::ConfigChanged, brisling::WM_DEV_CONFIG_CHANGED},
        {DeviceMessage::ConsumerKey, brisling::WM_DEV_CONSUMER_KEY},
    };
    // m_hWnd is read once so the check and the post use the same handle.
    const HWND hwnd = m_hWnd;
    if (!hwnd || m_bShutDown)
        return;
    for (const auto& [kind, number] : kNumbers) {
        if (kind != message)
            continue;
        // The lighting-mode key waits for the main window; the others are posted.
        if (message == DeviceMessage::KeyEvent)
            win::SendMessage(hwnd, number, static_cast<WPARAM>(wParam), devId);
        else
            win::PostMessage(hwnd, number, static_cast<WPARAM>(wParam), devId);
    }
}

// Returns a default ButtonFunction for any device other than the published selection, and for an
// index outside 0..kMouseUiKeys-1.
ButtonFunction CK317MainWnd::FunctionOf(int devId, int buttonIndex) {
    std::lock_guard lock(m_SnapshotMutex);
    if (devId != m_Snapshot.selected || buttonIndex < 0 || buttonIndex >= kMouseUiKeys)
        return {};
    return m_Snapshot.functions[static_cast<std::size_t>(buttonIndex)];
}

void CK317MainWnd::MacroButton(int devId, int buttonIndex, int code, bool pressed) {
    // The macro is looked up where the pages and the macro store live: on
    // the UI thread, in the order the device reported the presses.
    const HWND hwnd = m_hWnd;
    // A negative code is refused before packing, since the multiply by kMacroButtonCodeUnit works
    // on the unsigned WPARAM.
    if (!hwnd || m_bShutDown || buttonIndex < 0 || buttonIndex >= kMouseUiKeys || code < 0)
        return;
    const auto wParam = static_cast<WPARAM>(buttonIndex) + (pressed ? kMacroButtonPressed : 0) +
                        static_cast<WPARAM>(code) * kMacroButtonCodeUnit;
    win::PostMessage(hwnd, brisling::WM_DEV_MACRO_BUTTON, wParam, devId);
}

void CK317MainWnd::AllKeysReleased(int devId) {
    // After the releases the device reported before it, as they are queued.
    const HWND hwnd = m_hWnd;
    // Posting places this message behind any release messages already queued for the window.
    if (hwnd && !m_bShutDown)
        win::PostMessage(hwnd, brisling::WM_DEV_KEYS_RELEASED, 0, devId);
}

void CK317MainWnd::LockWorkstation() {
    win::LockWorkStation();
}

hid::Handle CK317MainWnd::WriteHandleOf(int devId) {
    std::lock_guard lock(m_SnapshotMutex);
    // Returns 0 for an id outside the published handle list.
    if (devId < 0 || devId >= static_cast<int>(m_Snapshot.writeHandles.size()))
        return 0;
    return m_Snapshot.writeHandles[static_cast<std::size_t>(devId)];
}
