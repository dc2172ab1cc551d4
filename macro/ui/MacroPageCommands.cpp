// The macro page's buttons and menus: new and deleted groups and macros,
// the tree commands, loop options and the random-delay switch.
#include <algorithm>

#include "core/Edition.h"
#include "macro/MacroText.h"
#include "macro/NumberText.h"
#include "macro/ui/MacroPage.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "uikit/BrislingMessages.h"

using namespace DuiLib;

namespace {

// Upper bound of a counted loop, so the count fits the std::uint16_t the store takes; for example
// a value of 70000 read from the repeat edit is stored as 65535.
constexpr std::int64_t kMostRepeats = 65535;

} // namespace

// Dispatches the page's clicks by control name. The record button is tested first so that it can
// still stop a running recording while every other control is ignored.
void MacroPage::OnClick(const CDuiString& name, CControlUI* sender) {
    if (name == L"btn_Macro_Record") {
        ToggleRecord(sender);
        return;
    }
    // While a recording runs, only the record button acts.
    if (m_bRecording)
        return;
    // The new-group button makes a group and then a macro. The macro goes in whichever group
    // m_SelGroup names once AddNewGroup has returned.
    if (name == L"opt_Macro_AddMacGroup") {
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
        AddNewGroup();
        AddNewMacro();
    } else if (name == L"opt_Macro_AddNewMac") {
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
        AddNewMacro();
    } else if (name == L"opt_Macro_CycleUntilRelease") {
        SetLoopMode(kLoopUntilRelease);
    } else if (name == L"opt_Macro_CycleUntilClick") {
        SetLoopMode(kLoopUntilClick);
    } else if (name == L"opt_Macro_ClickUntilRelease" && !IsWrenfold()) {
        SetLoopMode(kLoopLatch);
    } else if (name == L"opt_Macro_CycleTimes") {
        SetLoopMode(kLoopCount);
    } else if (name == L"opt_Macro_RandomDelay" && !IsWrenfold()) {
        ToggleRandomDelay();
    } else if (name == L"modify") {
        EditStepRow(sender);
    } else if (name == L"btn_Macro_InsertKey") {
        OpenInsertMenu();
    } else if (name == L"opt_InsertBefor") {
        m_InsertPos = kInsertBefore;
    } else if (name == L"opt_InsertAfter") {
        m_InsertPos = kInsertAfter;
    } else if (name == L"btn_Macro_Delete") {
        DeleteStep();
    } else if (name == L"btn_Macro_Temp") {
        // With at least two rows, only the last row's delay text changes, to "10 ms". m_StepRows
        // and the store keep their values.
        if (m_pStepList && m_pStepList->GetCount() >= 2)
            if (CControlUI* delay =
                    m_pm->FindSubControlByName(m_pStepList->GetItemAt(m_pStepList->GetCount() - 1), L"delay"))
                delay->SetText(L"10 ms");
    }
}

// wParam carries the menu's MenuCmd. Tree-menu names go to OnMenuCommand and every other name goes
// to OnInsertMenuItem, which ignores names it does not know.
void MacroPage::OnMenuClick(const TNotifyUI& msg) {
    const auto* cmd = reinterpret_cast<const MenuCmd*>(msg.wParam);
    if (!cmd)
        return;
    const CDuiString item(cmd->szName);
    static const wchar_t* const kTreeCommands[] = {
        L"group_rename", L"GroupDelete",  L"group_import", L"group_import_decryption", L"group_export",
        L"group_reset",  L"marco_rename", L"marco_delete", L"group_export_encryption"};
    for (const wchar_t* command : kTreeCommands)
        if (item == command) {
            OnMenuCommand(item);
            return;
        }
    OnInsertMenuItem(item);
}

void MacroPage::OnMenuCommand(const CDuiString& item) {
    // The command acts on the node the menu was opened on.
    const std::optional<NodeRef> ref = m_MenuRef ? Resolve(*m_MenuRef) : std::nullopt;
    if (item == L"group_reset") {
        ResetAllMacros();
        return;
    }
    if (item == L"group_import" || item == L"group_import_decryption") {
        ImportGroup(item == L"group_import_decryption", ref);
        return;
    }
    if (!ref)
        return;
    if (item == L"group_export") {
        // A protected group leaves only through the Encrypt export.
        if (!RefuseEncrypted(ref->group))
            (void)m_Store.ExportMacroGroup(ref->group);
        return;
    }
    if (item == L"group_export_encryption") {
        // The encrypted export is refused on Wrenfold, so the Wrenfold menu has no way to export a
        // protected group.
        if (!IsWrenfold())
            (void)m_Store.ExportEncryptedMacroGroup(ref->group);
        return;
    }
    if (item == L"group_rename" || item == L"marco_rename") {
        if (RefuseEncrypted(ref->group))
            return;
        // The reference is stored at its current position, so the rename that opens later acts on
        // that node.
        m_MenuRef = ref;
        // The rename edit opens once the menu has gone.
        m_pm->SendNotify(nullptr, L"EditFoucs", 0, 0, true);
    } else if (item == L"GroupDelete") {
        DeleteGroup(*ref);
    } else if (item == L"marco_delete" && ref->macro >= 0) {
        if (RefuseEncrypted(ref->group))
            return;
        DeleteMacro(*ref);
    }
}

// A macro counts as bound as soon as BindKeysInfo has any device entry. RefreshBindings uses the
// same test to show the binding labels.
bool MacroPage::HasBindings(const MacroInfo& macro) const {
    return !macro.BindKeysInfo.empty();
}

// ---- groups and macros ----------------------------------------------------------------

void MacroPage::AddNewGroup() {
    const CDuiString name = m_Store.UniqueGroupName(m_strNewGroup);
    const int groups = static_cast<int>(m_Store.m_MacroGroups.size());
    // The new group goes after the selected group, with the selection clamped into range, or at 0
    // when there are no groups. For example, with 3 groups and m_SelGroup 5, after is 2 and
    // position is 3.
    const int after = groups == 0 ? -1 : std::clamp(m_SelGroup, 0, groups - 1);
    const int position = groups == 0 ? 0 : after + 1;
    MacroStoreUndo undo = MacroStoreUndo::ForNewGroup(m_Store, position);
    // If the save fails, Committed has already restored the store and shown the tree again, so the
    // node is not inserted.
    if (!Committed(m_Store.NewGroup(after, name), undo))
        return;
    InsertGroupNode(position, name);
}

void MacroPage::AddNewMacro() {
    if (m_Store.m_MacroGroups.empty()) {
        // With no group at all a group is made first; if that also failed, the store is still
        // empty and nothing more happens.
        AddNewGroup();
        if (m_Store.m_MacroGroups.empty())
            return;
    }
    const int group = m_SelGroup;
    if (group < 0 || group >= static_cast<int>(m_Store.m_MacroGroups.size()))
        return;
    if (RefuseEncrypted(group))
        return;
    const int count = static_cast<int>(m_Store.m_MacroGroups[static_cast<std::size_t>(group)].Macros.size());
    // With no macro selected the new macro is appended. For example, with count 4, after is 3 and
    // position is 4; with count 0, position is 0.
    const int after = m_SelMacro < 0 ? count - 1 : m_SelMacro;
    const CDuiString name = m_Store.UniqueMacroName(group, m_strNewMacro);
    const int position = count == 0 ? 0 : after + 1;
    MacroStoreUndo undo = MacroStoreUndo::ForNewMacro(m_Store, group, position);
    // A new macro plays once (loop mode 0, count 1): made so, saved once.
    if (!Committed(m_Store.NewMacro(group, after, name, 1), undo))
        return;
    InsertMacroNode(group, position, name);
    SetText(L"Edit_Macro_Time", L"1");
    // This only moves the index off -1. The rows shown come from the store's current macro
    // (m_CurMacro).
    if (m_SelMacro < 0)
        m_SelMacro = 0;
    RefreshStepList();
}

void MacroPage::DeleteGroup(const NodeRef& ref) {
    const auto& group = m_Store.m_MacroGroups[static_cast<std::size_t>(ref.group)];
    // Confirmation is asked only when some macro of the group has bindings. Any answer other than
    // 1 keeps the group.
    if (std::any_of(group.Macros.begin(), group.Macros.end(),
                    [this](const MacroInfo& m) { return HasBindings(m); }) &&
        AskBox(m_strDelMacro) != 1)
        return;
    MacroStoreUndo undo = MacroStoreUndo::RemoveGroup(m_Store, ref.group);
    if (!Committed(m_Store.SaveMacroConfig(), undo))
        return;
    if (CTreeNodeUI* node = GroupNode(ref.group); node && m_pTree) {
        // A large group whose rows are still being made over several turns has that work cancelled
        // before its node is removed from the tree.
        if (m_RowSteps.Making(node))
            m_RowSteps.Cancel();
        m_pTree->Remove(node);
    }
    // Positions after the removed group have shifted, so the menu reference is dropped.
    m_MenuRef.reset();
    const int groups = static_cast<int>(m_Store.m_MacroGroups.size());
    if (groups == 0) {
        BuildGroupTree();
        m_SelGroup = 0;
        ShowGroupOnly();
        return;
    }
    // Selection moves to the group that took the removed one's place, or to the new last group.
    // For example, deleting group 2 of 3 selects min(2, 1) = 1.
    SelectNode(GroupNode(std::min(ref.group, groups - 1)));
}

void MacroPage::DeleteMacro(const NodeRef& ref) {
    auto& macros = m_Store.m_MacroGroups[static_cast<std::size_t>(ref.group)].Macros;
    if (HasBindings(macros[static_cast<std::size_t>(ref.macro)]) && AskBox(m_strDelMacro) != 1)
        return;
    // The group's rows are all made before the macro leaves the store.
    if (CTreeNodeUI* unmade = GroupNode(ref.group))
        unmade->MakeChildren();
    MacroStoreUndo undo = MacroStoreUndo::ForRemovedMacro(m_Store, ref.group, ref.macro);
    if (!Committed(m_Store.DeleteMacro(ref.group, ref.macro), undo))
        return;
    CTreeNodeUI* groupNode = GroupNode(ref.group);
    // The row removed is the one at the macro's position, which MakeChildren above made sure
    // exists.
    if (CTreeNodeUI* node = groupNode ? groupNode->GetChildNode(ref.macro) : nullptr; node && m_pTree)
        m_pTree->Remove(node);
    m_MenuRef.reset();
    const int left = static_cast<int>(macros.size());
    if (left == 0) {
        SelectNode(groupNode);
        return;
    }
    // Selection moves to the macro now at the deleted position, or to the last one. For example,
    // deleting macro 4 of 5 leaves 4 and selects 3.
    SelectNode(MacroNode(ref.group, std::min(ref.macro, left - 1)));
}

void MacroPage::ResetAllMacros() {
    // The whole configuration goes: ask first (a backup is kept).
    if (AskBox(m_strResetAsk) != 1)
        return;
    // A failed reset only shows the message; the tree and steps stay as they were.
    if (!m_Store.ResetMacroConfig()) {
        ShowBox(m_strResetFailed);
        return;
    }
    // The rows are cleared and the tree is rebuilt from the reset store; then the last group, if
    // any, is selected.
    ClearStepList();
    BuildGroupTree();
    m_SelGroup = 0;
    ShowGroupOnly();
    const int groups = static_cast<int>(m_Store.m_MacroGroups.size());
    if (groups >= 1)
        SelectNode(GroupNode(groups - 1));
}

void MacroPage::ImportGroup(bool protectedFile, const std::optional<NodeRef>& ref) {
    if (protectedFile && IsWrenfold())
        return;
    // The new group goes after the group the menu was opened on.
    const int groups = static_cast<int>(m_Store.m_MacroGroups.size());
    // The import goes after the menu's group, otherwise after the clamped selection. For example,
    // a reference to group 1 gives position 2.
    const int position = groups == 0 ? 0 : (ref ? ref->group : std::clamp(m_SelGroup, 0, groups - 1)) + 1;
    const std::optional<int> added =
        protectedFile ? m_Store.ImportEncryptedMacroGroup(position) : m_Store.ImportMacroGroup(position);
    // A refused import has told the user and changed nothing.
    if (!added)
        return;
    // The whole tree is rebuilt because every group after the import has shifted. Selection uses
    // the index the store reports for the new group.
    ClearStepList();
    BuildGroupTree();
    m_SelGroup = *added;
    ShowGroupOnly();
    SelectNode(GroupNode(*added));
}

// ---- loop options ----------------------------------------------------------------------

void MacroPage::SetLoopMode(int mode) {
    // Every mode other than a count is saved with count 1 and puts the repeat edit back to idle. A
    // counted loop takes its count from the edit, clamped into 1..65535, or 1 when the edit is
    // missing.
    const bool selected = m_SelGroup >= 0 && m_SelMacro >= 0;
    if (mode != kLoopCount) {
        ShowRepeatCountIdle();
        if (!selected || RefuseEncrypted(m_SelGroup))
            return;
        MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, m_SelGroup, m_SelMacro);
        Committed(m_Store.SetLoopMode(m_SelGroup, m_SelMacro, static_cast<std::uint8_t>(mode), 1), undo);
        return;
    }
    if (!selected || RefuseEncrypted(m_SelGroup))
        return;
    SetVisible(L"Edit_Macro_Time", true);
    SetEnabled(L"Edit_Macro_Time", true);
    auto* edit = Find<CControlUI>(L"Edit_Macro_Time");
    const auto count = static_cast<std::uint16_t>(
        std::clamp<std::int64_t>(edit ? LeadingInteger(TextView(edit->GetText())) : 1, 1, kMostRepeats));
    MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, m_SelGroup, m_SelMacro);
    Committed(m_Store.SetLoopMode(m_SelGroup, m_SelMacro, kLoopCount, count), undo);
}
