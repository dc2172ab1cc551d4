// The page object: construction, the one-time set-up with the language
// texts, the device a selection hands over, the per-device initialisation
// and the settings file.
#include "mouse/ui/MouseUI.h"

#include <algorithm>
#include <string>

#include "core/Edition.h"
#include "core/SettingsFile.h"
#include "mouse/DefaultFunctions.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

constexpr const wchar_t* kKeyNamesFile = L"./res/MouseDock/Language/LanguageText.json";
const std::filesystem::path kSetIni = "./res/Set.ini";

std::filesystem::path FolderPath(const CDuiString& text) {
    return std::filesystem::path(win::WideToUtf8(text.str()));
}

} // namespace

MouseUI::MouseUI() = default;
MouseUI::~MouseUI() = default;

void MouseUI::SetKeyPanel(std::unique_ptr<MouseKeyPanel> panel) {
    m_pKeyPanel = std::move(panel);
}

void MouseUI::SetSoundEngine(std::unique_ptr<MouseSoundEngine> engine) {
    m_pSoundWave = std::move(engine);
}

void MouseUI::SetApplyWindow(ApplyWindowRunner runner) {
    m_ApplyWindow = std::move(runner);
}

MacroStore& MouseUI::Macros() {
    if (m_pMacroStore)
        return *m_pMacroStore;
    if (!m_OwnMacroStore)
        m_OwnMacroStore = std::make_unique<MacroStore>(EditionProfile::Of(CurrentEdition()));
    return *m_OwnMacroStore;
}

int MouseUI::SelectedDeviceKind() const {
    return m_Device.isStore;
}

const CDuiString* MouseUI::MouseText(std::wstring_view key) const {
    return FindText(m_MousePairs, key);
}

void MouseUI::SetControlText(const wchar_t* name, const CDuiString& text) {
    if (CControlUI* control = m_pm ? m_pm->FindControl(name) : nullptr)
        control->SetText(text);
}

// ---- what the main window calls ----

void MouseUI::Init(CPaintManagerUI* pm, HWND mainWnd, MacroStore* macros) {
    LoadLanguageText(pm, mainWnd, macros);
    // Wrenfold's page has no sound-reactive lighting: its switch is not offered.
    if (IsWrenfold() && pm)
        if (CControlUI* sound = pm->FindControl(L"SoundOpt"))
            sound->SetVisible(false);
}

void MouseUI::SetDeviceList(const std::vector<DevEntry>* devices, const int*) {
    // The page writes to the device it shows (OpenDevice), not to the
    // main window's selection of the moment.
    m_pDevices = devices;
}

DeviceTarget MouseUI::PageTarget() const {
    DeviceTarget target;
    target.kind = DeviceKind::Mouse;
    target.key = m_Device.key;
    target.index = m_Device.index;
    return target;
}

std::vector<CDuiString> MouseUI::OpenDevice(const SelectedDevice& device) {
    CloseKeyPopup(true); // it edits the keys of the mouse shown before
    CloseDropDowns();
    KeepUnsavedEdits();
    m_Device = device;
    m_DevicePath = device.devicePath;
    m_DeviceName = device.displayName;
    m_ControlState.deviceFolder = device.devicePath;
    // Wrenfold's keys take no recorded key combinations and no gun macros,
    // and are assigned in the key-selection popup.
    if (!IsWrenfold()) {
        // The keyboard shortcuts this mouse's buttons carry: one store, which
        // the key panel adds its recordings to and an Apply hands the model.
        m_MouseApply4th.m_ShortcutMacros =
            MacroStore::LoadComboMacros(CDuiString(m_DevicePath.str() + L"/Config/ComboMac.json"));
        if (m_pKeyPanel)
            m_pKeyPanel->SetShortcutMacros(m_MouseApply4th.m_ShortcutMacros);
        // The key panel of the device's kind: gun macros or key combinations at
        // position 7, as its layout file says.
        BuildKeyPanel(HasGunPage());
    }
    m_MouseCtrlNames = LoadMousePositions(m_DevicePath);
    SetControlText(L"lab_mouse_name", m_DeviceName);
    // The page's text ids answer from the [MouseUI] texts now that the
    // device page is open.
    CResourceManager::GetInstance()->ReloadText();
    return m_MouseCtrlNames;
}

void MouseUI::RefreshDevice() {
    RefreshKeyTexts();
    ShowProfileKeyTexts();
    // An open key panel shows its key's function as it is now (a macro it
    // showed may be gone).
    if (m_pSelKeyButton && m_KeyPanelOpen)
        RebindKeyPanel();
    // Another page may have written the mouse meanwhile.
    m_Unapplied.ShowHint();
}

void MouseUI::SetLanguageTexts(const LanguageTexts& texts) {
    m_MousePairs = texts.mouse;
    m_MouseUIPairs = texts.mouseUI;
    m_Chinese = win::EqualsNoCase(texts.file.stem().wstring(), L"lan_cn");
    SetLanguageTexts();
}

void MouseUI::OnLanguageChanged() {
    // The key names follow the language: the buttons, the macro texts and
    // an open key panel show them again (a key-selection popup, which shows
    // the old ones, closes). The panel counts as open while the page shows
    // another of its tabs: its lists are seen again when the keys' tab is.
    CloseKeyPopup(true);
    LoadKeyNames();
    RefreshKeyTexts();
    ShowProfileKeyTexts();
    if (m_pSelKeyButton && m_KeyPanelOpen)
        RebindKeyPanel();
    ShowCopiedTexts();
}

void MouseUI::ShowCopiedTexts() {
    if (!m_pm)
        return;
    // The sound switch names the page it leads to.
    if (auto* sound = m_pm->FindControl(L"SoundOpt")) {
        const auto* tab = static_cast<CTabLayoutUI*>(m_pm->FindControl(L"tab_light"));
        const bool soundPage = tab && tab->GetCurSel() == 1;
        if (const CDuiString* text = MouseText(soundPage ? L"light_mode" : L"sound_mode"))
            sound->SetToolTip(*text);
    }
    if (IsWrenfold())
        return; // its list of effects shows the effect itself; no background light
    auto* list = static_cast<CListUI*>(m_pm->FindControl(L"btn_MouseLed_LedMode"));
    CControlUI* button = m_pm->FindControl(L"btn_MouseLed_LedModeBut");
    if (list && button && m_MouseConfig.CurSelMode >= 0 && m_MouseConfig.CurSelMode < list->GetCount())
        button->SetText(list->GetItemAt(m_MouseConfig.CurSelMode)->GetText());
    if (CControlUI* label = m_pm->FindControl(L"label_mouseBk")) {
        const int on = win::GetPrivateProfileInt(L"Set", L"isCheckMouseBk", 0, win::ProgramPath(kSetIni));
        label->SetText(on ? m_Texts.mouseBkText2 : m_Texts.mouseBkText);
    }
}

void MouseUI::LoadKeyNames() {
    std::string error;
    const auto names =
        settingsfile::ReadJsonFile(FolderPath(CDuiString(win::ProgramPathW(kKeyNamesFile))), &error);
    if (!names) {
        if (!error.empty())
            win::OutputDebugStringA("LanguageText.json: " + error + "\n"); // the key names stay as they were
        return;
    }
    m_MouseConfig.KeyNames.clear();
    m_MouseConfig.LoadKeyNames(*names, m_Chinese ? KeyNameLanguage::Chinese : KeyNameLanguage::English);
    m_MouseConfig.RefreshKeyNames();
}

// ---- set-up ----

std::vector<CDuiString> MouseUI::LoadLanguageText(CPaintManagerUI* pm, HWND mainWnd, MacroStore* macros) {
    m_pm = pm;
    m_Unapplied.Bind(pm);
    m_hMainWnd = mainWnd;
    m_MouseApply4th.m_hMainWnd = mainWnd;
    m_pMacroStore = macros;

    if (IsWrenfold()) {
        // Wrenfold's keys bind no gun macros.
        m_MouseApply4th.LoadShortcutPresets();
        m_MouseApply4th.LoadLeftButtonMacros();
    } else {
        m_MouseApply4th.LoadMacroPresets();
        if (m_pKeyPanel)
            m_pKeyPanel->SetGunMacros(m_MouseApply4th.m_GunMacros);
    }

    LoadKeyNames();
    SetLanguageTexts();
    ShowKeyPanel(false);
    // The desktop's mouse settings, where the desktop has a program for them.
    if (CControlUI* system = m_pm ? m_pm->FindControl(L"btn_MouseAdv_Sysproperties") : nullptr)
        system->SetVisible(!win::MouseSettingsCommand().empty());
    return m_MouseCtrlNames;
}

void MouseUI::SetLanguageTexts() {
    struct Target {
        const wchar_t* key;
        CDuiString* text;
    };
    ExchangeTexts& exchange = m_ControlState.texts;
    const Target targets[] = {
        {L"Json Warn", &m_Texts.jsonWarn},
        {L"Tip", &m_Texts.tip},
        {L"OnlyOneKey", &m_Texts.onlyOneKey},
        {L"Error", &exchange.error},
        {L"ImportErr", &exchange.importErr},
        {L"ExportErr", &exchange.exportErr},
        {L"MessageOK", &m_Texts.messageOK},
        {L"MessageCancel", &m_Texts.messageCancel},
        {L"NoDevice", &m_Texts.noDevice},
        {L"CloseWarn", &m_Texts.closeWarn},
        {L"SoundWarn", &m_Texts.soundWarn},
        {L"OnlyLeft", &m_Texts.onlyLeft},
        {L"NoRandomDelay", &m_Texts.noRandomDelay},
        {L"Choose_first", &m_Texts.chooseFirst},
        {L"Choose_fix", &m_Texts.chooseFix},
        {L"reopenwarn", &m_Texts.reopenWarn},
        {L"reopenend", &m_Texts.reopenEnd},
        {L"text_combo", &m_Texts.textCombo},
        {L"mouseBk_text", &m_Texts.mouseBkText},
        {L"mouseBk_text2", &m_Texts.mouseBkText2},
        {L"SaveErr", &m_Texts.saveErr},
        {L"ResetErr", &m_Texts.resetErr},
        {L"ApplyBusy", &m_Texts.applyBusy},
        {L"ApplyErr", &m_Texts.applyErr},
        {L"Error", &m_Texts.error},
        {L"ImportOtherDevice", &exchange.importOtherDevice},
    };
    // Wrenfold's page shows no sound, background-light, random-delay,
    // recording or device-list messages: it takes only the texts its own
    // operations show.
    const auto wrenfoldKnows = [](std::wstring_view key) {
        constexpr std::wstring_view brislingOnly[] = {
            L"NoDevice",   L"CloseWarn",  L"SoundWarn", L"OnlyLeft",   L"NoRandomDelay", L"Choose_first",
            L"Choose_fix", L"reopenwarn", L"reopenend", L"text_combo", L"mouseBk_text",  L"mouseBk_text2"};
        return std::none_of(std::begin(brislingOnly), std::end(brislingOnly),
                            [&](std::wstring_view b) { return win::EqualsNoCase(key, b); });
    };
    const bool wrenfold = IsWrenfold();
    for (const TextPair& pair : m_MousePairs)
        for (const Target& target : targets)
            if (win::EqualsNoCase(pair.key.str(), target.key) && (!wrenfold || wrenfoldKnows(target.key)))
                *target.text = pair.text;
    exchange.messageOK = m_Texts.messageOK;
    exchange.messageCancel = m_Texts.messageCancel;
}

// ---- per-device initialisation ----

void MouseUI::InitMousePage() {
    FillPage(nullptr);
    // What the file holds, as the page takes it: edits are measured from it.
    m_SavedConfig = m_MouseConfig;
    // Edits made before another device was shown come back as they were.
    if (const auto kept = m_UnsavedEdits.find(m_Device.key.str()); kept != m_UnsavedEdits.end()) {
        const MouseConfigData edits = std::move(kept->second);
        m_UnsavedEdits.erase(kept);
        FillPage(&edits);
    }
    m_Unapplied.ShowFile(m_DevicePath.IsEmpty() ? std::filesystem::path() : ConfigFile());
}

void MouseUI::FillPage(const MouseConfigData* edits) {
    CloseKeyPopup(true); // the keys it edits are read again
    m_Busy = 1;
    // Start from the factory record: a device without a settings file shows
    // its feature defaults, never what the device shown before had.
    MouseConfigData fresh;
    fresh.KeyNames = std::move(m_MouseConfig.KeyNames);
    m_MouseConfig = std::move(fresh);
    m_MouseConfig.ReadDeviceFeature(m_DevicePath, m_MouseApply4th.Edition());
    ReadFactoryFunctions(m_MouseConfig, m_DevicePath, m_MouseApply4th.Edition());
    LoadMouseConfig(m_DevicePath);
    if (edits) {
        MouseConfigData kept = *edits;
        kept.KeyNames = std::move(m_MouseConfig.KeyNames);
        m_MouseConfig = std::move(kept);
    }
    m_MouseConfig.RefreshKeyNames();
    RefreshKeyTexts();
    LearnBoundKeyNames();
    m_MouseApply4th.TakeFeatures(m_MouseConfig);
    const bool wrenfold = IsWrenfold();
    if (!wrenfold)
        FillLedModeList(); // Wrenfold's lighting modes are a fixed table
    if (auto* profiles = static_cast<CComboUI*>(m_pm ? m_pm->FindControl(L"btn_Mouse_SelProfile") : nullptr))
        profiles->SelectItem(m_MouseConfig.CurProfile, false);
    ShowProfileKeyTexts();
    RefreshDpiControls();
    RefreshLightControls();
    m_Busy = 0;
    if (!wrenfold)
        ApplyBackgroundLight(false);
}

void MouseUI::KeepUnsavedEdits() {
    if (m_Device.index < 0 || m_Device.key.IsEmpty() ||
        SameMouseSettings(m_MouseConfig, m_SavedConfig, m_MouseApply4th.Edition()))
        return;
    m_UnsavedEdits[m_Device.key.str()] = m_MouseConfig;
}

void MouseUI::ApplyBackgroundLight(bool requireLabel) {
    if (!m_pm)
        return;
    const int on = win::GetPrivateProfileInt(L"Set", L"isCheckMouseBk", 0, win::ProgramPath(kSetIni));
    if (auto* box = static_cast<CCheckBoxUI*>(m_pm->FindControl(L"check_mouseBk")); box && !requireLabel)
        box->SetCheck(on != 0, false);
    CControlUI* key = m_pm->FindControl(L"gif_key2");
    CControlUI* light = m_pm->FindControl(L"gif_light2");
    CControlUI* label = m_pm->FindControl(L"label_mouseBk");
    if (!key || !light || (requireLabel && !label))
        return;
    const CDuiString picture = PreviewPicture(on != 0);
    key->SetBkImage(picture);
    light->SetBkImage(picture);
    if (label)
        label->SetText(on ? m_Texts.mouseBkText2 : m_Texts.mouseBkText);
}

// With the background light off the preview keeps the lighting mode's own
// picture (the "light off" picture shows no light at all, so the mode
// chosen would never be seen).
CDuiString MouseUI::PreviewPicture(bool backgroundLight) const {
    const std::wstring folder = m_DevicePath.str() + L"/mouseled/";
    if (backgroundLight)
        return CDuiString(folder + L"LED_LightOn.png");
    const auto mode = m_LedModes.find(m_MouseConfig.CurSelMode);
    if (mode != m_LedModes.end() && !mode->second.LedGif.IsEmpty())
        return CDuiString(folder + mode->second.LedGif.str());
    return CDuiString(folder + L"LED_LightOff.png");
}

// Values read from a file are brought into the ranges the page and the
// device know before anything uses them.
static void KeepSettingsInRange(MouseConfigData& config) {
    config.CurSelDpi = std::clamp(config.CurSelDpi, 0, kMouseDpiLevels - 1);
    config.CurProfile = std::clamp(config.CurProfile, 0, kMouseProfiles - 1);
    config.CurSelMode = std::clamp(config.CurSelMode, 0, kLedModeCount - 1);
    config.BrightnessValue = std::clamp(config.BrightnessValue, 0, 7);
    config.FrequencyValue = std::clamp(config.FrequencyValue, 0, 6);
    config.DirectionSel = std::clamp(config.DirectionSel, 0, 3);
    config.CurSoundMode = std::clamp(config.CurSoundMode, 2, 4);
}

void MouseUI::LoadMouseConfig(const CDuiString& folder) {
    const std::filesystem::path file = FolderPath(folder) / "Config" / "MouseConfig.json";
    std::string error;
    if (!LoadOwnMouseConfigFile(m_MouseConfig, file, m_MouseApply4th.Edition(), &error) && !error.empty())
        win::OutputDebugStringA("MouseConfig.json: " + error + "\n");
    KeepSettingsInRange(m_MouseConfig);
}

bool MouseUI::SaveMouseConfig(const MouseConfigData& config, const std::filesystem::path& file,
                              std::string* error) {
    return SaveMouseConfigFile(config, file, m_MouseApply4th.Edition(), error);
}

