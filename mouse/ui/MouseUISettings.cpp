// The page's "More" menu (import, export and reset of the mouse's
// settings), the key panel of the device's kind, and the page's save of
// everything that lives beside the settings model: the gun presets, the
// recorded key combinations, MouseConfig.json and the macro bindings.
#include <string>

#include "core/Edition.h"
#include "core/SettingsFile.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

constexpr const wchar_t* kGunPresetsFile = L"./res/MouseDock/PUBG.json";
constexpr const wchar_t* kGunPanelSkin = L"MouseKey/KeyPanelGun.xml";
constexpr const wchar_t* kComboPanelSkin = L"MouseKey/KeyPanelCombo.xml";

std::filesystem::path SettingsFolder(const CDuiString& text) {
    return std::filesystem::path(win::WideToUtf8(text.str()));
}

// Whether a layout file places a control of that name.
bool LayoutPlaces(const std::filesystem::path& layoutFile, const char* name) {
    const auto document = settingsfile::ReadJsonFile(layoutFile, nullptr);
    if (!document || !document->is_object())
        return false;
    const auto controls = document->find("Controlinfo");
    if (controls == document->end() || !controls->is_array())
        return false;
    for (const auto& control : *controls) {
        if (!control.is_object())
            continue;
        const auto it = control.find("ctrlname");
        if (it != control.end() && it->is_string() && it->get<std::string>() == name)
            return true;
    }
    return false;
}

// Copies the factory settings over the settings file when they are valid
// settings; the old file stays otherwise. False with *error when nothing
// was copied.
bool CopyResetSettings(const std::filesystem::path& resetFile, const std::filesystem::path& configFile,
                       std::string* error) {
    MouseConfigData scratch;
    if (!LoadMouseConfigFile(scratch, resetFile, EditionProfile::Of(CurrentEdition()), error)) {
        if (error && error->empty())
            *error = "missing";
        return false;
    }
    const std::optional<std::string> bytes = win::ReadFileBytes(resetFile);
    if (!bytes) {
        if (error)
            *error = "cannot be read";
        return false;
    }
    return win::WriteFileAtomic(configFile, *bytes, error);
}

} // namespace

std::filesystem::path MouseUI::ConfigFile() const {
    return SettingsFolder(m_DevicePath) / "Config" / "MouseConfig.json";
}

bool MouseUI::HasGunPage() const {
    return LayoutPlaces(SettingsFolder(m_DevicePath) / "Position" / "MouseKeySel.json", "opt_MouseKey_Gun");
}

bool MouseUI::HasKeyboardPage() const {
    return m_pm && m_pm->FindControl(L"opt_MouseKey_Keyboard");
}

void MouseUI::BuildKeyPanel(bool gun) {
    auto* area = static_cast<CContainerUI*>(m_pm ? m_pm->FindControl(L"ver_mousekeysel") : nullptr);
    if (!area || (gun == m_GunPanel && area->GetCount() > 0))
        return;
    ShowKeyPanel(false);
    area->RemoveAll();
    CDialogBuilder builder;
    if (!builder.Create(gun ? kGunPanelSkin : kComboPanelSkin, nullptr, nullptr, m_pm, area))
        win::OutputDebugString(L"key panel skin: " + builder.GetLastErrorMessage().str() + L"\n");
    m_GunPanel = gun;
    CResourceManager::GetInstance()->ReloadText();
    area->NeedUpdate();
}

void MouseUI::ShowNotice(const CDuiString& text) {
    CloseDropDowns();
    ShowMsgBoxModeless(m_hMainWnd, m_Texts.tip, text, m_Texts.messageOK, m_Texts.messageCancel);
}

void MouseUI::LoadModelFromPage() {
    MouseConfigData copy = m_MouseConfig;
    copy.MacroGroups = Macros().m_MacroGroups;
    m_MouseApply4th.LoadFromConfig(std::move(copy));
    // The model took the mouse's features afresh: the name Wrenfold writes
    // after the image is the catalogue's.
    if (IsWrenfold())
        TakeCatalogueName();
}

void MouseUI::TakeKeyPanelEdits() {
    if (!m_pKeyPanel || !m_pm || IsWrenfold())
        return;
    if (m_pm->FindControl(L"opt_MouseKey_Gun")) {
        m_MouseApply4th.m_GunMacros = m_pKeyPanel->GunMacros();
        m_MouseApply4th.m_GunIndex = static_cast<int>(m_pKeyPanel->CurrentGun());
    }
    if (HasKeyboardPage())
        m_MouseApply4th.m_ShortcutMacros = m_pKeyPanel->RecordedShortcuts();
}

void MouseUI::TakeCatalogueName() {
    if (const DevEntry* entry = m_pDevices ? FindTargetEntry(*m_pDevices, PageTarget()) : nullptr)
        m_MouseApply4th.DEV_STRING = entry->DevName;
}

void MouseUI::PublishMacroBindings() {
    UpdateMacroBindings();
    win::PostMessage(m_hMainWnd, brisling::WM_RELOAD_MACROS, 1, 0);
}

// ---- saving ----

bool MouseUI::SaveKeyPresets() {
    if (IsWrenfold())
        return true;
    // The key panel's edits first, so the files hold what an Apply writes.
    TakeKeyPanelEdits();
    bool saved = true;
    if (m_pm && m_pm->FindControl(L"opt_MouseKey_Gun"))
        saved &= MacroStore::SaveMacroListJson(m_MouseApply4th.m_GunMacros,
                                               CDuiString(win::ProgramPathW(kGunPresetsFile)));
    if (HasKeyboardPage())
        saved &= MacroStore::SaveComboMacros(CDuiString(m_DevicePath.str() + L"/Config/ComboMac.json"),
                                             m_MouseApply4th.m_ShortcutMacros);
    return saved;
}

bool MouseUI::SaveSettingsFile(std::string* error) {
    if (!SaveMouseConfig(m_MouseConfig, ConfigFile(), error))
        return false;
    m_SavedConfig = m_MouseConfig;
    return true;
}

void MouseUI::SaveMouseSettings() {
    // The page is left: the key-selection popup goes with it.
    CloseKeyPopup(true);
    const bool presetsSaved = SaveKeyPresets();
    const bool configSaved =
        m_Unapplied.SaveEdits([this](std::string* error) { return SaveSettingsFile(error); },
                              !SameMouseSettings(m_MouseConfig, m_SavedConfig, m_MouseApply4th.Edition()),
                              SaveFailureBox());
    PublishMacroBindings();
    if (configSaved && !presetsSaved)
        ShowNotice(m_Texts.saveErr);
}

// ---- the "More" menu ----

void MouseUI::OnMouseMenu(CControlUI*, TNotifyUI& msg) {
    // The record belongs to the main window, which frees it after this call.
    const auto* command = reinterpret_cast<const MenuCmd*>(msg.wParam);
    if (!command)
        return;
    const std::wstring item(command->szName, wcsnlen(command->szName, std::size(command->szName)));
    if (item == L"Import")
        ImportSettings();
    else if (item == L"Export")
        ExportSettings();
    else if (item == L"Reset")
        ResetSettings();
}

void MouseUI::ImportSettings() {
    // The file takes settings the mouse does not hold until the Apply below:
    // it is marked once a file of this mouse is chosen, before it changes,
    // so that the hint does not stand behind the open dialog.
    bool marked = false;
    if (ImportMouseConfig(m_ControlState.texts, m_hMainWnd, m_DeviceName, m_MouseConfig, ConfigFile(), [this, &marked] {
            m_Unapplied.MarkBeforeChange();
            marked = true;
        }) != 1) {
        // cancelled or refused: page, files and mouse unchanged
        if (marked)
            m_Unapplied.ChangeDropped();
        return;
    }
    InitMousePage();
    if (IsWrenfold())
        return;
    if (m_pSelKeyButton)
        RebindKeyPanel();
    ApplyMouseConfig();
}

void MouseUI::ExportSettings() {
    ExportMouseConfig(m_ControlState.texts, m_hMainWnd, m_DeviceName, ConfigFile());
}

void MouseUI::ResetSettings() {
    std::string error;
    m_Unapplied.MarkBeforeChange();
    if (!CopyResetSettings(SettingsFolder(m_DevicePath) / "Config" / "ResetMouseConfig.json", ConfigFile(), &error)) {
        m_Unapplied.ChangeDropped();
        // Nothing was restored: nothing is reloaded or written to the mouse.
        win::OutputDebugStringA("factory settings not restored: " + error + "\n");
        ShowNotice(m_Texts.resetErr);
        return;
    }
    InitMousePage();
    const bool wrenfold = IsWrenfold();
    if (!wrenfold && m_pSelKeyButton)
        RebindKeyPanel();
    PublishMacroBindings();
    if (wrenfold) {
        LoadModelFromPage();
        ApplyMouseConfig();
        return;
    }
    LoadModelFromPage();
    m_LedListOpened = 0;
    ReselectAfterReset();
    ApplyMouseConfig();
}

void MouseUI::ReselectAfterReset() {
    if (!m_pm)
        return;
    const auto option = [&](const std::wstring& name) {
        CControlUI* control = m_pm->FindControl(name.c_str());
        return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
    };
    if (CControlUI* area = m_pm->FindControl(L"ver_mousekeysel"); area && area->IsVisible()) {
        if (COptionUI* key = option(L"btn_MouseKey_Click" + std::to_wstring(m_SelKeyIndex))) {
            key->SetSelectedTextColor(m_SelKeyColour);
            key->SetHotTextColor(m_SelKeyColour);
            key->SetPushedTextColor(m_SelKeyColour);
            key->Selected(false, false);
            key->Selected(true, false);
        }
    }
    if (const std::vector<CControlUI*>* group = m_pm->GetOptionGroup(L"MouseDPIOption");
        group && m_MouseConfig.CurSelDpi >= 0 && m_MouseConfig.CurSelDpi < static_cast<int>(group->size())) {
        auto* level = static_cast<COptionUI*>(
            (*group)[static_cast<std::size_t>(m_MouseConfig.CurSelDpi)]->GetInterface(L"Option"));
        if (level) {
            level->Selected(false, true);
            level->Selected(true, true);
        }
    }
}
