// The keyboard page's profiles, its More menu (Import, Export, Reset), the
// save of its settings with the keyboard's macro bindings, and Apply.
#include <string>

#include <nlohmann/json.hpp>

#include "apply/ApplyWindow.h"
#include "keyboard/KeyboardWriter.h"
#include "keyboard/ui/KBConfigExchange.h"
#include "keyboard/ui/KeyboardUI.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/menu/Menu.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/SharedLightingTimer.h"

using namespace DuiLib;

namespace {

// Passed as the wParam of WM_RELOAD_MACROS to mark the keyboard page as the sender.
constexpr int kKeyboardKind = 2;

} // namespace

// No selection, or one outside 0..kKBProfileCount-1, leaves the current profile. Otherwise both
// key maps are redrawn for the new profile.
void KeyboardUI::OnProfileSelect() {
    auto* combo = static_cast<CComboUI*>(m_pPM ? m_pPM->FindControl(L"btn_KB_SelProfile") : nullptr);
    if (!combo || combo->GetCurSel() < 0 || combo->GetCurSel() >= kKBProfileCount)
        return;
    m_KBConfig.curporfile = combo->GetCurSel();
    RefreshKeyState();
    RefreshOtherKeyState();
}

void KeyboardUI::OnMenuCommand(TNotifyUI& msg) {
    const auto* cmd = reinterpret_cast<const MenuCmd*>(msg.wParam);
    if (!cmd)
        return;
    const std::wstring item(cmd->szName); // the record belongs to the message
    const CDuiString settings = ConfigPath(L"/Config/KBconfig.json");
    if (item == L"Import") {
        // The file takes settings the keyboard does not hold (until an
        // Apply); a refused file changes nothing, so the page keeps its edits.
        m_Unapplied.MarkBeforeChange();
        // A return of 1 means the file was taken, and the page then reloads all of the keyboard's
        // files.
        if (ImportKBConfig(m_ExchangeTexts, m_hMainWnd, settings, m_KBName) == 1)
            InitKBPage();
        else
            m_Unapplied.ChangeDropped();
    } else if (item == L"Export") {
        ExportKBConfig(m_ExchangeTexts, m_hMainWnd, settings, m_KBName);
    } else if (item == L"Reset") {
        ResetKBConfig();
    }
}

// Restores defaults in memory: the profiles, then the other keys, then the lighting from
// ResetKBConfig.json. It then saves and writes them, and only afterwards redraws the profile
// combo, the keys and the lighting from m_KBConfig.
void KeyboardUI::ResetKBConfig() {
    m_KBConfig.ResetProfiles();
    for (auto& profile : m_KBConfig.m_OtherKeys)
        for (auto& [name, item] : profile)
            item.value = item.defaultValue;
    RefreshOtherKeyText();
    RefreshKeyText();
    m_KBConfig.ReadMainLedJson(ConfigPath(L"/Config/ResetKBConfig.json"));
    // Like Apply: the keyboard now holds settings of its own, so the shared
    // lighting stops driving it.
    StopSharedLightingTimer(m_hMainWnd);
    SaveAndWrite([this](std::string* error) { return SaveKBConfig(error); });
    SelectProfileCombo();
    RefreshKeyState();
    RefreshOtherKeyState();
    ShowLedPage();
}

// The bindings are rebuilt and the main window is asked to save the store even when the JSON save
// fails; only the return value reports the failure.
bool KeyboardUI::SaveKBConfig(std::string* error) {
    const bool saved = m_KBConfig.SaveJson(ConfigPath(L"/Config/KBconfig.json"), error);
    UpdateMacroBindings();
    win::PostMessage(m_hMainWnd, brisling::WM_RELOAD_MACROS, kKeyboardKind, 0);
    return saved;
}

// SettingsFileChanges is passed so that UnappliedSettings saves only when the file would change.
void KeyboardUI::SaveSettings() {
    m_Unapplied.SaveEdits([this](std::string* error) { return SaveKBConfig(error); }, SettingsFileChanges(),
                          SaveFailureBox());
}

// Rebuilds this keyboard's entry of BindKeysInfo from scratch for every macro in the store. Each
// key of profile p bound to the macro adds ("KBProfile" + (p + 1), the name of the key's default
// code). For example, the key whose default is A, bound to macro X in the second profile, gives X
// the pair ("KBProfile2", A). A key needs both guids non-empty to match.
void KeyboardUI::UpdateMacroBindings() {
    for (MacroGroup& group : Macros().m_MacroGroups) {
        for (MacroInfo& macro : group.Macros) {
            macro.BindKeysInfo.erase(m_KBName);
            MacroBindingList pairs;
            for (std::size_t p = 0; p < m_KBConfig.m_ProfileKeys.size() && p < kKBProfileCount; ++p)
                for (const auto& [name, item] : m_KBConfig.m_ProfileKeys[p])
                    if (!item.grpGuid.IsEmpty() && !item.macGuid.IsEmpty() && item.grpGuid == group.GrpGuid &&
                        item.macGuid == macro.MacroGuid)
                        pairs.emplace_back(CDuiString(L"KBProfile" + std::to_wstring(p + 1)),
                                           m_KBFunctionTable.GetName(item.defaultCode, m_KBConfig.m_ExtKeys));
            // A macro with no bound key keeps no entry for this keyboard at all.
            if (!pairs.empty())
                macro.BindKeysInfo[m_KBName] = std::move(pairs);
        }
    }
}

void KeyboardUI::ApplyAll() {
    StopSharedLightingTimer(m_hMainWnd);
    SaveAndWrite([this](std::string* error) { return SaveKBConfig(error); });
}

// Serializes the page's settings and compares them with the file. A serialization error counts as
// a change, so a save is still tried.
bool KeyboardUI::SettingsFileChanges() const {
    nlohmann::json document;
    try {
        m_KBConfig.ToJson(document);
    } catch (const nlohmann::json::exception&) {
        return true;
    }
    return !FileHoldsDocument(SettingsFile(), document);
}

void KeyboardUI::SaveAndWrite(const std::function<bool(std::string*)>& save) {
    UnappliedSettings::Steps steps;
    // The file is compared here, before save runs, so the test sees the file as it was before this
    // save.
    steps.fileChanges = SettingsFileChanges();
    steps.save = save;
    steps.write = [this] { return ShowApplyProgress(); };
    steps.box = SaveFailureBox();
    m_Unapplied.SaveAndWrite(steps);
}

UnappliedSettings::SaveFailureBox KeyboardUI::SaveFailureBox() const {
    return {m_hMainWnd, m_ExchangeTexts.error, m_MessageOK, m_KBName.str(), {}};
}

// The model, the write handle and the target are all taken here on the calling thread, and the
// worker gets only the copies captured by the lambda. Without a handle provider the job gets
// hid::kInvalidHandle. Empty page texts fall back to ApplyWindowTexts' own texts.
ApplyResult KeyboardUI::ShowApplyProgress() {
    m_KeyboardApply.m_hOwner = m_hMainWnd;
    m_KeyboardApply.m_KBName = m_DevName;
    m_KeyboardApply.SetSettings(m_KBConfig, Macros());
    const KeyboardApply model = m_KeyboardApply;
    const hid::Handle handle = m_WriteHandle ? m_WriteHandle() : hid::kInvalidHandle;
    const std::optional<WriteTarget> target = m_WriteTarget ? m_WriteTarget() : std::nullopt;
    ApplyWindowTexts texts;
    texts.error = m_ExchangeTexts.error.IsEmpty() ? texts.error : m_ExchangeTexts.error;
    texts.applyErr = m_ApplyErr;
    texts.messageOK = m_MessageOK.IsEmpty() ? texts.messageOK : m_MessageOK;
    texts.deviceName = m_KBName;
    const ApplyResult outcome = RunApplyWindow(
        m_hMainWnd,
        [model, handle, target](ApplyProgressSink*) {
            ApplyJob job(model.m_FindDev.Edition());
            job.writer = std::make_unique<KeyboardWriter>(model);
            // The handle of the keyboard this page shows, checked against it.
            job.handle = handle;
            job.target = target;
            return job;
        },
        texts);
    // The worker wrote from a copy: the page's own model takes the mode it
    // wrote only when the write went through.
    if (Succeeded(outcome))
        m_KeyboardApply.KeepWrittenMode();
    return outcome;
}
