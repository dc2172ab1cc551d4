#include "keyboard/ui/KeyboardPage.h"

using namespace DuiLib;

std::unique_ptr<IKeyboardPage> MakeKeyboardPage() {
    return std::make_unique<KeyboardPage>();
}

std::vector<CDuiString> KeyboardPage::Init(CPaintManagerUI* pm, HWND mainWnd, MacroStore* macros) {
    m_pMacros = macros;
    m_UI.SetMacroStore(macros);
    m_UI.Attach(pm, mainWnd);
    return {}; // the controls come with a keyboard's layout files
}

void KeyboardPage::SetDeviceList(const std::vector<DevEntry>* devices, const int*) {
    // Writes go to the keyboard the page shows (OpenDevice), not to the
    // main window's selection of the moment.
    m_pDevices = devices;
}

const DevEntry* KeyboardPage::ShownKeyboard() const {
    return m_pDevices ? FindTargetEntry(*m_pDevices, m_Target) : nullptr;
}

std::vector<CDuiString> KeyboardPage::OpenDevice(const SelectedDevice& device) {
    CDuiString productName;
    if (m_pDevices && device.index >= 0 && device.index < static_cast<int>(m_pDevices->size()))
        productName = (*m_pDevices)[static_cast<std::size_t>(device.index)].DevName;
    m_Target.kind = DeviceKind::Keyboard;
    m_Target.key = device.key;
    m_Target.index = device.index;
    // Bindings and exchange files carry the name the user sees; the
    // identity write the product string.
    m_UI.SetDevice(
        device.devicePath, device.displayName, productName,
        [this] {
            const DevEntry* entry = ShownKeyboard();
            return entry ? entry->hDevWr : hid::kInvalidHandle;
        },
        [this]() -> std::optional<WriteTarget> {
            const DevEntry* entry = ShownKeyboard();
            return entry ? std::optional<WriteTarget>(WriteTargetOf(*entry)) : std::nullopt;
        });
    return m_UI.LoadLayout(device.devicePath);
}

void KeyboardPage::RefreshKeyState() {
    // The macros may have changed on the macro page meanwhile.
    m_UI.SetMacroStore(m_pMacros);
    m_UI.RefreshKeyState();
    // Another page may have written the keyboard meanwhile.
    m_UI.ShowUnappliedHint();
}

void KeyboardPage::InitKBPage() {
    m_UI.InitKBPage();
}

void KeyboardPage::SaveKBConfig() {
    m_UI.SaveSettings();
}

void KeyboardPage::OnNotify(TNotifyUI& msg) {
    m_UI.OnNotify(msg);
}

void KeyboardPage::SetLanguageTexts(const LanguageTexts& texts) {
    m_UI.SetTextPairs(texts.keyboard, texts.keyboardPopUI);
}

void KeyboardPage::RefreshKeyText() {
    m_UI.OnKeyboardLayoutChanged();
}

void KeyboardPage::HideTip() {
    m_UI.HideTip();
}

void KeyboardPage::SetKeyFunction() {
    m_UI.SetKeyFunction();
}
