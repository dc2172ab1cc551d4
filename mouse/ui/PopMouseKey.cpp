// The key panel: binding to a key, the function pages, the macro lists, the
// only-left-click rule and the left-button macro switch.
#include "mouse/ui/PopMouseKey.h"

#include "macro/RandomDelay.h"
#include "mouse/MouseWriter.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;
using namespace keypanel;
using namespace keypages;

namespace {
// Drives the key sub-page's controls to change what one mouse button does. InitForKey binds the
// panel to a button, the settings and the macro store; it then reads the button's entry code,
// opens the matching page and selects the entry. Notify routes each control notification to the
// click, item-click, gun-edit, recorder and selection handlers. ApplySelection turns the open
// page's choice into a KeyChoice and stores it in the entry. The result goes to the main window as
// WM_POPSET_VALUE: posted after a macro row is chosen, and sent after Apply, Cancel or a
// left-button macro change. The only-left-click rule can undo a selection. The left-button macro
// controls are touched only for a device whose IsStore equals kRegisterImageGeneration.
constexpr const wchar_t* kGroupButton = L"btn_MouseKey_MacroGroupVal";
constexpr const wchar_t* kMacroButton = L"btn_MouseKey_MacroVal";
constexpr const wchar_t* kGroupList = kMacroGroupList;
constexpr const wchar_t* kGroupItem = kMacroGroupRow;
constexpr const wchar_t* kMacroItem = kMacroRow;
constexpr const wchar_t* kLeftMacro = kLeftMacroOption;
constexpr const wchar_t* kLeftColour = kLeftMacroColour;
// Passed to MarkColourNumber together with a colour option's name to read its colour number.
constexpr std::size_t kLeftColourPrefix = 14;
constexpr const wchar_t* kRecorder = L"SetRecordKey";
// The result codes travel as lParam of WM_POPSET_VALUE.
constexpr int kResultApplied = 1;
constexpr int kResultCancelled = 2;

bool Contains(const CDuiString& text, const wchar_t* part) {
    return text.str().find(part) != std::wstring::npos;
}

// The three gun edit fields; Notify routes their notifications, other than those tested before
// this check, to OnGunEdit.
bool IsGunEdit(const CDuiString& name) {
    return name == L"edit_GunMacAmp" || name == L"edit_GunMacDel" || name == L"edit_GunMacDelVal";
}
} // namespace

PopMouseKey::PopMouseKey() = default;

// The capture (a recording that still runs) ends with the panel.
PopMouseKey::~PopMouseKey() = default;

void PopMouseKey::InitForKey(CControlUI* keyButton, MouseConfigData& config, MacroStore& store,
                             CPaintManagerUI* pm, HWND mainWnd, const CDuiString& title,
                             const CDuiString& onlyOneKey, const CDuiString& messageOK,
                             const CDuiString& messageCancel, const CDuiString& noRandomDelay,
                             int interaction, int selDevice, std::vector<DevEntry> devices,
                             const CDuiString& onlyLeft, const CDuiString& textCombo) {
    // A rebind ends a recording; what it captured belongs to the old key.
    // The recorder of another paint manager may be gone with its window.
    if (pm == m_pm)
        StopRecording();
    else
        m_Capture.reset();
    // A combination captured for the previous key is dropped and not stored.
    m_Recorded = 0;

    m_KeyButton = keyButton;
    m_Config = &config;
    m_Store = &store;
    m_pm = pm;
    m_hMainWnd = mainWnd;
    m_Title = title;
    m_OnlyOneKey = onlyOneKey;
    m_MessageOK = messageOK;
    m_MessageCancel = messageCancel;
    m_NoRandomDelay = noRandomDelay;
    m_Interaction = interaction;
    m_SelDevice = selDevice;
    m_Devices = std::move(devices);
    m_OnlyLeft = onlyLeft;
    m_TextCombo = textCombo;
    m_pSwitch = Find<CTabLayoutUI>(pm, kPageSwitch, L"TabLayout");
    // m_Ready stays 0 while the controls are filled, so Notify ignores the "itemselect"
    // notifications that filling raises.
    m_Ready = 0;

    // The key's function; a button without an entry reads as code 0.
    m_CurButton = ButtonNumber(EntryName());
    const MouseKeyRecord* entry = Entry();
    m_CurCode = entry ? entry->Code : 0;

    NameFunctionItems(m_pm, *m_Config);
    ClearMacroFields();
    OpenPage(m_pm, PageOfCode(m_CurCode), true);
    // Records whether the key held a macro when the binding was made.
    m_MacroBoundAtStart = m_CurCode == kMacroCode ? 1 : 0;
    SelectCodeEntry(m_CurCode);
    m_Ready = 1;

    if (m_CurCode == kMacroCode) {
        m_MacroBound = 1;
        ShowLeftMacroColours();
    } else {
        m_MacroBound = 0;
        // Codes from kFirstGunCode upward are gun macros, and their controls are filled from the
        // entry.
        if (m_CurCode >= kFirstGunCode)
            FillGunControls();
    }
    // The recorder shows the stored shortcut's name for a combination code; otherwise it shows
    // m_TextCombo.
    const MacroInfo* shortcut = m_CurCode == kComboCode ? StoredShortcut() : nullptr;
    SetText(m_pm, kRecorder, shortcut ? shortcut->MacroName : m_TextCombo);
    // When the switch sync reports a change and a macro is bound, the panel commits and sends at
    // once.
    UpdateLeftMacro(false);
}

CDuiString PopMouseKey::EntryName() const {
    return m_KeyButton ? KeyEntryName(m_KeyButton->GetName()) : CDuiString();
}

MouseKeyRecord* PopMouseKey::Entry() {
    return m_Config && m_KeyButton ? FindKeyEntry(*m_Config, EntryName()) : nullptr;
}

bool PopMouseKey::RegisterImageDevice() const {
    // The range check makes a negative or too-large m_SelDevice read as false.
    return m_SelDevice >= 0 && m_SelDevice < static_cast<int>(m_Devices.size()) &&
           m_Devices[static_cast<std::size_t>(m_SelDevice)].IsStore == kRegisterImageGeneration;
}

// Only the group list is deselected here; the macro list is cleared when a group row is clicked.
void PopMouseKey::ClearMacroFields() {
    SetText(m_pm, kGroupButton, L"");
    SetText(m_pm, kMacroButton, L"");
    if (CListUI* groups = List(m_pm, kGroupList))
        groups->SelectItem(-1, false);
    m_MacroBound = 0;
}

void PopMouseKey::SelectCodeEntry(int code) {
    if (code != kMacroCode) {
        SelectCodeItem(m_pm, code);
        return;
    }
    const MouseKeyRecord* entry = Entry();
    const auto place =
        entry && m_Store ? FindMacroPlace(*m_Store, entry->GrpGuid, entry->MacGuid) : std::nullopt;
    if (!place)
        return; // the bound macro is gone: the macro controls stay empty
    // The found indices are kept as the bound group and macro.
    m_BoundGroup = place->group;
    m_BoundMacro = place->macro;
    const MacroGroup& group = m_Store->m_MacroGroups[static_cast<std::size_t>(place->group)];
    SetText(m_pm, kGroupButton, group.GrpName);
    SetText(m_pm, kMacroButton, group.Macros[static_cast<std::size_t>(place->macro)].MacroName);
    // Both drop lists are filled with the bound rows already selected, so reopening them shows the
    // current choice.
    FillGroupList(place->group);
    FillMacroList(place->group, place->macro);
}

namespace {
// Refills a drop list with one label per name, each as large as its button,
// and selects an item without notification.
void FillDropList(CPaintManagerUI* pm, const wchar_t* listName, const wchar_t* buttonName,
                  const wchar_t* itemName, const std::vector<CDuiString>& names, int selected) {
    CListUI* list = List(pm, listName);
    if (!list)
        return;
    // Items are removed before the refill, so opening a list again adds no duplicate rows.
    list->RemoveAll();
    const CControlUI* button = Control(pm, buttonName);
    for (const CDuiString& name : names) {
        auto* item = new CListLabelElementUI; // the list owns its items
        item->SetName(itemName);
        item->SetText(name);
        if (button) {
            // Each row takes the button's fixed size, so the rows line up under it.
            item->SetFixedWidth(button->GetFixedWidth());
            item->SetFixedHeight(button->GetFixedHeight());
        }
        list->Add(item);
    }
    list->SelectItem(selected, false);
}
} // namespace

void PopMouseKey::FillGroupList(int selected) {
    std::vector<CDuiString> names;
    if (m_Store)
        for (const MacroGroup& group : m_Store->m_MacroGroups)
            names.push_back(group.GrpName);
    FillDropList(m_pm, kGroupList, kGroupButton, kGroupItem, names, selected);
}

void PopMouseKey::FillMacroList(int group, int selected) {
    std::vector<CDuiString> names;
    // A negative or out-of-range group gives an empty macro list.
    if (m_Store && group >= 0 && group < static_cast<int>(m_Store->m_MacroGroups.size()))
        for (const MacroInfo& macro : m_Store->m_MacroGroups[static_cast<std::size_t>(group)].Macros)
            names.push_back(macro.MacroName);
    FillDropList(m_pm, kMacroList, kMacroButton, kMacroItem, names, selected);
}

bool PopMouseKey::RefuseOnlyLeftClick() {
    // Keys outside the only-left-click rule are never refused.
    if (!m_Config || !IsOnlyLeftClick(*m_Config, EntryName()))
        return false;
    // The key keeps its left click: its page and entry come back.
    StopRecording();
    ClearMacroFields();
    OpenPage(m_pm, PageOfCode(kLeftClickCode), false);
    SelectCodeItem(m_pm, kLeftClickCode);
    // The box shows only when m_Interaction is 1, and clears it. A refusal with the flag at 0 only
    // sets it, so two refusals in a row show one box.
    if (m_Interaction == 1) {
        ShowBox(m_OnlyOneKey);
        m_Interaction = 0;
    } else {
        m_Interaction = 1;
    }
    // True tells the caller to drop the notification that led here.
    return true;
}

int PopMouseKey::ShowBox(const CDuiString& text) {
    // Only the 0 argument differs between calls of ShowBox.
    return ShowMsgBox(m_hMainWnd, m_Title, text, 0, m_MessageOK, m_MessageCancel);
}

void PopMouseKey::PostResult(int result) {
    // Post queues the result and returns at once; SendResult waits until the main window has
    // handled it.
    win::PostMessage(m_hMainWnd, brisling::WM_POPSET_VALUE, 1, result);
}

void PopMouseKey::SendResult(int result) {
    win::SendMessage(m_hMainWnd, brisling::WM_POPSET_VALUE, 1, result);
}

bool PopMouseKey::Store(const KeyChoice& choice) {
    return m_Config && StoreKeyChoice(*m_Config, m_Store, EntryName(), choice);
}

// ---- commit ----

CDuiString PopMouseKey::ApplySelection() {
    if (!m_Config)
        return {};
    const int page = SelectedPage(m_pm);
    std::optional<KeyChoice> choice;
    switch (page) {
    case kMousePage:
    case kShortCutPage:
    case kMediaPage:
    case kDpiPage:
    case kModePage:
    case kLedPage:
        // A page with no selected code stores nothing, but the macro fields are still cleared.
        if (const auto code = SelectedItemCode(m_pm, page))
            choice = KeyChoice{*code, m_Config->GetKeyShowName(*code), {}, {}};
        ClearMacroFields();
        break;
    case kMacroPage: {
        CListUI* groups = List(m_pm, kGroupList);
        CListUI* macros = List(m_pm, kMacroList);
        const int g = groups ? groups->GetCurSel() : -1;
        // The macro drop list is hidden even when no macro is selected.
        if (macros)
            macros->SetVisible(false);
        const int m = macros ? macros->GetCurSel() : -1;
        if (m < 0)
            return {};
        // The macro button shows the chosen row before the macro is looked up.
        SetText(m_pm, kMacroButton, macros->GetItemAt(m)->GetText());
        const MacroInfo* macro = m_Store ? MacroAt(*m_Store, g, m) : nullptr;
        if (!macro)
            return {};
        const MouseKeyRecord* entry = Entry();
        // The prefix follows the entry's LeftValEn flag. For example, macro "A" shows "C:A" with
        // the flag set and "M:A" without it.
        const CDuiString prefix = entry && entry->LeftValEn ? L"C:" : L"M:";
        // A non-null macro means m_Store is non-null and that MacroAt accepted g.
        choice = KeyChoice{kMacroCode, prefix + macro->MacroName,
                           m_Store->m_MacroGroups[static_cast<std::size_t>(g)].GrpGuid, macro->MacroGuid};
        break;
    }
    case kExtraPage:
        // The recorded combination; the gun page commits through its own
        // controls and stores nothing here.
        if (HasRecorder()) {
            choice = CommitCombination();
            ClearMacroFields();
        }
        break;
    default:
        break; // no page open: nothing to store
    }
    // A failed store also returns empty; the text is returned only after the entry was written.
    if (!choice || !Store(*choice))
        return {};
    return choice->text;
}

// ---- notifications ----

void PopMouseKey::Notify(TNotifyUI& msg) {
    // A notification without a sender gets an empty name, so no name test matches it.
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const CDuiString& type = msg.sType;
    if (type == L"click") {
        // A click marks user interaction before it is handled, which lets the only-left-click rule
        // show its box.
        m_Interaction = 1;
        OnClick(msg);
    } else if (type == L"itemclick") {
        // Item clicks reported by the group button are ignored.
        if (name != kGroupButton)
            OnItemClick(msg);
    } else if (type == L"predropdown" || type == L"textchanged") {
        // nothing
    } else if (IsGunEdit(name)) {
        OnGunEdit(msg);
    } else if (type == L"killfocus" && name == kRecorder) {
        StopRecording(); // the recorder lost the focus
    } else if (type == L"dropdown") {
        win::OutputDebugString(L"dropdown\n");
    } else if (type == L"itemselect") {
        // Selections are ignored until InitForKey finishes, and those the rule refuses go no
        // further.
        if (m_Ready != 1 || RefuseOnlyLeftClick())
            return;
        m_Interaction = 1;
        if (name == L"combo_MouseKey_GunMacVal")
            OnGunChoice();
    } else if (type == L"selectchanged") {
        // Selection changes are checked against the rule only after user interaction.
        if (m_Interaction == 1 && RefuseOnlyLeftClick())
            return;
        auto* option = msg.pSender ? static_cast<COptionUI*>(msg.pSender->GetInterface(L"Option")) : nullptr;
        // Switching the page options to the keyboard page refreshes the recorder's confirm button.
        if (option && option->GetGroup() == kPageGroup && IsSelected(m_pm, L"opt_MouseKey_Keyboard"))
            UpdateRecordConfirm();
        m_Interaction = 1;
    }
}

void PopMouseKey::OnItemClick(TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    // The library reports the click before it selects the row: select it
    // first, so that the rules and the commit see the row the user chose.
    if (auto* item = static_cast<IListItemUI*>(msg.pSender->GetInterface(L"ListItem"))) {
        if (IListOwnerUI* owner = item->GetOwner()) {
            owner->SelectItem(item->GetIndex(), false, true);
            if (owner->GetCurSel() != item->GetIndex())
                return; // refused by the only-left-click rule
        }
    }
    // A group row labels the group button and clears the macro choice, because the old macro
    // belonged to the previous group.
    if (msg.pSender->GetName() == kGroupItem) {
        SetText(m_pm, kGroupButton, msg.pSender->GetText());
        SetVisible(m_pm, kGroupList, false);
        if (CListUI* macros = List(m_pm, kMacroList))
            macros->SelectItem(-1, false);
        SetText(m_pm, kMacroButton, L"");
        // The left-button macro option comes back; opening a long group list hides it.
        if (RegisterImageDevice())
            SetVisible(m_pm, kLeftMacro, true);
        return;
    }
    // A macro row binds the macro, commits it and posts the result without waiting.
    m_MacroBound = 1;
    ApplySelection();
    PostResult(kResultApplied);
    if (RegisterImageDevice()) {
        SetVisible(m_pm, kLeftMacro, true);
        ShowLeftMacroColours();
    }
}

void PopMouseKey::OnClick(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Apply and the recorder's confirm both commit, then send the result synchronously.
    if (name == L"btn_MouseKey_Apply" || name == L"BtnRecordConfirm") {
        ApplySelection();
        SendResult(kResultApplied);
    } else if (name == L"btn_MouseKey_Cancel") {
        // Cancel sends result 2 without committing anything.
        SendResult(kResultCancelled);
    } else if (name == kGroupButton) {
        CListUI* groups = List(m_pm, kGroupList);
        // The list is refilled with its current selection kept.
        FillGroupList(groups ? groups->GetCurSel() : -1);
        if (groups) {
            groups->SetVisible(true);
            // On such a device the left-button macro option is hidden while the opened list holds
            // more than four groups.
            if (groups->GetCount() > 4 && RegisterImageDevice())
                SetVisible(m_pm, kLeftMacro, false);
        }
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
    } else if (name == kMacroButton) {
        CListUI* groups = List(m_pm, kGroupList);
        const int g = groups ? groups->GetCurSel() : -1;
        // The macro list opens only after a group is selected.
        if (g < 0)
            return;
        CListUI* macros = List(m_pm, kMacroList);
        FillMacroList(g, macros ? macros->GetCurSel() : -1);
        if (macros) {
            macros->SetVisible(true);
            // The thresholds differ: the option is hidden from two macros up, and the colour marks
            // from four up.
            if (RegisterImageDevice() && macros->GetCount() > 1)
                SetVisible(m_pm, kLeftMacro, false);
            if (RegisterImageDevice() && macros->GetCount() > 3)
                ShowMarkColours(m_pm, kLeftColour, false);
        }
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
    } else if (name == kLeftMacro) {
        OnLeftMacroClick();
    } else if (Contains(name, kLeftColour)) {
        const int colour = MarkColourNumber(name, kLeftColourPrefix);
        // The colour number is range-checked against kMarkColours before it is stored in the
        // entry.
        if (MouseKeyRecord* entry = Entry(); entry && colour >= 0 && colour < kMarkColours)
            entry->MacCorIndex = colour;
    } else if (name == L"opt_KBSet_Macro") {
        ShowLeftMacroColours();
    } else if (name == kRecorder) {
        OnRecorderClick();
    } else {
        // Every other click name goes to the gun handler.
        OnGunClick(name);
    }
}

// ---- left-button macro ----

void PopMouseKey::UpdateLeftMacro(bool toggle) {
    // The choice is recommitted and sent only when the switch sync reports a change and a macro is
    // bound.
    if (m_Config && SyncLeftMacroSwitch(m_pm, Entry(), *m_Config, toggle) && m_MacroBound == 1) {
        ApplySelection();
        SendResult(kResultApplied);
    }
}

void PopMouseKey::ShowLeftMacroColours() {
    if (m_Config)
        keypanel::ShowLeftMacroColours(m_pm, Entry(), *m_Config);
}

void PopMouseKey::OnLeftMacroClick() {
    COptionUI* option = Option(m_pm, kLeftMacro);
    if (!option)
        return;
    CListUI* groups = List(m_pm, kGroupList);
    CListUI* macros = List(m_pm, kMacroList);
    const int g = groups ? groups->GetCurSel() : -1;
    const int m = macros ? macros->GetCurSel() : -1;
    if (g < 0 || m < 0) {
        // Selected now, so that the option's own toggle leaves it cleared.
        option->Selected(true, false);
        return;
    }
    UpdateLeftMacro(true);
    // With the switch left off, a box warns when random delays are on or when the macro repeats
    // with kLoopLatch.
    if (!option->IsSelected()) {
        const MacroInfo* macro = m_Store ? MacroAt(*m_Store, g, m) : nullptr;
        if (ReadRandomDelaySettings().use || (macro && macro->MacData.rptType == kLoopLatch))
            ShowBox(m_NoRandomDelay);
    }
}
