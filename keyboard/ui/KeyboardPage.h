// The keyboard page as Wrenfold's main window takes it: the page object
// behind IKeyboardPage, each call of the main window turned into the page's
// own operations, writing on the selected keyboard's own handle. Tests
// reach the page through UI().
#pragma once

#include <memory>
#include <vector>

#include "device/FindDev.h"
#include "device/DeviceTarget.h"
#include "keyboard/ui/KeyboardUI.h"
#include "uikit/DevicePages.h"

class KeyboardPage : public IKeyboardPage {
public:
    std::vector<DuiLib::CDuiString> Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd,
                                         MacroStore* macros) override;
    void SetDeviceList(const std::vector<DevEntry>* devices, const int* selectedKeyboard) override;
    std::vector<DuiLib::CDuiString> OpenDevice(const SelectedDevice& device) override;
    void RefreshKeyState() override;
    void InitKBPage() override;
    void SaveKBConfig() override;
    void OnNotify(DuiLib::TNotifyUI& msg) override;
    void SetLanguageTexts(const LanguageTexts& texts) override;
    void RefreshKeyText() override;
    void HideTip() override;
    void SetKeyFunction() override;

    KeyboardUI& UI() { return m_UI; }

private:
    // The keyboard this page shows while it is present; null otherwise
    // (the write fails and says so).
    const DevEntry* ShownKeyboard() const;

    KeyboardUI m_UI;
    MacroStore* m_pMacros = nullptr;
    const std::vector<DevEntry>* m_pDevices = nullptr;
    DeviceTarget m_Target; // the keyboard the page was opened for
};

std::unique_ptr<IKeyboardPage> MakeKeyboardPage();
