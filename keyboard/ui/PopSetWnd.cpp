/*
 * A popup that sets one key of the keyboard page's current profile. ShowAt finds the key's entry
 * in KBConfigData and opens the tab that PopSetTabOf picks: 0 default, 1 a keyboard key captured
 * through a key hook, 2 a macro, 3 to 6 the function lists, 7 disabled. It also fills the macro
 * combos from the MacroStore and takes over the resource manager's text query, so the popup's ids
 * get the popup's texts. Apply writes the chosen code and text into the entry and keeps the
 * profile's used macro codes and each macro's BindKeys in step, and Report sends the result to the
 * parent. The window deletes itself on its final message; the hook is removed there and in the
 * destructor, which also hands the text query back.
 */
#include "keyboard/ui/PopSetWnd.h"

#include <algorithm>
#include <cwchar>

#include "macro/KeyCodes.h"
#include "macro/MacroKeyHooks.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/controls/List.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"
#include "uikit/OptionGroup.h"

using namespace DuiLib;

namespace {

// wParam of WM_POPSET_VALUE, naming the keyboard popup; lParam is kResultApplied or
// kResultCancelled.
constexpr int kKeyboardResult = 2;
constexpr int kResultApplied = 1;
constexpr int kResultCancelled = 2;
// The code a disabled key stores, chosen on tab 7.
constexpr int kDisabledCode = 255;
// The scan code of Tab, used when the hook posts WM_HOOK_TAB.
constexpr std::uint32_t kTabScan = 15;

// The function lists of the tabs 3 to 6.
constexpr const wchar_t* kTabLists[] = {L"btn_KBSet_SpecialVal", L"btn_KBSet_MediaVal",
                                        L"btn_KBSet_SystemVal", L"btn_KBSet_LedControlVal"};

CComboUI* Combo(CPaintManagerUI& pm, const wchar_t* name) {
    return static_cast<CComboUI*>(pm.FindControl(name));
}

void SetImages(CControlUI* control, const wchar_t* normal, const wchar_t* hot, const wchar_t* pushed) {
    if (!control)
        return;
    control->SetAttribute(L"normalimage", normal);
    control->SetAttribute(L"hotimage", hot);
    control->SetAttribute(L"pushedimage", pushed);
}

} // namespace

// The checks run in order, so a code equal to the key's default opens tab 0 even when a list holds
// it. For example, 205 opens tab 4, 240 tab 6 and 255 tab 7, while a code no check matches, such
// as an ordinary key, opens tab 1.
int PopSetTabOf(int code, int defaultCode) {
    if (code == defaultCode)
        return 0;
    if (IsKBMacroCode(code))
        return 2;
    // Every code of the system and special lists opens on its own list's
    // tab: Wakeup (178) and BOSS (179) too.
    if (code >= 176 && code <= 178)
        return 5;
    if ((code >= 179 && code <= 183) || code == 241 || code == 243 || code == 245)
        return 3;
    if (code >= 201 && code <= 223)
        return 4;
    if ((code >= 232 && code <= 237) || code == 240)
        return 6;
    if (code == kDisabledCode)
        return 7;
    return 1;
}

// Reads the code from a list item's name: "ItemValue" followed by four characters that must be
// "0x" and two hexadecimal digits, so "ItemValue0xB3" gives 179. Characters after the thirteenth
// are ignored, and any other form gives -1.
int PopSetItemCode(const CDuiString& itemName) {
    const std::wstring& name = itemName.str();
    if (name.size() < 13 || name.compare(0, 9, L"ItemValue") != 0)
        return -1;
    const std::wstring digits = name.substr(9, 4); // "0x" and two hexadecimal digits
    wchar_t* end = nullptr;
    const unsigned long code = std::wcstoul(digits.c_str(), &end, 16);
    // The end check makes wcstoul consume all four characters. The prefix check then rejects forms
    // such as "00B3", which base 16 would also read.
    if (end != digits.c_str() + digits.size() || digits.compare(0, 2, L"0x") != 0)
        return -1;
    return static_cast<int>(code);
}

CPopSetWnd::CPopSetWnd() = default;

// The previous text query is put back only while this popup is still the one installed, so an
// interface set later by other code is left alone.
CPopSetWnd::~CPopSetWnd() {
    StopCapture();
    if (m_QueryTaken) {
        CResourceManager* resources = CResourceManager::GetInstance();
        if (resources->GetTextQueryInterface() == this)
            resources->SetTextQueryInterface(m_PreviousQuery);
    }
}

// The hook is removed before the window goes. After delete this, no pointer to the popup may be
// used.
void CPopSetWnd::OnFinalMessage(HWND hWnd) {
    StopCapture();
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

// Ids in the popup's own table win. Other ids go to the interface installed before the popup,
// which is skipped when it is the popup itself, so the call cannot recurse.
LPCTSTR CPopSetWnd::QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) {
    if (!lpstrId)
        return nullptr;
    if (const CDuiString* text = FindText(m_TextPairs, lpstrId))
        return text->GetData();
    // The page behind the popup is drawn again while it is open: its ids
    // keep the texts of the interface the popup took over.
    if (m_QueryTaken && m_PreviousQuery && m_PreviousQuery != this)
        return m_PreviousQuery->QueryControlText(lpstrId, lpstrType);
    return nullptr;
}

void CPopSetWnd::InitWindow() {
    // A missing file shows "无法打开json文件"; the popup goes on without it.
    ApplyLayoutFile(&m_pm, CDuiString(win::ProgramPathW(L"./res/KeyboardDock/KBKeySel.json")));
    for (const wchar_t* name : {L"btn_KBSet_DefaultVal", L"lab_KBSet_DisableVal", L"btn_KBSet_KeyBoardVal"})
        SetImages(m_pm.FindControl(name), L"Control/text/TextCtl_normal.png",
                  L"Control/text/TextCtl_over.png", L"Control/text/TextCtl_down.png");
    if (CControlUI* key = m_pm.FindControl(L"btn_KBSet_KeyBoardVal"))
        key->SetAttribute(L"selectedimage", L"Control/text/TextCtl_down.png");
    for (const wchar_t* name : {L"btn_KBSet_MacroGroupVal", L"btn_KBSet_MacroVal", L"btn_KBSet_SpecialVal",
                                L"btn_KBSet_MediaVal", L"btn_KBSet_SystemVal", L"btn_KBSet_LedControlVal"})
        SetImages(m_pm.FindControl(name), L"file='Control/Combo/KBKeySel_normal.png' corner='8,8,24,8'",
                  L"file='Control/Combo/KBKeySel_over.png' corner='8,8,24,8'",
                  L"file='Control/Combo/KBKeySel_down.png' corner='8,8,24,8'");
}

// Returns the list of macro codes in use in the current profile. The outer list is first grown to
// one list per profile, so any profile index below kKBProfileCount is present.
std::vector<int>& CPopSetWnd::UsedMacros() {
    auto& lists = m_pConfig->m_UsedMacros;
    if (lists.size() < static_cast<std::size_t>(kKBProfileCount))
        lists.resize(kKBProfileCount);
    return lists[static_cast<std::size_t>(m_pConfig->CurrentProfile())];
}

// Must run before the rest of the popup is used, since it sets the config, store and key that the
// other methods read. A key without an entry in the current profile shows a message box and
// returns before the tabs and lists are set.
void CPopSetWnd::ShowAt(CControlUI* key, KBConfigData& config, MacroStore& store, const CDuiString& defaultText) {
    m_pKey = key;
    m_pConfig = &config;
    m_pStore = &store;
    m_DefaultText = defaultText;
    m_KeyName = key ? key->GetName() : CDuiString();
    const int profile = config.CurrentProfile();
    KBKeyItem* entry = nullptr;
    if (profile < static_cast<int>(config.m_ProfileKeys.size())) {
        auto& keys = config.m_ProfileKeys[static_cast<std::size_t>(profile)];
        const auto found = keys.find(m_KeyName);
        if (found != keys.end())
            entry = &found->second;
    }
    if (!entry) {
        win::MessageBox(win::FindWindow(nullptr, L"PopSetWnd"), L"对不起没有找到对应功能!", L"", win::MB_OK);
        return;
    }
    m_DefaultCode = entry->defaultCode;
    m_Code = entry->code;
    m_GrpGuid = entry->grpGuid;
    m_MacGuid = entry->macGuid;
    m_HasMacro = IsKBMacroCode(m_Code);

    const int tab = PopSetTabOf(m_Code, m_DefaultCode);
    SetSelectedOptionIndex(&m_pm, L"KBSet", tab);
    if (auto* tabs = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"KB_tab_switch")))
        tabs->SelectItem(tab);

    for (const wchar_t* name : {L"lab_KBSet_DefultText", L"btn_KBSet_DefaultVal"})
        if (CControlUI* c = m_pm.FindControl(name))
            c->SetText(m_DefaultText);
    if (CControlUI* c = m_pm.FindControl(L"lab_KBSet_NotDefultText"))
        c->SetText(entry->showText);
    // The keyboard tab starts from the key's current code only when that code is an ordinary key.
    // Otherwise it starts from the default, so an Apply on tab 1 without a capture stores the
    // default.
    if (tab == 1) {
        m_KeyboardCode = m_Code;
        m_KeyboardText = entry->showText;
    } else {
        m_KeyboardCode = m_DefaultCode;
        m_KeyboardText = m_DefaultText;
    }
    if (CControlUI* c = m_pm.FindControl(L"btn_KBSet_KeyBoardVal"))
        c->SetText(m_KeyboardText);
    FillMacroLists();
    Preselect();

    CResourceManager* resources = CResourceManager::GetInstance();
    // The previous interface is recorded only on the first ShowAt, so a repeated call cannot
    // record the popup as its own predecessor.
    if (!m_QueryTaken) {
        m_PreviousQuery = resources->GetTextQueryInterface();
        m_QueryTaken = true;
    }
    resources->SetTextQueryInterface(this);
    resources->ReloadText();
}

// Rebuilds the group combo from the store, then shows the first group's macros; Preselect may
// refill that list afterwards.
void CPopSetWnd::FillMacroLists() {
    if (CComboUI* groups = Combo(m_pm, L"btn_KBSet_MacroGroupVal")) {
        groups->RemoveAll();
        for (const MacroGroup& group : m_pStore->m_MacroGroups) {
            auto* item = new CListLabelElementUI;
            item->SetText(group.GrpName);
            item->SetFixedHeight(23);
            item->SetFixedWidth(257);
            groups->Add(item);
        }
    }
    FillMacros(0);
}

// An index outside the groups, such as -1 when nothing is selected, leaves the macro combo empty.
void CPopSetWnd::FillMacros(int group) {
    CComboUI* macros = Combo(m_pm, L"btn_KBSet_MacroVal");
    if (!macros)
        return;
    macros->RemoveAll();
    const auto& groups = m_pStore->m_MacroGroups;
    if (group < 0 || group >= static_cast<int>(groups.size()))
        return;
    for (const MacroInfo& macro : groups[static_cast<std::size_t>(group)].Macros) {
        auto* item = new CListLabelElementUI;
        item->SetText(macro.MacroName);
        item->SetFixedHeight(23);
        item->SetFixedWidth(257);
        macros->Add(item);
    }
}

// On a list tab the item is selected by its code, and the method returns. Every other tab selects
// the key's bound macro by its guids, falling back to the first group and the first macro when
// nothing matches. The loop does not stop early, so the last match wins.
void CPopSetWnd::Preselect() {
    const int tab = PopSetTabOf(m_Code, m_DefaultCode);
    if (tab >= 3 && tab <= 6) {
        // The item is found by the code its name carries, so the choice
        // shows in every language.
        if (CComboUI* list = Combo(m_pm, kTabLists[tab - 3]))
            for (int i = 0; i < list->GetCount(); ++i)
                if (PopSetItemCode(list->GetItemAt(i)->GetName()) == m_Code) {
                    list->SelectItem(i, false, false);
                    break;
                }
        return;
    }
    int groupIndex = 0;
    int macroIndex = 0;
    const auto& groups = m_pStore->m_MacroGroups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].GrpGuid != m_GrpGuid)
            continue;
        for (std::size_t m = 0; m < groups[g].Macros.size(); ++m)
            if (groups[g].Macros[m].MacroGuid == m_MacGuid) {
                groupIndex = static_cast<int>(g);
                macroIndex = static_cast<int>(m);
            }
    }
    if (CComboUI* list = Combo(m_pm, L"btn_KBSet_MacroGroupVal"); list && groupIndex < list->GetCount())
        list->SelectItem(groupIndex, false, false);
    FillMacros(groupIndex);
    if (CComboUI* list = Combo(m_pm, L"btn_KBSet_MacroVal"); list && macroIndex < list->GetCount())
        list->SelectItem(macroIndex, false, false);
}

// Hook messages are posted to this window, so they arrive in HandleCustomMessage on the window's
// own thread. A hook is installed only when no hook id is held.
void CPopSetWnd::StartCapture() {
    m_Capturing = true;
    const HWND self = m_hWnd;
    SetPopSetHookTarget([self](const MacroHookMessage& message) {
        win::PostMessage(self, message.message, static_cast<win::WPARAM>(message.wParam),
                         static_cast<win::LPARAM>(message.lParam));
    });
    if (m_CaptureId == -1)
        m_CaptureId = InstallKeyHook(PopSetHookProc);
    if (CControlUI* temp = m_pm.FindControl(L"btn_PopKBSet_Temp"))
        temp->SetFocus();
}

// The hook target is cleared only when a hook id is held.
void CPopSetWnd::StopCapture() {
    m_Capturing = false;
    if (m_CaptureId != -1) {
        RemoveKeyHook(m_CaptureId);
        SetPopSetHookTarget(nullptr);
    }
}

// Keeps the scan code so the name can be shown again after a layout change. The scan code is
// turned into the HID usage that Apply stores and the name shown on the keyboard button.
void CPopSetWnd::TakeCapturedKey(int scan) {
    m_CaptureScan = scan;
    m_KeyboardCode = ScanCodeToHidUsage(static_cast<std::uint32_t>(scan));
    m_KeyboardText = GetKeyDisplayName(static_cast<std::uint32_t>(scan));
    if (CControlUI* c = m_pm.FindControl(L"btn_KBSet_KeyBoardVal"))
        c->SetText(m_KeyboardText);
}

// While capturing, a key-down's lParam is taken as the scan code, and WM_HOOK_TAB stands for Tab.
// A change of input language relabels the captured key and the default key in the new layout. The
// current-function label follows only when the key holds no macro, since a macro's text is not a
// key name.
win::LRESULT CPopSetWnd::HandleCustomMessage(win::UINT uMsg, win::WPARAM, win::LPARAM lParam, bool&) {
    if (m_Capturing && (uMsg == win::WM_KEYDOWN || uMsg == win::WM_SYSKEYDOWN))
        TakeCapturedKey(static_cast<int>(lParam));
    else if (m_Capturing && uMsg == WM_HOOK_TAB)
        TakeCapturedKey(static_cast<int>(kTabScan));
    else if (uMsg == win::WM_INPUTLANGCHANGE) {
        const CDuiString captured = GetKeyDisplayName(static_cast<std::uint32_t>(m_CaptureScan));
        const CDuiString defaults = GetKeyDisplayName(static_cast<std::uint32_t>(m_DefaultScan));
        if (CControlUI* c = m_pm.FindControl(L"btn_KBSet_KeyBoardVal"))
            c->SetText(captured);
        for (const wchar_t* name : {L"lab_KBSet_DefultText", L"btn_KBSet_DefaultVal"})
            if (CControlUI* c = m_pm.FindControl(name))
                c->SetText(defaults);
        if (!m_HasMacro)
            if (CControlUI* c = m_pm.FindControl(L"lab_KBSet_NotDefultText"))
                c->SetText(captured);
    }
    return 0;
}

// Any click, selection or focus on a control other than the keyboard button or the capture's focus
// target ends a running capture and unselects the keyboard button before the event is handled.
void CPopSetWnd::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const bool leaves = msg.sType == L"click" || msg.sType == L"selectchanged" ||
                        msg.sType == L"itemselect" || msg.sType == L"setfocus";
    if (m_Capturing && leaves && name != L"btn_KBSet_KeyBoardVal" && name != L"btn_PopKBSet_Temp") {
        StopCapture();
        if (auto* key = static_cast<COptionUI*>(m_pm.FindControl(L"btn_KBSet_KeyBoardVal")))
            if (key->IsSelected())
                key->Selected(false, false);
    }
    if (msg.sType == L"click") {
        if (name == L"btn_KBSet_KeyBoardVal") {
            auto* key = static_cast<COptionUI*>(msg.pSender);
            // The option has not toggled yet when its click arrives, so an unselected button means
            // capture is being switched on.
            if (!key->IsSelected())
                StartCapture();
            else
                StopCapture();
        } else if (name == L"btn_KBSet_Apply") {
            // Apply reports its result without closing. Cancel and close report first and then
            // close.
            Apply();
            Report(kResultApplied);
            return;
        } else if (name == L"btn_KBSet_Cancel" || name == L"btn_KBSet_Close") {
            Report(kResultCancelled);
            Close(0);
            return;
        }
    } else if (msg.sType == L"itemselect" && name == L"btn_KBSet_MacroGroupVal") {
        // A new group refills the macro combo and selects its first macro, so the chosen macro
        // always belongs to the shown group.
        FillMacros(static_cast<CComboUI*>(msg.pSender)->GetCurSel());
        if (CComboUI* macros = Combo(m_pm, L"btn_KBSet_MacroVal"); macros && macros->GetCount() > 0)
            macros->SelectItem(0, false, false);
    }
    WindowImplBase::Notify(msg);
}

void CPopSetWnd::Report(int result) {
    // Sent rather than posted, so the parent has handled the result before Notify goes on.
    win::SendMessage(win::GetParent(m_hWnd), brisling::WM_POPSET_VALUE, kKeyboardResult, result);
}

// Empty guids never match, so a key without a macro finds nothing.
MacroInfo* CPopSetWnd::FindMacro(const CDuiString& groupGuid, const CDuiString& macroGuid) {
    if (groupGuid.IsEmpty() || macroGuid.IsEmpty())
        return nullptr;
    for (MacroGroup& group : m_pStore->m_MacroGroups)
        if (group.GrpGuid == groupGuid)
            for (MacroInfo& macro : group.Macros)
                if (macro.MacroGuid == macroGuid)
                    return &macro;
    return nullptr;
}

// Acts only on macro codes: the code leaves the profile's used list, and the macro's BindKeys
// drops by one but never below 0.
void CPopSetWnd::ReleaseMacro(KBKeyItem& entry) {
    if (!IsKBMacroCode(entry.code))
        return;
    auto& used = UsedMacros();
    used.erase(std::remove(used.begin(), used.end(), entry.code), used.end());
    if (MacroInfo* macro = FindMacro(entry.grpGuid, entry.macGuid))
        macro->BindKeys = std::max(0, macro->BindKeys - 1);
}

// Works on the key's entry in the current profile, with the selected tab option deciding the new
// function. Tab 2 goes to AssignMacro. The other tabs release any macro the key held and clear its
// guids; for example, tab 7 stores 255 with the disable label's text.
void CPopSetWnd::Apply() {
    if (!m_pConfig)
        return;
    const int profile = m_pConfig->CurrentProfile();
    if (profile >= static_cast<int>(m_pConfig->m_ProfileKeys.size()))
        return;
    auto& keys = m_pConfig->m_ProfileKeys[static_cast<std::size_t>(profile)];
    const auto found = keys.find(m_KeyName);
    if (found == keys.end())
        return;
    KBKeyItem& entry = found->second;
    const int option = GetSelectedOptionIndex(&m_pm, L"KBSet");
    if (option == 2) {
        AssignMacro();
        return;
    }
    int code = 0;
    CDuiString text;
    switch (option) {
    case 0:
        code = m_DefaultCode;
        text = m_DefaultText;
        break;
    case 1:
        code = m_KeyboardCode;
        text = m_KeyboardText;
        break;
    case 7:
        code = kDisabledCode;
        if (CControlUI* c = m_pm.FindControl(L"lab_KBSet_DisableVal"))
            text = c->GetText();
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        CComboUI* list = Combo(m_pm, kTabLists[option - 3]);
        const int index = list ? list->GetCurSel() : -1;
        if (index < 0)
            return; // nothing chosen in the list: the key keeps its function
        code = PopSetItemCode(list->GetItemAt(index)->GetName());
        // An item whose name carries no code leaves the key as it is.
        if (code < 0)
            return;
        text = list->GetText();
        break;
    }
    default:
        return;
    }
    ReleaseMacro(entry);
    entry.code = code;
    entry.showText = text;
    entry.grpGuid = L"";
    entry.macGuid = L"";
}

// A key that already holds a macro code keeps its slot code and only moves a BindKeys count when
// the macro changes. Otherwise it takes the first slot whose code is in m_MacroCodes and not in
// the profile's used list; for example, with the codes of slots 0 and 1 used, it takes slot 2's
// code. m_MacroLimit is set when the used list is full or no slot code is free.
void CPopSetWnd::AssignMacro() {
    CComboUI* groups = Combo(m_pm, L"btn_KBSet_MacroGroupVal");
    CComboUI* macros = Combo(m_pm, L"btn_KBSet_MacroVal");
    const int g = groups ? groups->GetCurSel() : -1;
    const int m = macros ? macros->GetCurSel() : -1;
    auto& all = m_pStore->m_MacroGroups;
    if (g < 0 || m < 0 || g >= static_cast<int>(all.size()) ||
        m >= static_cast<int>(all[static_cast<std::size_t>(g)].Macros.size()))
        return;
    MacroGroup& group = all[static_cast<std::size_t>(g)];
    MacroInfo& chosen = group.Macros[static_cast<std::size_t>(m)];
    KBKeyItem& entry =
        m_pConfig->m_ProfileKeys[static_cast<std::size_t>(m_pConfig->CurrentProfile())][m_KeyName];
    if (IsKBMacroCode(entry.code)) {
        if (entry.grpGuid != group.GrpGuid || entry.macGuid != chosen.MacroGuid) {
            if (MacroInfo* previous = FindMacro(entry.grpGuid, entry.macGuid))
                previous->BindKeys = std::max(0, previous->BindKeys - 1);
            ++chosen.BindKeys;
        }
        entry.grpGuid = group.GrpGuid;
        entry.macGuid = chosen.MacroGuid;
        entry.showText = CDuiString(L"M:") + chosen.MacroName;
        return;
    }
    m_MacroLimit = false;
    auto& used = UsedMacros();
    if (static_cast<int>(used.size()) >= kKBMacroSlots) {
        m_MacroLimit = true;
        return;
    }
    for (int slot = 0; slot < kKBMacroSlots; ++slot) {
        const auto code = m_pConfig->m_MacroCodes.find(slot);
        if (code == m_pConfig->m_MacroCodes.end() ||
            std::find(used.begin(), used.end(), code->second) != used.end())
            continue;
        used.push_back(code->second);
        entry.code = code->second;
        entry.grpGuid = group.GrpGuid;
        entry.macGuid = chosen.MacroGuid;
        entry.showText = CDuiString(L"M:") + chosen.MacroName;
        ++chosen.BindKeys;
        return;
    }
    m_MacroLimit = true; // every slot code is taken
}
