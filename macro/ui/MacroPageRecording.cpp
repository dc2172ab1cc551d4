// Recording a macro on the macro page: keys come through the key capture
// of our own windows (forwarded to the main window as its key messages),
// the right and middle mouse buttons from the raw mouse input; each event
// becomes a row at once and a step of the current macro.
#include <algorithm>

#include "macro/KeyCodes.h"
#include "macro/MacroKeyHooks.h"
#include "macro/MacroStepCounters.h"
#include "macro/ui/MacroPage.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/RawMouse.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"

using namespace DuiLib;

namespace {

// Pseudo scan codes of the mouse buttons in recorded steps.
constexpr std::uint32_t kRightButtonScan = 0xF1;
// These codes are passed to OnRecordKey as scan codes, so AddRecordedKey records the buttons as it
// records keys.
constexpr std::uint32_t kMiddleButtonScan = 0xF2;

} // namespace

// Starts a recording, or stops the running one. A refused start puts the option back to selected
// without a notification, so it ends unchecked.
void MacroPage::ToggleRecord(CControlUI* button) {
    auto* option = button ? static_cast<COptionUI*>(button->GetInterface(L"Option")) : nullptr;
    // The click comes before the button toggles: selected now ends unchecked.
    const auto refuse = [&] {
        if (option)
            option->Selected(true, false);
    };
    // A click while recording stops the recording. The button's own toggle unchecks it, so
    // StopRecord is told not to.
    if (m_bRecording) {
        StopRecord(true);
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
        return;
    }
    CTreeNodeUI* node = nullptr;
    // Recording needs a current tree row that is a tree node; the checks below then require a
    // macro node of an unprotected group.
    if (m_pTree && m_pTree->GetCurSel() >= 0)
        node = static_cast<CTreeNodeUI*>(m_pTree->GetItemAt(m_pTree->GetCurSel())->GetInterface(L"TreeNode"));
    if (!node) {
        refuse();
        return;
    }
    if (IsEncrypted(m_SelGroup)) {
        refuse();
        ShowBox(m_strIsEncrypted);
        return;
    }
    if (node->GetTag() != kMacroNodeTag || m_SelMacro < 0) {
        refuse();
        ShowBox(m_strSelMacro);
        return;
    }
    // Recording starts from an empty list and a reset record in the store. The key hook is
    // installed only when none is held (handle below 0).
    ClearStepList();
    m_Store.ResetRecording();
    ForgetLastRecordedEvent();
    if (m_Store.m_hRecordHook < 0)
        m_Store.m_hRecordHook = InstallKeyHook(&RecordKeyHookProc);
    m_bRecording = 1;
    if (auto* temp = Find<CControlUI>(L"btn_Macro_Temp"))
        temp->SetFocus();
    win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
}

void MacroPage::StopRecord(bool byButton) {
    m_bRecording = 0;
    RemoveKeyHook(m_Store.m_hRecordHook);
    // A stop that did not come from a click (a cancel or a full recording) has to uncheck the
    // record option here.
    if (!byButton)
        SetSelected(L"btn_Macro_Record", false);
    const int group = m_SelGroup, macro = m_SelMacro;
    // Nothing is written unless the selected group and macro still exist in the store.
    if (group < 0 || macro < 0 || group >= static_cast<int>(m_Store.m_MacroGroups.size()) ||
        macro >= static_cast<int>(m_Store.m_MacroGroups[static_cast<std::size_t>(group)].Macros.size()))
        return;
    MacroStepTable& steps = m_Store.m_CurMacro.MacData;
    MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, group, macro);
    // The recorded count is clamped into 0..kMacroMaxSteps before it is narrowed to the 16-bit
    // step count.
    steps.num = static_cast<std::uint16_t>(std::clamp(m_Store.m_RecordStepCount, 0, kMacroMaxSteps));
    RecountSteps(steps, m_Store.Profile()); // the recorded keys: no moves, wheels, DPI or media
    steps.macRpt = 1;
    // The undo was taken before the recorded macro replaces the stored one, so a failed save
    // brings the earlier steps back.
    m_Store.m_MacroGroups[static_cast<std::size_t>(group)].Macros[static_cast<std::size_t>(macro)] =
        m_Store.m_CurMacro;
    // The save keeps the recorded loop type with count 1. On success the list is rebuilt from the
    // store, replacing the rows added during recording.
    if (Committed(m_Store.SetLoopMode(group, macro, steps.rptType, 1), undo))
        RefreshStepList();
}

// Stops a recording as if not by the button, so the record option is unchecked.
void MacroPage::CancelRecord() {
    m_bRecording = 0;
    StopRecord(false);
}

int MacroPage::OnRecordKey(UINT message, WPARAM virtualKey, LPARAM scanCode) {
    // Outside a recording this returns 0 for the keys tested here and -2 for any other key, and
    // nothing is recorded.
    if (!m_bRecording)
        return virtualKey == win::VK_RETURN || virtualKey == 108 ? 0 : -2;
    const CDuiString answer = m_Store.AddRecordedKey(message, static_cast<std::uint32_t>(scanCode));
    // "Over" ends the recording and warns the user. "Error" returns 1 and adds no row. Any other
    // answer adds a row and returns 2 for "Continue", otherwise 0.
    if (answer == L"Over") {
        StopRecord(false);
        ShowBox(m_strRecordWarn);
        return 0;
    }
    if (answer == L"Error")
        return 1;
    AppendRecordedRow();
    return answer == L"Continue" ? 2 : 0;
}

void MacroPage::OnRawMouseButtons(UINT buttonFlags) {
    if (!m_bRecording)
        return;
    // The left button works the page (it stops the recording).
    const std::pair<UINT, std::pair<UINT, std::uint32_t>> kButtons[] = {
        {win::RI_MOUSE_RIGHT_BUTTON_DOWN, {win::WM_KEYDOWN, kRightButtonScan}},
        {win::RI_MOUSE_RIGHT_BUTTON_UP, {win::WM_KEYUP, kRightButtonScan}},
        {win::RI_MOUSE_MIDDLE_BUTTON_DOWN, {win::WM_KEYDOWN, kMiddleButtonScan}},
        {win::RI_MOUSE_MIDDLE_BUTTON_UP, {win::WM_KEYUP, kMiddleButtonScan}},
    };
    // One raw event can carry several button flags. m_bRecording is tested again for each flag
    // because a step that filled the recording stops it, and later flags are then dropped.
    for (const auto& [flag, event] : kButtons)
        if ((buttonFlags & flag) && m_bRecording)
            OnRecordKey(event.first, 0, static_cast<LPARAM>(event.second));
}

void MacroPage::AppendRecordedRow() {
    if (!m_pStepList)
        return;
    // The newest step is the last one the store counted; before any step is counted there is
    // nothing to show.
    const int n = m_Store.m_RecordStepCount - 1;
    if (n < 0)
        return;
    const MacroStepTable& steps = m_Store.m_CurMacro.MacData;
    const auto index = static_cast<std::size_t>(n);
    MacroStepView view;
    view.code = steps.macVal[index];
    view.state = steps.macSta[index];
    // The new row shows 20 ms until the next event arrives. The previous row's delay is filled in
    // only then, from macDly.
    view.delay = 20;
    view.text = GetKeyDisplayName(HidUsageToScanCode(view.code));
    CDialogBuilder builder;
    CControlUI* row = builder.Create(L"listitem.xml", nullptr, nullptr, m_pm, nullptr);
    if (!row)
        return;
    m_pStepList->Add(row);
    ShowStepRow(row, view, false);
    if (CControlUI* type = m_pm->FindSubControlByName(row, L"type")) {
        // Recorded rows show no kind icon and carry tag 0.
        type->SetBkImage(L"");
        type->SetTag(0);
    }
    m_StepRows.push_back(view);
    // List rows and steps share indices because the list was cleared when recording started. For
    // example, the third event (n 2) writes macDly[1] into row 1.
    if (n > 0) {
        if (CControlUI* previous = m_pStepList->GetItemAt(n - 1))
            if (CControlUI* delay = m_pm->FindSubControlByName(previous, L"delay")) {
                CDuiString text;
                text.Format(L"%d ms", steps.macDly[index - 1]);
                delay->SetText(text);
            }
        m_StepRows[index - 1].delay = steps.macDly[index - 1];
    }
    m_pStepList->Invalidate();
    m_pStepList->EnsureVisible(n);
}
