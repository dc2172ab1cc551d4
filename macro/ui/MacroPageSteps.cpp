// The macro page's step list and bindings, the insert menu, the step
// popups and the step commands (insert, edit, delete).
#include <algorithm>

#include "core/Edition.h"
#include "macro/KeyCodes.h"
#include "macro/MacroText.h"
#include "macro/ui/MacroPage.h"
#include "macro/ui/MacroStepPopups.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"
#include "uikit/MenuItems.h"

using namespace DuiLib;

namespace {

const wchar_t kStepRowSkin[] = L"listitem.xml";
const wchar_t kBindingRowSkin[] = L"listBindkeys.xml";
const wchar_t kInsertMenuSkin[] = L"PopMacroInsert.xml";
// The insert menu opens with its top-left corner at the point it is given.
constexpr DWORD kMenuAlignment = eMenuAlignment_Left | eMenuAlignment_Top;

// The kind icon of a step by ClassifyStepCode (Wrenfold shows no delay icon).
const wchar_t* KindImage(int kind) {
    // Kinds 1 to 3 have their own icons. Any other kind, including the 0 that ShowStepRow uses on
    // Wrenfold for delays, shows the key icon.
    switch (kind) {
    case 1:
        return L"MacroDock/png/mouse.png";
    case 2:
        return L"MacroDock/png/move.png";
    case 3:
        return L"MacroDock/png/delay.png";
    default:
        return L"MacroDock/png/LT2.png";
    }
}

// The state icon of a step; empty for states without one.
CDuiString StateImage(int state, bool edited) {
    switch (state) {
    case kStatePress:
        // The edited forms add a 25 by 25 destination. They are used when ShowStepRow redraws a
        // row after the step popup.
        return edited ? L"file='MacroDock/png/KeyDown.png' dest='0,0,25,25'" : L"MacroDock/png/KeyDown.png";
    case kStateRelease:
        return edited ? L"file='MacroDock/png/KeyUp.png' dest='0,0,25,25'" : L"MacroDock/png/KeyUp.png";
    case kStateMoveLeftDown:
        return L"MacroDock/png/1.png";
    case kStateMoveLeftUp:
        return L"MacroDock/png/2.png";
    case kStateMoveRightDown:
        return L"MacroDock/png/3.png";
    case kStateMoveRightUp:
        return L"MacroDock/png/4.png";
    default:
        return L"";
    }
}

// The step a popup gave, as the store takes it.
MacroStepInput InputOf(const MacroStepView& step) {
    // Copies the popup's code, text, state and delay into the store's input record.
    MacroStepInput input;
    input.code = step.code;
    input.text = step.text;
    input.state = step.state;
    input.delay = step.delay;
    return input;
}

// For example, a delay of 10 gives "10 ms".
CDuiString DelayText(int delay) {
    CDuiString text;
    text.Format(L"%d ms", delay);
    return text;
}

} // namespace

// ---- the list ------------------------------------------------------------------------

void MacroPage::ClearStepList() {
    if (m_pStepList)
        m_pStepList->RemoveAll();
    // The rows and m_StepRows are emptied together, so their indices keep matching.
    m_StepRows.clear();
}

int MacroPage::SelectedRow() const {
    return m_pStepList ? m_pStepList->GetCurSel() : -1;
}

void MacroPage::SelectRow(int row) {
    // A row outside the list is ignored, including -1.
    if (!m_pStepList || row < 0 || row >= m_pStepList->GetCount())
        return;
    m_pStepList->SelectItem(row, false);
    m_pStepList->EnsureVisible(row);
}

void MacroPage::ShowStepRow(CControlUI* row, const MacroStepView& step, bool editedImages) {
    if (!row || !m_pm)
        return;
    // On Wrenfold a delay step is shown as kind 0. The kind is stored in the type control's tag,
    // and a sub-control missing from the row is skipped.
    int kind = ClassifyStepCode(step.code);
    if (kind == 3 && IsWrenfold())
        kind = 0;
    if (CControlUI* type = m_pm->FindSubControlByName(row, L"type")) {
        type->SetBkImage(KindImage(kind));
        type->SetTag(static_cast<UINT_PTR>(kind));
    }
    if (CControlUI* key = m_pm->FindSubControlByName(row, L"key"))
        key->SetText(step.text);
    if (CControlUI* option = m_pm->FindSubControlByName(row, L"option"))
        option->SetBkImage(StateImage(step.state, editedImages));
    if (CControlUI* delay = m_pm->FindSubControlByName(row, L"delay"))
        delay->SetText(DelayText(step.delay));
}

void MacroPage::AddStepRow(const MacroStepView& step, int index) {
    if (!m_pStepList)
        return;
    CDialogBuilder builder;
    CControlUI* row = builder.Create(kStepRowSkin, nullptr, nullptr, m_pm, nullptr);
    // If the skin cannot be built, a plain element still takes the place, so list positions keep
    // matching m_StepRows.
    if (!row)
        row = new CListContainerElementUI;
    m_pStepList->AddAt(row, index);
    ShowStepRow(row, step, false);
}

CDuiString BindingProfileText(const CDuiString& label) {
    // The stored labels ("MouseProfile2", "KBProfile2") are shown as the
    // device pages name their profiles.
    const struct {
        std::wstring_view stored;
        const wchar_t* section;
        const wchar_t* key;
    } kinds[] = {{L"MouseProfile", L"MouseUI", L"profile"}, {L"KBProfile", L"KeyboardUI", L"kb_profile"}};
    const std::wstring_view text = label.str();
    for (const auto& kind : kinds) {
        // Only a known prefix followed by exactly one character from 1 to 4 is translated. For
        // example, "KBProfile3" reads KeyboardUI key "kb_profile3", while "MouseProfile12" and
        // "MouseProfile5" stay as they are.
        if (text.size() != kind.stored.size() + 1 || text.substr(0, kind.stored.size()) != kind.stored)
            continue;
        const wchar_t number = text.back();
        if (number < L'1' || number > L'4')
            continue;
        const CDuiString shown = LanguageText(kind.section, std::wstring(kind.key) + number);
        // An empty translation falls back to the stored label.
        return shown.IsEmpty() ? label : shown;
    }
    return label;
}

void MacroPage::RefreshBindings() {
    const MacroInfo& macro = m_Store.m_CurMacro;
    int total = 0;
    // Keys are counted across all devices. For example, devices with 3 and 1 bound keys show "4".
    for (const auto& [device, keys] : macro.BindKeysInfo)
        total += static_cast<int>(keys.size());
    const bool bound = !macro.BindKeysInfo.empty();
    SetVisible(L"label_bindkeys", bound);
    SetVisible(L"label_bindkeys_num", bound);
    SetText(L"label_bindkeys_num", std::to_wstring(total).c_str());
    if (auto* list = Find<CContainerUI>(L"VLayout_BindKeys")) {
        list->RemoveAll();
        for (const auto& [device, keys] : macro.BindKeysInfo)
            for (const auto& [config, key] : keys) {
                CDialogBuilder builder;
                CControlUI* row = builder.Create(kBindingRowSkin, nullptr, nullptr, m_pm, nullptr);
                // A binding whose row skin fails is skipped, so the count label can be larger than
                // the rows shown.
                if (!row)
                    continue;
                list->Add(row);
                if (CControlUI* c = m_pm->FindSubControlByName(row, L"DeviceName"))
                    c->SetText(device);
                if (CControlUI* c = m_pm->FindSubControlByName(row, L"DeviceConfig"))
                    c->SetText(BindingProfileText(config));
                if (CControlUI* c = m_pm->FindSubControlByName(row, L"DeviceKey"))
                    c->SetText(key);
            }
    }
    SetVisible(L"VLayout_BindKeys_Info", bound);
}

void MacroPage::RefreshStepList() {
    ClearStepList();
    RefreshBindings();
    const MacroStepTable& steps = m_Store.m_CurMacro.MacData;
    const wchar_t* option = L"opt_Macro_CycleTimes";
    switch (steps.rptType) {
    case kLoopUntilRelease:
        option = L"opt_Macro_CycleUntilRelease";
        break;
    case kLoopUntilClick:
        option = L"opt_Macro_CycleUntilClick";
        break;
    case kLoopLatch:
        // On Wrenfold a latch loop has no option of its own, so the counted option stays selected.
        if (!IsWrenfold())
            option = L"opt_Macro_ClickUntilRelease";
        break;
    default:
        break;
    }
    SetSelected(option, true);
    // Only the counted option enables the repeat edit and fills it with macRpt.
    const bool counted = std::wstring_view(option) == L"opt_Macro_CycleTimes";
    SetEnabled(L"Edit_Macro_Time", counted);
    if (counted)
        SetText(L"Edit_Macro_Time", std::to_wstring(steps.macRpt).c_str());

    // m_StepRows is filled in step order, so entry i describes list row i.
    const int count = std::min<int>(steps.num, kMacroMaxSteps);
    for (int i = 0; i < count; ++i) {
        m_StepRows.push_back(m_Store.FormatStepText(i));
        AddStepRow(m_StepRows.back(), i);
    }
}

// ---- insert menu and popups ------------------------------------------------------------

void MacroPage::OpenInsertMenu() {
    if (m_SelMacro < 0) {
        ShowBox(m_strSelWarn);
        return;
    }
    if (RefuseEncrypted(m_SelGroup))
        return;
    // A macro at the page's step limit gets no insert menu, only the warning.
    if (m_Store.m_CurMacro.MacData.num >= kMacroPageStepLimit) {
        ShowBox(m_strExceed);
        return;
    }
    auto* button = Find<CControlUI>(L"btn_Macro_InsertKey");
    if (!button)
        return;
    // The menu opens at the button's bottom-left corner, turned into screen coordinates.
    POINT pt{button->GetPos().left, button->GetPos().bottom};
    win::ClientToScreen(m_hMainWnd, &pt);
    auto* menu = new CMenuWnd;
    // A menu that cannot be made deletes itself.
    if (!menu->Init(nullptr, kInsertMenuSkin, pt, m_pm, nullptr, kMenuAlignment))
        return;
    // Wrenfold has no delay popup: a delay is edited on any step in the
    // step popup, so its menu offers no delay step.
    if (IsWrenfold())
        HideMenuItems(*menu, {L"menu_Macro_InsertDelay"});
    // Any value other than before, such as the initial 255, becomes after. The menu's matching
    // option is then selected without a notification.
    if (m_InsertPos != kInsertBefore)
        m_InsertPos = kInsertAfter;
    const wchar_t* chosen = m_InsertPos == kInsertBefore ? L"opt_InsertBefor" : L"opt_InsertAfter";
    if (auto* option = static_cast<COptionUI*>(menu->GetPaintManager().FindControl(chosen)))
        option->Selected(true, false);
    win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
}

void MacroPage::OnInsertMenuItem(const CDuiString& item) {
    MacroStepView step;
    step.state = kStatePress;
    step.delay = 10;
    // Each entry starts as a press with a 10 ms delay. Unknown items return before the selection
    // and protection checks.
    if (item == L"menu_Macro_InsertMouse") {
        step.code = kStepMouseLeft;
    } else if (item == L"menu_Macro_InsertKB") {
        step.code = 4;
        step.text = GetKeyDisplayName(HidUsageToScanCode(4));
    } else if (item == L"menu_Macro_InsertXY") {
        step.code = kStepMove;
        step.text = MoveStepText(kStateMoveLeftUp, 0, 1);
        step.state = kStateMoveLeftUp;
    } else if (item == L"menu_Macro_InsertDelay" && !IsWrenfold()) {
        step.code = kStepDelay;
        step.text = m_Store.m_strDelayStep;
        step.state = 0;
    } else {
        return;
    }
    if (m_SelMacro < 0 || RefuseEncrypted(m_SelGroup))
        return;
    OpenStepPopup(step, m_InsertPos == kInsertBefore ? kInsertBefore : kInsertAfter);
}

void MacroPage::OpenStepPopup(const MacroStepView& step, int mode) {
    // The delay popup is used only for delay steps off Wrenfold; every other step uses the general
    // step popup.
    const bool delayPopup = step.code == kStepDelay && !IsWrenfold();
    MacroStepPopupBase* popup = nullptr;
    if (delayPopup)
        popup = new PopMacroSetDelayWnd;
    else
        popup = new CPopMacroSetWnd;
    // A window that cannot be made deletes itself.
    if (!popup->Create(m_hMainWnd, delayPopup ? kMacroDelayPopupName : kMacroStepPopupName,
                       win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 0, 0, 100, 100))
        return;
    popup->CenterWindow();
    if (delayPopup)
        static_cast<PopMacroSetDelayWnd*>(popup)->Fill(m_PopupTexts, step, &m_Store, mode);
    else
        static_cast<CPopMacroSetWnd*>(popup)->Fill(m_PopupTexts, step, &m_Store, mode);
    win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
    // Only the result of this popup is taken (its step record, its mode).
    m_PopupMode = mode;
    m_pPopupStep = &popup->Step();
    popup->ShowModal();
    m_PopupMode = -1;
    m_pPopupStep = nullptr;
}

void MacroPage::OnStepPopupResult(const TNotifyUI& msg) {
    const auto* step = reinterpret_cast<const MacroStepView*>(msg.lParam);
    const int mode = static_cast<int>(msg.wParam);
    // lParam carries the step record and wParam the mode. A result from any other popup, or after
    // the popup closed, is dropped.
    if (!step || step != m_pPopupStep || mode != m_PopupMode)
        return;
    // The popup was opened for the selected macro; the selection cannot
    // change while it is modal.
    const int group = m_SelGroup, macro = m_SelMacro;
    if (group < 0 || macro < 0 || IsEncrypted(group))
        return;
    const int selected = SelectedRow();
    if (mode == kInsertBefore || mode == kInsertAfter) {
        // mode doubles as the offset: 0 inserts at the selected row and 1 after it. For example,
        // row 3 selected with after gives 4; with no row selected the step goes first.
        const int at = selected < 0 ? 0 : selected + mode;
        const MacroStepInput input = InputOf(*step);
        MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, group, macro);
        const bool inserted = m_Store.InsertStep(group, macro, at, input);
        if (!Committed(inserted, undo))
            return;
        // The macro is selected in the store again before the list is rebuilt from it.
        m_Store.SelectMacro(group, macro);
        RefreshStepList();
        // The new row is selected: the row after the old selection for after, the old index for
        // before.
        SelectRow(selected < 0 ? 0 : (mode == kInsertAfter ? selected + 1 : selected));
    } else if (mode == kEditStep) {
        // An edit with no row selected applies to row 0. A row past the stored steps or past
        // m_StepRows is ignored.
        const int row = selected < 0 ? 0 : selected;
        if (row >= m_Store.m_CurMacro.MacData.num || row >= static_cast<int>(m_StepRows.size()))
            return;
        const MacroStepInput input = InputOf(*step);
        MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, group, macro);
        if (!Committed(m_Store.ReplaceStep(group, macro, row, input), undo))
            return;
        const auto index = static_cast<std::size_t>(row);
        // Only the edited row is redrawn, with the edited state images, instead of rebuilding the
        // list.
        m_StepRows[index] = *step;
        ShowStepRow(m_pStepList ? m_pStepList->GetItemAt(row) : nullptr, *step, true);
    }
}

// ---- step commands -----------------------------------------------------------------------

void MacroPage::EditStepRow(CControlUI* sender) {
    if (!m_pStepList || m_SelMacro < 0 || RefuseEncrypted(m_SelGroup))
        return;
    int row = -1;
    // The loop climbs from the clicked control to the ancestor that is a direct child of the step
    // list; that child's index is the row.
    for (CControlUI* c = sender; c && row < 0; c = c->GetParent())
        row = c->GetParent() == m_pStepList ? m_pStepList->GetItemIndex(c) : -1;
    if (row < 0)
        return;
    SelectRow(row);
    // The rows show the macro as it is now.
    m_StepRows.clear();
    const int count = std::min<int>(m_Store.m_CurMacro.MacData.num, kMacroMaxSteps);
    for (int i = 0; i < count; ++i)
        m_StepRows.push_back(m_Store.FormatStepText(i));
    if (row >= static_cast<int>(m_StepRows.size()))
        return;
    OpenStepPopup(m_StepRows[static_cast<std::size_t>(row)], kEditStep);
}

void MacroPage::DeleteStep() {
    const int row = SelectedRow();
    if (row < 0) {
        ShowBox(m_strSelOne);
        return;
    }
    if (m_SelMacro < 0 || RefuseEncrypted(m_SelGroup))
        return;
    MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, m_SelGroup, m_SelMacro);
    if (!Committed(m_Store.RemoveStep(m_SelGroup, m_SelMacro, row), undo))
        return;
    // The last index is read before the removal. The next row is selected, or the previous one
    // when the last row went. For example, deleting row 4 of 5 selects 3; deleting the only row
    // gives -1, which SelectRow ignores.
    const int last = m_pStepList->GetCount() - 1;
    m_pStepList->RemoveAt(row);
    if (row < static_cast<int>(m_StepRows.size()))
        m_StepRows.erase(m_StepRows.begin() + row);
    SelectRow(row < last ? row : row - 1);
}
