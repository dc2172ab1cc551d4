/*
 * Runs the key-selection popup: it loads its layout, answers control texts ahead of the windows
 * behind it, and turns a chosen function item or macro into a stored key choice. Bind ties the
 * popup to one key button and its settings entry, fills the group list, and opens the page of the
 * key's current code. Notify responds to clicks and list selections by calling Commit, which reads
 * the open page, builds a KeyChoice and hands it to StoreKeyChoice. Report then tells the parent
 * window the outcome. While Bind fills the lists, m_Ready stays 0 so the resulting selections are
 * ignored.
 */
#include "mouse/ui/PopMouseKeySel.h"

#include "mouse/ui/KeyEntries.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"

using namespace DuiLib;
using namespace keypanel;
using namespace keypages;

namespace {
constexpr const wchar_t* kGroupCombo = L"btn_MouseKey_MacroGroupVal";
constexpr const wchar_t* kMacroCombo = L"btn_MouseKey_MacroVal";
constexpr const wchar_t* kDefaultLayout = L"./res/MouseDock/MouseKeySel.json";
// Every row of both drop lists gets this fixed size.
constexpr int kMacroItemWidth = 257;
constexpr int kMacroItemHeight = 23;

void FillCombo(CComboUI* combo, const std::vector<CDuiString>& names, int selected) {
    if (!combo)
        return;
    combo->RemoveAll();
    for (const CDuiString& name : names) {
        auto* item = new CListLabelElementUI; // the combo owns its items
        item->SetText(name);
        item->SetFixedWidth(kMacroItemWidth);
        item->SetFixedHeight(kMacroItemHeight);
        combo->Add(item);
    }
    // A selection of -1, or one past the last row, leaves the list with no selection.
    if (selected >= 0 && selected < combo->GetCount())
        combo->SelectItem(selected, false, false);
}
} // namespace

void PopMouseKeySel::InitWindow() {
    const CDuiString layout = m_BaseFolder.IsEmpty() ? CDuiString(win::ProgramPathW(kDefaultLayout))
                                                     : m_BaseFolder + L"/Position/MouseKeySel.json";
    // The names the layout file dressed are kept for LayoutControlNames.
    m_CtrlNames = ApplyLayoutFile(&m_pm, layout);
    for (const wchar_t* name : {kGroupCombo, kMacroCombo}) {
        if (CComboUI* combo = Combo(&m_pm, name)) {
            // The arrow sits in the pictures' right corner, which keeps its size.
            combo->SetNormalImage(L"file='Control/Combo/MouseKeySel_normal.png' corner='4,4,16,4'");
            combo->SetHotImage(L"file='Control/Combo/MouseKeySel_over.png' corner='4,4,16,4'");
            combo->SetPushedImage(L"file='Control/Combo/MouseKeySel_down.png' corner='4,4,16,4'");
        }
    }
}

LRESULT PopMouseKeySel::OnSysCommand(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false; // every system command gets default processing
    return 0;
}

PopMouseKeySel::~PopMouseKeySel() {
    // Restoring the text-query interface here and again in OnFinalMessage is harmless: the second
    // call finds the popup no longer installed and does nothing.
    GiveBackTextQuery();
}

void PopMouseKeySel::OnFinalMessage(HWND hWnd) {
    GiveBackTextQuery();
    WindowImplBase::OnFinalMessage(hWnd);
    // The window frees itself after the base class handles its final message, so the popup must be
    // created with new.
    delete this;
}

void PopMouseKeySel::TakeTextQuery() {
    CResourceManager* resources = CResourceManager::GetInstance();
    IQueryControlText* current = resources->GetTextQueryInterface();
    // A popup that is closing hands on the interface it took over: the
    // chain never leads to a window that is gone.
    if (auto* other = dynamic_cast<PopMouseKeySel*>(current))
        current = other->m_PreviousQuery;
    // If the popup is already installed, m_PreviousQuery is kept, so calling this twice cannot
    // make the popup its own fallback.
    if (current != this)
        m_PreviousQuery = current;
    resources->SetTextQueryInterface(this);
    // Reloading makes every control pick up its text again through the newly installed interface.
    resources->ReloadText();
}

void PopMouseKeySel::GiveBackTextQuery() {
    CResourceManager* resources = CResourceManager::GetInstance();
    // Restores the previous interface only while this popup is still installed, so a popup that
    // took over later stays in place.
    if (resources->GetTextQueryInterface() == this)
        resources->SetTextQueryInterface(m_PreviousQuery);
}

// The popup answers from its own pairs first. Ids it lacks go to the interface it took over; a
// null id, or no such interface, gives nullptr.
LPCTSTR PopMouseKeySel::QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) {
    if (!lpstrId)
        return nullptr;
    if (const CDuiString* text = FindText(m_LanguagePairs, lpstrId))
        return text->GetData();
    return m_PreviousQuery ? m_PreviousQuery->QueryControlText(lpstrId, lpstrType) : nullptr;
}

CDuiString PopMouseKeySel::EntryName() const {
    return m_KeyButton ? KeyEntryName(m_KeyButton->GetName()) : CDuiString();
}

MouseKeyRecord* PopMouseKeySel::Entry() {
    // Returns nullptr without settings or a bound button, or when FindKeyEntry has no entry for
    // the button's name.
    return m_Config && m_KeyButton ? FindKeyEntry(*m_Config, EntryName()) : nullptr;
}

void PopMouseKeySel::Bind(CControlUI* keyButton, MouseConfigData& config, MacroStore& store) {
    m_KeyButton = keyButton;
    m_Config = &config;
    m_Store = &store;
    // m_Ready stays 0 while the combos are filled and selected below, so their "itemselect"
    // notices do nothing until the last step of Bind.
    m_Ready = 0;
    MouseKeyRecord* entry = Entry();
    const int code = entry ? entry->Code : 0;
    NameFunctionItems(&m_pm, config);

    std::vector<CDuiString> groups;
    for (const MacroGroup& group : store.m_MacroGroups)
        groups.push_back(group.GrpName);
    FillCombo(Combo(&m_pm, kGroupCombo), groups, -1);
    FillCombo(Combo(&m_pm, kMacroCombo), {}, -1);

    // The popup offers no recorded combinations and no gun macros: a key
    // that holds one opens on the mouse functions.
    const int page = PageOfCode(code);
    // Codes whose page is kExtraPage or later open the mouse page instead.
    OpenPage(&m_pm, page >= kExtraPage ? kMousePage : page, true);
    m_MacroBoundAtStart = code == kMacroCode ? 1 : 0;
    if (code == kMacroCode && entry)
        SelectMacro(*entry);
    else
        SelectCodeItem(&m_pm, code);
    m_Ready = 1;
    if (entry && code == kMacroCode)
        ShowLeftMacroColours(&m_pm, entry, config);
    SyncLeftMacroSwitch(&m_pm, entry, config, false);
}

void PopMouseKeySel::SelectMacro(const MouseKeyRecord& entry) {
    const auto place = FindMacroPlace(*m_Store, entry.GrpGuid, entry.MacGuid);
    if (!place)
        return; // the bound macro is gone: the drop lists stay empty
    // The group and macro indices of the bound macro are recorded.
    m_BoundGroup = place->group;
    m_BoundMacro = place->macro;
    if (CComboUI* groups = Combo(&m_pm, kGroupCombo))
        groups->SelectItem(place->group, false, false);
    FillMacroCombo(place->group, place->macro);
}

void PopMouseKeySel::FillMacroCombo(int group, int selected) {
    std::vector<CDuiString> names;
    // Without a store, or with a group index out of range, the macro list is cleared and left
    // empty.
    if (m_Store && group >= 0 && group < static_cast<int>(m_Store->m_MacroGroups.size()))
        for (const MacroInfo& macro : m_Store->m_MacroGroups[static_cast<std::size_t>(group)].Macros)
            names.push_back(macro.MacroName);
    FillCombo(Combo(&m_pm, kMacroCombo), names, selected);
}

CDuiString PopMouseKeySel::Commit() {
    if (!m_Config)
        return {};
    const int page = SelectedPage(&m_pm);
    KeyChoice choice;
    if (page == kMacroPage) {
        const CComboUI* groups = Combo(&m_pm, kGroupCombo);
        const CComboUI* macros = Combo(&m_pm, kMacroCombo);
        const int g = groups ? groups->GetCurSel() : -1;
        const int m = macros ? macros->GetCurSel() : -1;
        const MacroInfo* macro = m_Store ? MacroAt(*m_Store, g, m) : nullptr;
        if (!macro)
            return {}; // both drop lists must be set
        const MouseKeyRecord* entry = Entry();
        // The name is prefixed "C:" when the entry's LeftValEn is non-zero and "M:" otherwise.
        const CDuiString prefix = entry && entry->LeftValEn ? L"C:" : L"M:";
        choice = KeyChoice{kMacroCode, prefix + macro->MacroName,
                           m_Store->m_MacroGroups[static_cast<std::size_t>(g)].GrpGuid, macro->MacroGuid};
    } else {
        // On the other pages, the selected item's code is stored, with the settings' display name
        // for that code as the text.
        const auto code = page >= 0 ? SelectedItemCode(&m_pm, page) : std::nullopt;
        if (!code)
            return {}; // no page or no item chosen: nothing to store
        choice = KeyChoice{*code, m_Config->GetKeyShowName(*code), {}, {}};
    }
    // The entry is looked up only after the choice is built. When it is missing, a message box is
    // shown on the window with class PopSetWnd and nothing is stored.
    if (!Entry()) {
        win::MessageBox(win::FindWindow(nullptr, L"PopSetWnd"), L"对不起没有找到对应功能!", L"", win::MB_OK);
        return {};
    }
    if (!StoreKeyChoice(*m_Config, m_Store, EntryName(), choice))
        return {};
    return choice.text;
}

void PopMouseKeySel::Report(int result) {
    // wParam is always 1 and lParam is the result. SendMessage waits until the parent has handled
    // it.
    win::SendMessage(win::GetParent(m_hWnd), brisling::WM_POPSET_VALUE, 1, result);
}

void PopMouseKeySel::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const CDuiString& type = msg.sType;
    if (type == L"click") {
        if (name == L"btn_MouseKey_Apply") {
            Commit();
            // Apply reports 1 even when Commit stored nothing.
            Report(1);
        } else if (name == L"btn_MouseKey_Cancel") {
            Report(2);
        } else if (name == kLeftMacroOption) {
            // The click comes before the option toggles itself.
            if (SyncLeftMacroSwitch(&m_pm, Entry(), *m_Config, true) && SelectedPage(&m_pm) == kMacroPage &&
                !Commit().IsEmpty())
                Report(1);
        } else if (name.str().rfind(kLeftMacroColour, 0) == 0) {
            // The colour number is read after the first 14 characters of the name, and an
            // out-of-range colour is ignored.
            const int colour = MarkColourNumber(name, 14);
            if (MouseKeyRecord* entry = Entry(); entry && colour >= 0 && colour < kMarkColours)
                entry->MacCorIndex = colour;
        } else if (name == L"opt_KBSet_Macro" && m_Config) {
            ShowLeftMacroColours(&m_pm, Entry(), *m_Config);
        }
    } else if (type == L"itemclick") {
        // Rows of the two drop lists report through "itemselect".
        auto* item =
            msg.pSender ? static_cast<IListItemUI*>(msg.pSender->GetInterface(L"ListItem")) : nullptr;
        IListOwnerUI* owner = item ? item->GetOwner() : nullptr;
        // A row belongs to a drop list when its owner is either combo; such rows are handled under
        // "itemselect" instead.
        const bool dropRow = owner && (owner == static_cast<IListOwnerUI*>(Combo(&m_pm, kGroupCombo)) ||
                                       owner == static_cast<IListOwnerUI*>(Combo(&m_pm, kMacroCombo)));
        // A click on a row of a function list commits at once. The row is selected first so that
        // SelectedItemCode sees the new choice.
        if (name != kGroupCombo && !dropRow) {
            // The library reports the click before it selects the row.
            if (owner)
                owner->SelectItem(item->GetIndex(), false, false);
            Commit();
            Report(1);
        }
    } else if (type == L"dropdown") {
        win::OutputDebugString(L"dropdown\n");
    } else if (type == L"itemselect" && m_Ready == 1) {
        // Choosing a group refills the macro list with no row selected; choosing a macro commits
        // and reports at once.
        if (name == kGroupCombo) {
            const CComboUI* groups = Combo(&m_pm, kGroupCombo);
            FillMacroCombo(groups ? groups->GetCurSel() : -1, -1);
        } else if (name == kMacroCombo) {
            Commit();
            Report(1);
        }
    }
    // Every notification also reaches the base class, including the ones handled above.
    WindowImplBase::Notify(msg);
}
