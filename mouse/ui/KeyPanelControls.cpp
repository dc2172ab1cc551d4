/*
 * Provides thin lookups and setters over the paint manager for the key panel. Each one does
 * nothing, or gives null, false or -1, when the manager or the control is missing. The page
 * helpers keep the option group and the tab layout on the same position. The list helpers find
 * function-list items by the codes in their names. The mark-colour helpers select and show the
 * numbered colour options, and SyncLeftMacroSwitch ties the left-macro option to an entry's
 * LeftValEn.
 */
#include "mouse/ui/KeyPanelControls.h"

#include <string>

#include "mouse/ui/KeyPages.h"

namespace keypanel {

using namespace DuiLib;

CControlUI* Control(CPaintManagerUI* pm, const wchar_t* name) {
    // A null manager gives null.
    return pm ? pm->FindControl(name) : nullptr;
}
COptionUI* Option(CPaintManagerUI* pm, const wchar_t* name) {
    return Find<COptionUI>(pm, name, L"Option");
}
CListUI* List(CPaintManagerUI* pm, const wchar_t* name) {
    return Find<CListUI>(pm, name, L"List");
}
CComboUI* Combo(CPaintManagerUI* pm, const wchar_t* name) {
    return Find<CComboUI>(pm, name, L"Combo");
}
CEditUI* Edit(CPaintManagerUI* pm, const wchar_t* name) {
    return Find<CEditUI>(pm, name, L"Edit");
}

void SetText(CPaintManagerUI* pm, const wchar_t* name, const CDuiString& text) {
    if (CControlUI* c = Control(pm, name))
        c->SetText(text);
}
void SetVisible(CPaintManagerUI* pm, const wchar_t* name, bool visible) {
    if (CControlUI* c = Control(pm, name))
        c->SetVisible(visible);
}
void SetEnabled(CPaintManagerUI* pm, const wchar_t* name, bool enabled) {
    if (CControlUI* c = Control(pm, name))
        c->SetEnabled(enabled);
}
bool IsSelected(CPaintManagerUI* pm, const wchar_t* name) {
    const COptionUI* option = Option(pm, name);
    return option && option->IsSelected();
}

COptionUI* PageOptionAt(CPaintManagerUI* pm, int position) {
    std::vector<CControlUI*>* group = pm ? pm->GetOptionGroup(keypages::kPageGroup) : nullptr;
    if (!group || position < 0 || position >= static_cast<int>(group->size()))
        return nullptr;
    // The position is an index in the group's order. A member that does not answer "Option" gives
    // null.
    return static_cast<COptionUI*>((*group)[static_cast<std::size_t>(position)]->GetInterface(L"Option"));
}

int SelectedPage(CPaintManagerUI* pm) {
    std::vector<CControlUI*>* group = pm ? pm->GetOptionGroup(keypages::kPageGroup) : nullptr;
    if (!group)
        return -1;
    // The first selected option in group order gives the page, and -1 means none is selected.
    for (std::size_t i = 0; i < group->size(); ++i) {
        const auto* option = static_cast<COptionUI*>((*group)[i]->GetInterface(L"Option"));
        if (option && option->IsSelected())
            return static_cast<int>(i);
    }
    return -1;
}

void OpenPage(CPaintManagerUI* pm, int position, bool notify) {
    // The option and the tab are set independently, so the tab still switches when the option is
    // missing.
    if (COptionUI* option = PageOptionAt(pm, position))
        option->Selected(true, notify);
    if (auto* tabs = Find<CTabLayoutUI>(pm, keypages::kPageSwitch, L"TabLayout"))
        tabs->SelectItem(position, false);
}

void NameFunctionItems(CPaintManagerUI* pm, const MouseConfigData& config) {
    // Positions without a list, the macro page and position 7, are skipped. Items whose names
    // carry no code keep their text.
    for (int position = 0; position < keypages::kPageCount; ++position) {
        const wchar_t* listName = keypages::PageList(position);
        CListUI* list = listName ? List(pm, listName) : nullptr;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CControlUI* item = list->GetItemAt(i);
            const int code = keypages::ItemCode(item->GetName());
            if (code >= 0)
                item->SetText(config.GetKeyName(code));
        }
    }
}

void SelectCodeItem(CPaintManagerUI* pm, int code) {
    // Only the list of the code's own page is searched, so macro, combo and gun codes find no
    // list. The first matching item is selected.
    const wchar_t* listName = keypages::PageList(keypages::PageOfCode(code));
    CListUI* list = listName ? List(pm, listName) : nullptr;
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        if (keypages::ItemCode(list->GetItemAt(i)->GetName()) == code) {
            list->SelectItem(i, false);
            return;
        }
    }
}

std::optional<int> SelectedItemCode(CPaintManagerUI* pm, int position) {
    const wchar_t* listName = keypages::PageList(position);
    CListUI* list = listName ? List(pm, listName) : nullptr;
    // Nothing is returned when no item is selected or the selected item's name carries no code.
    if (!list || list->GetCurSel() < 0)
        return std::nullopt;
    const int code = keypages::ItemCode(list->GetItemAt(list->GetCurSel())->GetName());
    return code < 0 ? std::nullopt : std::optional<int>(code);
}

namespace {
std::wstring Numbered(const wchar_t* prefix, int i) {
    // ("opt_", 3) gives "opt_3".
    return prefix + std::to_wstring(i);
}
} // namespace

void SelectMarkColour(CPaintManagerUI* pm, const wchar_t* prefix, int index) {
    // An index outside 0..kMarkColours-1 leaves the selection as it is.
    if (index < 0 || index >= kMarkColours)
        return;
    if (COptionUI* option = Option(pm, Numbered(prefix, index).c_str()))
        option->Selected(true, false);
}

void ShowMarkColours(CPaintManagerUI* pm, const wchar_t* prefix, bool show) {
    for (int i = 0; i < kMarkColours; ++i) {
        COptionUI* option = Option(pm, Numbered(prefix, i).c_str());
        if (!option)
            continue;
        // When shown, each option takes the background of the matching "btn_MouseLed_ColVal<i>"
        // control for both its normal and selected states. Hidden options keep their colours.
        if (show) {
            if (CControlUI* colour = Control(pm, Numbered(L"btn_MouseLed_ColVal", i).c_str())) {
                option->SetBkColor(colour->GetBkColor());
                option->SetSelectedBkColor(colour->GetBkColor());
            }
        }
        option->SetVisible(show);
    }
}

bool SyncLeftMacroSwitch(CPaintManagerUI* pm, MouseKeyRecord* entry, const MouseConfigData& config,
                         bool toggle) {
    COptionUI* option = Option(pm, kLeftMacroOption);
    if (!option || !entry)
        return false;
    // The option is set from the stored value before any toggle.
    option->Selected(entry->LeftValEn != 0, true);
    // The entry is flipped only when the option is visible and a toggle was asked for. The return
    // value reports that flip.
    const bool changed = option->IsVisible() && toggle;
    if (changed)
        entry->LeftValEn = entry->LeftValEn ? 0 : 1;
    SelectMarkColour(pm, kLeftMacroColour, entry->MacCorIndex);
    // The colours are shown only when the possibly flipped value is on and BLedForCfgEn is 0.
    ShowMarkColours(pm, kLeftMacroColour, entry->LeftValEn != 0 && config.BLedForCfgEn == 0);
    return changed;
}

void ShowLeftMacroColours(CPaintManagerUI* pm, const MouseKeyRecord* entry, const MouseConfigData& config) {
    if (entry)
        SelectMarkColour(pm, kLeftMacroColour, entry->MacCorIndex);
    // Here visibility follows the option's selection rather than the entry.
    ShowMarkColours(pm, kLeftMacroColour, config.BLedForCfgEn == 0 && IsSelected(pm, kLeftMacroOption));
}

int MarkColourNumber(const CDuiString& name, std::size_t prefixLength) {
    const std::wstring& text = name.str();
    // -1 when the name is no longer than the prefix or the character after the prefix is not a
    // digit. Otherwise LeadingInt reads the rest of the name.
    if (text.size() <= prefixLength || text[prefixLength] < L'0' || text[prefixLength] > L'9')
        return -1;
    return LeadingInt(std::wstring_view(text).substr(prefixLength));
}

} // namespace keypanel
