// Profiles, the key buttons and the texts of macro assignments, and which
// mouse buttons each macro of the macro store is bound to.
#include <string>

#include "core/Edition.h"
#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKeySel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

// Swapping this prefix for the click prefix maps a mark name to its key, e.g. btn_MouseKey_Mark4
// to btn_MouseKey_Click4.
constexpr std::wstring_view kKeyMarkPrefix = L"btn_MouseKey_Mark";   // 17 characters
constexpr std::wstring_view kClickPrefix = L"btn_MouseKey_Click"; // 18 characters
// Key codes from 50 up are macro assignments whose captions RefreshKeyTexts rebuilds.
constexpr int kFirstMacroCode = 50;
// Code 1 is what IsOnlyLeftClick counts as a left click.
constexpr int kLeftClick = 1;
// Returned when no macro matches; every found macro's text carries a prefix or quotes, so only a
// missing one equals this.
const CDuiString kMacroNull(L"Macro_Null");
// Wrenfold's key-selection popup: its size, and how far left of the
// clicked key button it opens.
constexpr int kKeyPopupWidth = 208;
constexpr int kKeyPopupHeight = 309;

// The number after a prefix at the start of a name (0 when there is none).
int NumberAfter(const std::wstring& name, std::wstring_view prefix) {
    // Starts at prefix.size() without checking the prefix itself and stops at the first non-digit
    // or once value reaches 1000, e.g. "btn_MouseKey_Click12345" after the click prefix gives
    // 1234.
    int value = 0;
    for (std::size_t i = prefix.size(); i < name.size() && name[i] >= L'0' && name[i] <= L'9' && value < 1000;
         ++i)
        value = value * 10 + (name[i] - L'0');
    return value;
}

// True when the key named `entryName` holds the only left click of the
// profile's keys.
bool IsOnlyLeftClick(const MouseKeyList& keys, const std::wstring& entryName) {
    // Counts every key of the profile whose code is a left click.
    int leftClicks = 0;
    for (const auto& [keyName, key] : keys)
        leftClicks += key.Code == kLeftClick ? 1 : 0;
    const auto clicked = keys.find(CDuiString(entryName));
    // With no left click at all the named key cannot be one, so the result is false; with two or
    // more it is false too.
    return leftClicks <= 1 && clicked != keys.end() && clicked->second.Code == kLeftClick;
}

// Null for a missing paint manager, a missing control or a control that is not an option.
COptionUI* KeyOption(CPaintManagerUI* pm, const std::wstring& name) {
    CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr;
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

// Function codes of the shortcut presets (preset code - 40).
constexpr int kFirstShortcutPreset = 40;
// Codes 40..49 index m_PresetMacros by code - 40, e.g. 43 takes entry 3 when it exists.
constexpr int kLastShortcutPreset = 49;

// Linear search returning the first macro with the GUID, or nullptr.
const MacroInfo* FindByGuid(const std::map<int, MacroInfo>& slots, const CDuiString& guid) {
    for (const auto& [slot, macro] : slots)
        if (macro.MacroGuid == guid)
            return &macro;
    return nullptr;
}

} // namespace

// The profile is masked to 0..3, so KeyLists must hold at least four profiles; keys without a
// control on the page are skipped.
void MouseUI::ShowProfileKeyTexts() {
    if (!m_pm)
        return;
    for (const auto& [name, key] :
         m_MouseConfig.KeyLists[static_cast<std::size_t>(m_MouseConfig.CurProfile & 3)])
        if (CControlUI* button = m_pm->FindControl(name))
            button->SetText(key.Caption);
}

// Without the profile combo nothing changes, not even the model.
void MouseUI::SelectProfile(int profile) {
    auto* profiles = static_cast<CComboUI*>(m_pm ? m_pm->FindControl(L"btn_Mouse_SelProfile") : nullptr);
    if (!profiles)
        return;
    CloseKeyPopup(true); // it shows the key of the profile left
    profiles->SelectItem(profile & 3, false);
    m_MouseConfig.CurProfile = profile & 3;
    // Because the saved copy takes the same profile, SameMouseSettings does not count this switch
    // as an unapplied change.
    m_SavedConfig.CurProfile = profile & 3; // the device's own change, kept in its file
    ShowProfileKeyTexts();
}

// Only the model changes here, so this switch does count as unapplied; an open key panel is
// rebound to the new profile's key.
void MouseUI::ChangeProfile(int profile) {
    CloseKeyPopup(true);
    m_MouseConfig.CurProfile = profile & 3;
    ShowProfileKeyTexts();
    if (m_pSelKeyButton)
        RebindKeyPanel();
}

// The key panel and the hint always take opposite visibility; the picture is hidden only when a
// key panel object exists.
void MouseUI::ShowKeyPanel(bool show) {
    if (!m_pm)
        return;
    m_KeyPanelOpen = show;
    if (CControlUI* panel = m_pm->FindControl(L"ver_mousekeysel"))
        panel->SetVisible(show);
    if (CControlUI* hint = m_pm->FindControl(L"ver_mousehid"))
        hint->SetVisible(!show);
    // The panel takes the room of the mouse picture while it is open; the
    // key list beside it still chooses the key.
    if (CControlUI* picture = m_pm->FindControl(L"ver_mousekey_piccol"); picture && m_pKeyPanel)
        picture->SetVisible(!show);
}

// Both a panel and a selected key are needed; the device list is passed as a copy, or empty when
// there is none.
void MouseUI::RebindKeyPanel() {
    if (!m_pKeyPanel || !m_pSelKeyButton)
        return;
    m_pKeyPanel->InitForKey(
        m_pSelKeyButton, m_MouseConfig, Macros(), m_pm, m_hMainWnd, m_Texts.tip, m_Texts.onlyOneKey,
        m_Texts.messageOK, m_Texts.messageCancel, m_Texts.noRandomDelay, 0, m_Device.index,
        m_pDevices ? *m_pDevices : std::vector<DevEntry>(), m_Texts.onlyLeft, m_Texts.textCombo);
}

void MouseUI::SelectKeyForEdit(CControlUI* sender, CDuiString name) {
    if (!m_pm)
        return;
    std::wstring text = name.str();
    // Looks for the mark prefix anywhere in the name, not only at its start, before swapping it
    // for the click prefix.
    if (text.find(kKeyMarkPrefix) != std::wstring::npos && text.size() >= kKeyMarkPrefix.size())
        text = std::wstring(kClickPrefix) + text.substr(kKeyMarkPrefix.size());

    // Wrenfold edits keys in a popup instead of the panel.
    if (IsWrenfold()) {
        OpenKeyPopup(sender);
        return;
    }
    // A warning when the last left click of a profile other than the first
    // is about to change; the key opens all the same.
    const MouseKeyList& keys = m_MouseConfig.KeyLists[static_cast<std::size_t>(m_MouseConfig.CurProfile & 3)];
    // The warning is shown only outside the first profile.
    if (IsOnlyLeftClick(keys, text) && (m_MouseConfig.CurProfile & 3) != 0)
        ShowMsgBox(m_hMainWnd, m_Texts.tip, m_Texts.onlyLeft, 0, m_Texts.messageOK, m_Texts.messageCancel);

    m_pSelKeyButton = sender;
    ShowKeyPanel(true);

    const std::wstring senderName = sender ? sender->GetName().str() : std::wstring();
    int index = 0;
    // The key index comes from the sender's own name; an unknown name gives 0 and an index past
    // the last key falls back to 0.
    if (senderName.rfind(kKeyMarkPrefix, 0) == 0)
        index = NumberAfter(senderName, kKeyMarkPrefix);
    else if (senderName.rfind(kClickPrefix, 0) == 0)
        index = NumberAfter(senderName, kClickPrefix);
    if (index >= kMouseUiKeys)
        index = 0;
    m_SelKeyIndex = index;
    const std::wstring keyName = std::wstring(kClickPrefix) + std::to_wstring(index);
    // Replaces the sender with the click control of that index, which can be null when the page
    // lacks it.
    m_pSelKeyButton = m_pm->FindControl(keyName.c_str());

    // The mark takes its own captured image; deselecting and then reselecting makes the option
    // redraw in its selected state.
    if (COptionUI* mark = KeyOption(m_pm, std::wstring(kKeyMarkPrefix) + std::to_wstring(index));
        mark && mark->IsVisible()) {
        const CDuiString& image = m_MarkImages.size() > static_cast<std::size_t>(index)
                                      ? m_MarkImages[static_cast<std::size_t>(index)]
                                      : CDuiString();
        mark->SetSelectedImage(image);
        mark->SetPushedImage(image);
        mark->SetHotImage(image);
        mark->Selected(false, true);
        mark->Selected(true, true);
    }
    // Same redraw for the key button, in the shared selected-key colour.
    if (COptionUI* key = KeyOption(m_pm, keyName); key && key->IsVisible()) {
        key->SetSelectedTextColor(m_SelKeyColour);
        key->SetHotTextColor(m_SelKeyColour);
        key->SetPushedTextColor(m_SelKeyColour);
        key->Selected(false, true);
        key->Selected(true, true);
    }
    // The parent is re-laid out so the changed states show at once.
    if (m_pSelKeyButton && m_pSelKeyButton->GetParent())
        m_pSelKeyButton->GetParent()->NeedUpdate();
    RebindKeyPanel();
}

void MouseUI::OpenKeyPopup(CControlUI* sender) {
    const std::wstring name = sender ? sender->GetName().str() : std::wstring();
    // Only key-button senders (click prefix) open a popup.
    if (!m_pm || name.rfind(kClickPrefix, 0) != 0)
        return;
    // Every profile keeps a left click: its only one opens no popup.
    const MouseKeyList& keys = m_MouseConfig.KeyLists[static_cast<std::size_t>(m_MouseConfig.CurProfile & 3)];
    // A profile's sole left click cannot be reassigned, so the user is told and no popup opens.
    if (IsOnlyLeftClick(keys, name)) {
        ShowMsgBox(m_hMainWnd, m_Texts.tip, m_Texts.onlyOneKey, 0, m_Texts.messageOK, m_Texts.messageCancel);
        return;
    }
    // Any popup still open is destroyed before a new one is made.
    CloseKeyPopup(true); // one popup at a time
    // The key's caption when the popup opened is kept for later use.
    if (const auto entry = keys.find(CDuiString(name)); entry != keys.end())
        m_KeyCaptionAtOpen = entry->second.Caption;
    const int index = NumberAfter(name, kClickPrefix);
    // An index past the last key falls back to 0.
    m_SelKeyIndex = index < kMouseUiKeys ? index : 0;
    m_pSelKeyButton = sender;

    // The popup opens beside the key's row, never over the list of keys,
    // and stays within the main window.
    const RECT key = sender->GetPos();
    POINT keyTop{key.left, key.top};
    POINT keyBottom{key.right, key.bottom};
    win::ClientToScreen(m_hMainWnd, &keyTop);
    win::ClientToScreen(m_hMainWnd, &keyBottom);
    RECT client{};
    win::GetClientRect(m_hMainWnd, &client);
    POINT areaTop{client.left, client.top};
    POINT areaBottom{client.right, client.bottom};
    win::ClientToScreen(m_hMainWnd, &areaTop);
    win::ClientToScreen(m_hMainWnd, &areaBottom);
    const POINT corner = KeyPopupCorner(RECT{keyTop.x, keyTop.y, keyBottom.x, keyBottom.y},
                                        RECT{areaTop.x, areaTop.y, areaBottom.x, areaBottom.y},
                                        kKeyPopupWidth, kKeyPopupHeight);
    auto* popup = new PopMouseKeySel; // deletes itself when its window goes
    popup->SetLanguagePairs(m_MouseUIPairs);
    if (!popup->Create(m_hMainWnd, L"PopMouseKeySel", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW,
                       corner.x, corner.y, kKeyPopupWidth, kKeyPopupHeight))
        return; // the window could not be made and deleted itself
    // The handle is kept so CloseKeyPopup can find the popup again.
    popup->TakeTextQuery();
    popup->Bind(sender, m_MouseConfig, Macros());
    m_hKeyPopup = popup->GetHWND();
}

void MouseUI::CloseKeyPopup(bool now) {
    // The handle is cleared first, so a second call does nothing even if closing re-enters this
    // code.
    const HWND popup = m_hKeyPopup;
    m_hKeyPopup = nullptr;
    if (!popup || !win::IsWindow(popup))
        return;
    // With now the window is destroyed before returning; otherwise WM_CLOSE is posted and handled
    // later.
    if (now)
        win::DestroyWindow(popup);
    else
        win::PostMessage(popup, win::WM_CLOSE, 0, 0);
}

// Covers every profile; codes below 50 are not macro assignments and keep their captions.
void MouseUI::RefreshKeyTexts() {
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (auto& [name, key] : m_MouseConfig.KeyLists[static_cast<std::size_t>(p)]) {
            if (key.Code < kFirstMacroCode)
                continue;
            key.Caption = GetMacroAssignText(key.GrpGuid, key.MacGuid, key.LeftValEn, p);
            if (key.Caption == kMacroNull) {
                // What it was bound to is gone: the binding is dropped and
                // the button does what it did when the mouse was new
                // (DefaultFunctions.h).
                key.Code = key.DefFunc;
                key.Caption = m_MouseConfig.GetKeyShowName(key.DefFunc);
                key.GrpGuid.Empty();
                key.MacGuid.Empty();
            }
        }
    }
}

// The first match wins, in this order: the store's group and macro, the gun macros by macro GUID
// alone, the device file's shortcuts of that profile, then the shortcuts recorded in the key
// panel; with none, the result holds a null macro.
MouseUI::AssignedMacro MouseUI::FindAssignedMacro(const CDuiString& groupGuid, const CDuiString& macroGuid,
                                                  int profile) const {
    // The shared store is preferred; the page's own store is used only when no shared one is set.
    const MacroStore* store = m_pMacroStore ? m_pMacroStore : m_OwnMacroStore.get();
    if (store) {
        for (const MacroGroup& group : store->m_MacroGroups) {
            if (group.GrpGuid != groupGuid)
                continue;
            for (const MacroInfo& macro : group.Macros)
                if (macro.MacroGuid == macroGuid)
                    return {&macro, AssignedKind::Store};
        }
    }
    for (const MacroInfo& gun : m_MouseApply4th.m_GunMacros)
        if (gun.MacroGuid == macroGuid)
            return {&gun, AssignedKind::Gun};
    // A recorded key combination: among the shortcuts of the key's own
    // profile, those the device's file holds and those recorded since.
    if (const auto it = m_MouseApply4th.m_ShortcutMacros.find(profile);
        it != m_MouseApply4th.m_ShortcutMacros.end())
        if (const MacroInfo* macro = FindByGuid(it->second, macroGuid))
            return {macro, AssignedKind::Combination};
    if (m_pKeyPanel) {
        const ComboMacroMap& recorded = m_pKeyPanel->RecordedShortcuts();
        if (const auto it = recorded.find(profile); it != recorded.end())
            if (const MacroInfo* macro = FindByGuid(it->second, macroGuid))
                return {macro, AssignedKind::Combination};
    }
    return {};
}

// A store macro named Reload shows as "M:Reload", or "C:Reload" with a nonzero prefixFlag; a gun
// macro always gets "C:", and a key combination shows its name in single quotes.
CDuiString MouseUI::GetMacroAssignText(const CDuiString& groupGuid, const CDuiString& macroGuid,
                                       int prefixFlag, int profile) const {
    const AssignedMacro found = FindAssignedMacro(groupGuid, macroGuid, profile);
    if (!found.macro)
        return kMacroNull;
    if (found.kind == AssignedKind::Store)
        return CDuiString((prefixFlag ? L"C:" : L"M:") + found.macro->MacroName.str());
    if (found.kind == AssignedKind::Gun)
        return CDuiString(L"C:" + found.macro->MacroName.str());
    return CDuiString(L"'" + found.macro->MacroName.str() + L"'");
}

const MacroInfo* MouseUI::SoftwareMacro(int code, const CDuiString& groupGuid, const CDuiString& macroGuid,
                                        int profile) const {
    // Preset codes do not use GUIDs; a code whose preset slot does not exist gives null.
    if (code >= kFirstShortcutPreset && code <= kLastShortcutPreset) {
        const auto preset = static_cast<std::size_t>(code - kFirstShortcutPreset);
        const auto& presets = m_MouseApply4th.m_PresetMacros;
        return preset < presets.size() ? &presets[preset] : nullptr;
    }
    return FindAssignedMacro(groupGuid, macroGuid, profile).macro;
}

// Falls back to the display name of the key's default function when no bound name was learned.
CDuiString MouseUI::BoundKeyName(int profile, const CDuiString& key, int defaultCode) const {
    const auto it = m_BoundKeyNames.find({profile, key.str()});
    return it != m_BoundKeyNames.end() ? it->second : m_MouseConfig.GetKeyShowName(defaultCode);
}

// The map is rebuilt from the store's bindings for this device name; without a store it stays
// empty.
void MouseUI::LearnBoundKeyNames() {
    m_BoundKeyNames.clear();
    const MacroStore* store = m_pMacroStore ? m_pMacroStore : m_OwnMacroStore.get();
    if (!store)
        return;
    for (const MacroGroup& group : store->m_MacroGroups) {
        for (const MacroInfo& macro : group.Macros) {
            const auto bound = macro.BindKeysInfo.find(m_DeviceName);
            if (bound == macro.BindKeysInfo.end())
                continue;
            for (int p = 0; p < kMouseProfiles; ++p) {
                // Profile p is labelled MouseProfile1 for p = 0, up to
                // MouseProfile<kMouseProfiles>.
                const CDuiString label(L"MouseProfile" + std::to_wstring(p + 1));
                std::vector<CDuiString> names;
                for (const auto& [config, keyName] : bound->second)
                    if (config == label)
                        names.push_back(keyName);
                std::vector<CDuiString> keys;
                for (const auto& [name, key] : m_MouseConfig.KeyLists[static_cast<std::size_t>(p)])
                    if (!key.GrpGuid.IsEmpty() && key.GrpGuid == group.GrpGuid &&
                        key.MacGuid == macro.MacroGuid)
                        keys.push_back(name);
                // Only pairs that still match the keys one for one are taken.
                if (names.size() != keys.size())
                    continue;
                // Names and keys are paired by position, e.g. two stored names and two bound keys
                // give two pairs, while two names and one key give none for that profile.
                for (std::size_t i = 0; i < keys.size(); ++i)
                    m_BoundKeyNames[{p, keys[i].str()}] = names[i];
            }
        }
    }
}

// Each macro's entry for this device is rewritten from the current key lists and dropped when no
// key binds it; names come from BoundKeyName, so those learned by LearnBoundKeyNames survive.
void MouseUI::UpdateMacroBindings() {
    for (MacroGroup& group : Macros().m_MacroGroups) {
        for (MacroInfo& macro : group.Macros) {
            macro.BindKeysInfo.erase(m_DeviceName);
            MacroBindingList pairs;
            for (int p = 0; p < kMouseProfiles; ++p) {
                for (const auto& [name, key] : m_MouseConfig.KeyLists[static_cast<std::size_t>(p)]) {
                    if (key.GrpGuid.IsEmpty() || key.MacGuid.IsEmpty() || key.GrpGuid != group.GrpGuid ||
                        key.MacGuid != macro.MacroGuid)
                        continue;
                    pairs.emplace_back(CDuiString(L"MouseProfile" + std::to_wstring(p + 1)),
                                       BoundKeyName(p, name, key.DefFunc));
                }
            }
            if (!pairs.empty())
                macro.BindKeysInfo[m_DeviceName] = std::move(pairs);
        }
    }
}
