// The macro page's set-up, texts, notification dispatch, repeat count,
// random delay and the bookkeeping shared by its commands.
#include "macro/ui/MacroPage.h"

#include <filesystem>
#include <fstream>

#include "core/Edition.h"
#include "macro/MacroKeyHooks.h"
#include "macro/MacroText.h"
#include "macro/NumberText.h"
#include "macro/ui/MacroPromptsMsgBox.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/LayoutFile.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

const wchar_t kLayoutFile[] = L"./res/MacroDock/Macro.json";
constexpr std::int64_t kRepeatCountHigh = 65535;

} // namespace

MacroPage::MacroPage() = default;

MacroPage::~MacroPage() {
    // Every change is in the file before the page goes.
    if (!MacroStore::FlushMacroConfig())
        win::OutputDebugStringA("macroConfig.json: the last change could not be written\n");
    RemoveKeyHook(m_Store.m_hRecordHook);
    RemoveKeyHook(m_Store.m_hPopHook);
    SetRecordHookTarget(nullptr);
}

// ---- small helpers -----------------------------------------------------------

void MacroPage::SetVisible(const wchar_t* name, bool visible) const {
    if (auto* c = Find<CControlUI>(name))
        c->SetVisible(visible);
}
void MacroPage::SetEnabled(const wchar_t* name, bool enabled) const {
    if (auto* c = Find<CControlUI>(name))
        c->SetEnabled(enabled);
}
void MacroPage::SetText(const wchar_t* name, const CDuiString& text) const {
    if (auto* c = Find<CControlUI>(name))
        c->SetText(text);
}
void MacroPage::SetSelected(const wchar_t* name, bool selected) const {
    if (auto* c = Find<CControlUI>(name))
        if (auto* option = static_cast<COptionUI*>(c->GetInterface(L"Option")))
            option->Selected(selected, false);
}

void MacroPage::ShowLoopOptions(bool visible) const {
    SetVisible(L"opt_Macro_CycleUntilRelease", visible);
    SetVisible(L"opt_Macro_CycleUntilClick", visible);
    SetVisible(L"opt_Macro_CycleTimes", visible);
    // Wrenfold has no "once, stop on release" mode.
    SetVisible(L"opt_Macro_ClickUntilRelease", visible && !IsWrenfold());
}

void MacroPage::ShowRepeatCountIdle() const {
    SetVisible(L"Edit_Macro_Time", true);
    SetText(L"Edit_Macro_Time", L"1");
    SetEnabled(L"Edit_Macro_Time", false);
}

void MacroPage::ShowBox(const CDuiString& text) {
    ShowMsgBox(m_hMainWnd, m_strTip, text, 0, m_strMessageOK, m_strMessageCancel);
}

int MacroPage::AskBox(const CDuiString& text) {
    return ShowMsgBox(m_hMainWnd, m_strTip, text, 1, m_strMessageOK, m_strMessageCancel);
}

bool MacroPage::IsEncrypted(int group) const {
    if (IsWrenfold() || group < 0 || group >= static_cast<int>(m_Store.m_MacroGroups.size()))
        return false;
    return m_Store.m_MacroGroups[static_cast<std::size_t>(group)].bEncrypt == 1;
}

bool MacroPage::RefuseEncrypted(int group) {
    if (!IsEncrypted(group))
        return false;
    ShowBox(m_strIsEncrypted);
    return true;
}

bool MacroPage::Committed(bool saved, MacroStoreUndo& undo) {
    if (saved)
        return true;
    if (!undo.Changed(m_Store))
        return false; // refused: nothing changed
    // The file still holds the state before the change: so does the page.
    undo.Restore(m_Store);
    const int group = m_SelGroup, macro = m_SelMacro;
    BuildGroupTree();
    if (CTreeNodeUI* node = macro >= 0 ? MacroNode(group, macro) : GroupNode(group))
        SelectNode(node);
    else if (CTreeNodeUI* first = GroupNode(0))
        SelectNode(first);
    ShowBox(m_strSaveFailed);
    return false;
}

// ---- texts ---------------------------------------------------------------------

void MacroPage::LoadLanguageText(int languageIndex, const LanguageTexts& texts) {
    m_LanguageIndex = languageIndex;
    m_PageTexts = texts.macro;
    m_PopupTexts = texts.macroPopUI;
    const bool wrenfold = IsWrenfold();
    const std::pair<const wchar_t*, CDuiString*> keys[] = {
        {L"New Macro", &m_strNewMacro},
        {L"New Group", &m_strNewGroup},
        {L"Json Warn", wrenfold ? nullptr : &m_strJsonWarn},
        {L"Tip", &m_strTip},
        {L"MessageOK", &m_strMessageOK},
        {L"MessageCancel", &m_strMessageCancel},
        {L"RecordWarn", &m_strRecordWarn},
        {L"Exceed", &m_strExceed},
        {L"SelMacro", &m_strSelMacro},
        {L"DelMacro", &m_strDelMacro},
        {L"SelWarn", &m_strSelWarn},
        {L"SelOne", &m_strSelOne},
        {L"NullWarn", &m_strNullWarn},
        {L"MacroRecord", &m_strMacroRecord},
        {L"IsEncryptedStr", wrenfold ? nullptr : &m_strIsEncrypted},
        {L"SaveFailed", &m_strSaveFailed},
        {L"SaveFailedKept", &m_strSaveFailedKept},
        {L"ResetAsk", &m_strResetAsk},
        {L"ResetFailed", &m_strResetFailed},
        {L"Error", &m_Store.m_strError},
        {L"ImportErr", &m_Store.m_strImportErr},
        {L"ExportErr", &m_Store.m_strExportErr},
        {L"ReplaceFileAsk", &m_Store.m_strReplaceAsk},
        {L"MissingPBSStr", wrenfold ? nullptr : &m_Store.m_strMissingPBS},
        {L"XYWarnStr", wrenfold ? nullptr : &m_Store.m_strXYWarn},
    };
    for (const TextPair& pair : m_PageTexts)
        for (const auto& [key, member] : keys)
            if (member && win::EqualsNoCase(pair.key.str(), key)) {
                *member = pair.text;
                break;
            }
    m_Store.m_strTip = m_strTip;
    m_Store.m_strExceed = m_strExceed;
    m_Store.m_strMessageCancel = m_strMessageCancel;
    m_Store.m_strMessageOK = m_strMessageOK;
    m_Store.m_LayoutIndex = m_LanguageIndex;
    if (m_Prompts)
        m_Prompts->SetLanguageIndex(m_LanguageIndex);
    // The delay step is named in the language in use.
    if (const CDuiString* delay = FindText(m_PopupTexts, L"delay"))
        m_Store.m_strDelayStep = L"[" + delay->str() + L"]";
}

// ---- set-up ---------------------------------------------------------------------

void MacroPage::Init(CPaintManagerUI* pm, HWND mainWnd) {
    m_pm = pm;
    m_hMainWnd = mainWnd;
    m_Prompts = std::make_shared<MacroPromptsMsgBox>(mainWnd);
    m_Store.m_Prompts = m_Prompts;
    // The file is written on the writer's thread; a failure comes back to
    // the UI thread as a message.
    m_Store.SaveInBackground(
        [mainWnd](const std::string&) { win::PostMessage(mainWnd, brisling::WM_MACRO_SAVE_FAILED, 0, 0); });
    // The recorder's keys come to the main window as its own key messages.
    SetRecordHookTarget(
        [mainWnd](const MacroHookMessage& m) { win::PostMessage(mainWnd, m.message, m.wParam, m.lParam); });
    m_pTree = Find<CTreeViewUI>(L"tre_Macro_GroupDisplay");
    m_pStepList = Find<CListUI>(L"list_Macro_KeyDisplay");

    LoadLayout();
    m_Store.LoadMacroConfig();
    BuildGroupTree();

    ClearStepList();
    LoadLanguageText(m_LanguageIndex, CurrentLanguage());
    if (CTreeNodeUI* first = GroupNode(0))
        SelectNode(first);

    ShowLoopOptions(false);
    if (IsWrenfold()) {
        // Wrenfold keeps no random delay: its row is not offered.
        SetVisible(L"line_Macro_RandomDelay", false);
        SetVisible(L"layout_Macro_RandomDelay", false);
    } else {
        ApplyRandomDelaySettings();
    }
    ShowRepeatCountIdle();
}

void MacroPage::LoadLayout() {
    std::error_code ec;
    const std::filesystem::path file = win::ProgramPath(win::WideToUtf8(kLayoutFile));
    std::ifstream stream(file);
    if (!stream || std::filesystem::is_directory(file, ec)) {
        // The page keeps the skin's own layout.
        ShowBox(m_strJsonWarn);
        return;
    }
    m_CtrlNames = ApplyLayoutFile(m_pm, CDuiString(win::ProgramPathW(kLayoutFile)), m_Layout);
}

void MacroPage::ApplyRandomDelaySettings() {
    const RandomDelaySettings settings = ReadRandomDelaySettings();
    SetSelected(L"opt_Macro_RandomDelay", settings.use);
    SetVisible(L"label_RandomDelay_tip", settings.use);
    SetEnabled(L"edit_Macro_MinRandomDelay", settings.use);
    SetEnabled(L"edit_Macro_MaxRandomDelay", settings.use);
    SetText(L"edit_Macro_MinRandomDelay", std::to_wstring(settings.bounds.min).c_str());
    SetText(L"edit_Macro_MaxRandomDelay", std::to_wstring(settings.bounds.max).c_str());
    m_LastDelay = settings.bounds;
}

// ---- notifications -------------------------------------------------------------

void MacroPage::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"click") {
        OnClick(name, msg.pSender);
        return;
    }
    if (m_bRecording)
        return;
    if (msg.sType == L"itemrclick") {
        auto* node =
            msg.pSender ? static_cast<CTreeNodeUI*>(msg.pSender->GetInterface(L"TreeNode")) : nullptr;
        if (node && node->GetTreeView() == m_pTree &&
            (node->GetTag() == kGroupNodeTag || node->GetTag() == kMacroNodeTag))
            OpenTreeMenu(node);
    } else if (msg.sType == L"MyMenuClick") {
        OnMenuClick(msg);
    } else if (msg.sType == L"itemselect") {
        if (msg.pSender && msg.pSender == m_pTree)
            OnTreeSelect();
    } else if (msg.sType == L"EditFoucs") {
        OpenRenameEdit();
    } else if (msg.sType == L"killfocus" || msg.sType == L"return") {
        if (name == L"EditGrpNodeAll" && !IsWrenfold()) {
            CommitRename(msg.pSender);
        } else if ((name == L"EditGrpNode" || name == L"EditMacNode") && IsWrenfold()) {
            if (msg.pSender->IsVisible())
                CommitRename(msg.pSender);
        } else if (name == L"Edit_Macro_Time") {
            OnRepeatCountCommit();
            if (msg.sType == L"return")
                if (auto* temp = Find<CControlUI>(L"btn_Macro_Temp"))
                    temp->SetFocus();
        }
    } else if (msg.sType == L"textchanged") {
        if (name == L"Edit_Macro_Time")
            OnRepeatCountTyped();
    } else if (msg.sType == L"macsetclose") {
        OnStepPopupResult(msg);
    }
}

// ---- repeat count --------------------------------------------------------------

void MacroPage::OnRepeatCountCommit() {
    auto* edit = Find<CControlUI>(L"Edit_Macro_Time");
    if (!edit || m_SelGroup < 0 || m_SelMacro < 0 || !edit->IsEnabled())
        return;
    const auto count = static_cast<std::uint16_t>(
        std::clamp<std::int64_t>(LeadingInteger(TextView(edit->GetText())), 1, kRepeatCountHigh));
    MacroStoreUndo undo = MacroStoreUndo::ForMacro(m_Store, m_SelGroup, m_SelMacro);
    Committed(m_Store.SetLoopMode(m_SelGroup, m_SelMacro, kLoopCount, count), undo);
}

void MacroPage::OnRepeatCountTyped() {
    auto* edit = Find<CControlUI>(L"Edit_Macro_Time");
    if (!edit)
        return;
    const std::wstring held = HeldNumberText(TextView(edit->GetText()), 1, kRepeatCountHigh);
    if (edit->GetText().str() != held)
        edit->SetText(held.c_str());
}

// ---- random delay ---------------------------------------------------------------

void MacroPage::ApplyRandomDelayEdit() {
    if (IsWrenfold() || !m_pm)
        return;
    auto* minEdit = Find<CControlUI>(L"edit_Macro_MinRandomDelay");
    auto* maxEdit = Find<CControlUI>(L"edit_Macro_MaxRandomDelay");
    if (!minEdit || !maxEdit)
        return;
    POINT pt{};
    win::GetCursorPos(&pt);
    win::ScreenToClient(m_hMainWnd, &pt);
    if (win::PtInRect(minEdit->GetPos(), pt) || win::PtInRect(maxEdit->GetPos(), pt))
        return;
    const RandomDelayBounds accepted =
        AcceptRandomDelay(TextView(minEdit->GetText()), TextView(maxEdit->GetText()), m_LastDelay);
    minEdit->SetText(std::to_wstring(accepted.min).c_str());
    maxEdit->SetText(std::to_wstring(accepted.max).c_str());
    if (accepted == m_LastDelay && ReadRandomDelaySettings().bounds == accepted)
        return; // nothing to write
    m_LastDelay = accepted;
    if (!WriteRandomDelayBounds(accepted))
        ShowBox(m_strSaveFailed);
}

void MacroPage::ToggleRandomDelay() {
    auto* option = Find<COptionUI>(L"opt_Macro_RandomDelay");
    if (!option)
        return;
    // The click comes before the option toggles.
    const bool on = !option->IsSelected();
    if (!WriteRandomDelaySwitch(on))
        ShowBox(m_strSaveFailed);
    SetVisible(L"label_RandomDelay_tip", on);
    SetEnabled(L"edit_Macro_MinRandomDelay", on);
    SetEnabled(L"edit_Macro_MaxRandomDelay", on);
}

// ---- messages of the main window -------------------------------------------------

void MacroPage::OnMainWindowMouse(UINT message, CControlUI* underCursor, bool& handled) {
    const bool onRecordButton = underCursor && underCursor->GetName() == L"btn_Macro_Record";
    if (message == win::WM_LBUTTONDOWN) {
        if (m_bRecording) {
            // Clicks do nothing while a recording runs, but on the record button.
            handled = !onRecordButton;
            return;
        }
        ApplyRandomDelayEdit();
    } else if (message == win::WM_LBUTTONUP && m_bRecording && !onRecordButton) {
        ShowMsgBox(m_hMainWnd, m_strTip, m_strMacroRecord, 0, m_strMessageOK, m_strMessageCancel);
        handled = true;
    }
}

void MacroPage::ReloadMacros() {
    if (!m_Store.SaveMacroConfig()) {
        // What another page changed is not in the file: show the file.
        if (m_Store.LoadMacroConfig())
            BuildGroupTree();
        ShowBox(m_strSaveFailed);
    }
    const int groups = static_cast<int>(m_Store.m_MacroGroups.size());
    if (m_SelGroup < 0 || m_SelGroup >= groups || m_SelMacro < 0 ||
        m_SelMacro >=
            static_cast<int>(m_Store.m_MacroGroups[static_cast<std::size_t>(m_SelGroup)].Macros.size()))
        return;
    m_Store.SelectMacro(m_SelGroup, m_SelMacro);
    if (!IsEncrypted(m_SelGroup))
        RefreshStepList();
}

void MacroPage::OnMacroSaveFailed() {
    // The records keep the change; the next change writes the whole file
    // again, and so does the end of the program.
    ShowBox(m_strSaveFailedKept);
}

void MacroPage::OnInputLanguageChange() {
    // Key names follow the keyboard layout.
    if (m_SelMacro >= 0 && !m_bRecording && !IsEncrypted(m_SelGroup))
        RefreshStepList();
}
