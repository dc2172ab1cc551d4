// A small main window for the lighting pages on any UI host: it shows the
// shared-lighting page and the pad page in a tab layout, routes
// notifications, the colour picker's result, menu choices and the
// synchronisation timer to them as Wrenfold's main window does, and opens
// the real colour picker and progress window; with the demo devices of the
// product line as the sim bus serves them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/UIlib.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "apply/ApplyWindow.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"
#include "uikit/PopColorWnd.h"
#include "uikit/SharedLightingTimer.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"

namespace lightingtest {

namespace fs = std::filesystem;
using namespace DuiLib;

inline constexpr win::UINT kSyncMessage = 2033; // the timer's synchronisation request

inline const wchar_t* kHostSkin = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="990,560">
  <Font id="0" name="DejaVu Sans" size="13" default="true"/>
  <Font id="1" name="DejaVu Sans" size="13" bold="true"/>
  <Font id="2" name="DejaVu Sans" size="17" bold="true"/>
  <Font id="3" name="DejaVu Sans" size="12"/>
  <Font id="4" name="DejaVu Sans" size="15" bold="true"/>
  <VerticalLayout bkcolor="#FF15171C">
    <TabLayout name="tab_main">
      <Include source="PublicLedPage.xml"/>
      <Include source="PadPage.xml"/>
    </TabLayout>
  </VerticalLayout>
</Window>)";

class LightingHostWnd : public WindowImplBase {
public:
    PadUI pad{[](ApplyWindowRequest request) { return RunApplyWindow(std::move(request)); }};
    PublicLedUI publicLed;
    TextTable texts;
    int syncs = 0; // synchronisation requests the timer made

    CPaintManagerUI& PM() { return m_pm; }
    void ShowTab(int index) { static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"))->SelectItem(index); }

protected:
    LPCTSTR GetWindowClassName() const override { return L"MainWnd"; }
    CDuiString GetSkinFile() override { return CDuiString(kHostSkin); }
    void InitWindow() override {
        CResourceManager::GetInstance()->SetTextQueryInterface(this);
        CResourceManager::GetInstance()->ReloadText();
    }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"windowinit")
            return;
        const int tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"))->GetCurSel();
        if (tab == 1)
            pad.Notify(msg);
        else
            publicLed.Notify(msg);
    }
    LPCTSTR QueryControlText(LPCTSTR key, LPCTSTR) override {
        const CDuiString* text = FindText(texts, key);
        return text ? text->GetData() : nullptr;
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == brisling::WM_POPCOLOR_OK) {
            TNotifyUI msg;
            msg.sType = L"popcolor_ok";
            msg.wParam = wParam;
            msg.lParam = lParam;
            if (wParam == kPadColourTarget)
                pad.Notify(msg);
            else if (wParam == kPublicLedColourTarget)
                publicLed.Notify(msg);
            bHandled = true;
        } else if (uMsg == UIMSG_MENUCLICK) {
            std::unique_ptr<MenuCmd> cmd(reinterpret_cast<MenuCmd*>(wParam));
            TNotifyUI msg;
            msg.sType = L"MyMenuClick";
            msg.wParam = reinterpret_cast<WPARAM>(cmd.get());
            pad.Notify(msg);
            bHandled = true;
        } else if (uMsg == win::WM_TIMER && wParam == kSharedLightingTimerId) {
            ++syncs;
            win::PostMessage(m_hWnd, kSyncMessage, 0, 0);
            bHandled = true;
        } else if (uMsg == kSyncMessage) {
            publicLed.SyncToDevices();
            bHandled = true;
        }
        return 0;
    }
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }
};

struct DeviceSpecAndFolder {
    RegisterDeviceSpec spec;
    DeviceKind kind;
    const wchar_t* folder;
    const wchar_t* type;
};

inline DeviceSpecAndFolder DemoMouse() {
    RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
    spec.generation = 4;
    spec.serial = "LIGHT-MOUSE";
    return {spec, DeviceKind::Mouse, L"DemoMouseV4", L"Mouse"};
}
inline DeviceSpecAndFolder DemoKeyboard() {
    RegisterDeviceSpec spec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    spec.reportWord = 256;
    spec.generation = 4;
    spec.serial = "LIGHT-KB";
    return {spec, DeviceKind::Keyboard, L"DemoKeyboard", L"Keyboard"};
}
inline DeviceSpecAndFolder DemoPad() {
    RegisterDeviceSpec spec = RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1");
    spec.reportWord = 1;
    spec.generation = 4;
    spec.serial = "LIGHT-PAD";
    return {spec, DeviceKind::Pad, L"DemoPad", L"Pad"};
}
// The device list entry of a sim device plugged into the bus.
inline DevEntry PlugIn(testsupport::RegisterSim& sim, const DeviceSpecAndFolder& d, hid::sim::DeviceId& id) {
    id = sim->AddDevice(d.spec);
    DevEntry entry;
    entry.DevType = d.kind;
    entry.Exist = 1;
    entry.Vid = d.spec.vendorId;
    entry.Pid = d.spec.productId;
    entry.DevName = d.spec.product;
    entry.DevFolder = d.folder;
    entry.DevTypeString = d.type;
    entry.IsStore = 4;
    entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    return entry;
}

// Binds both pages to the window with the language file given, the device
// list and the selected device.
inline void BindPages(LightingHostWnd& w, const fs::path& languageFile, std::vector<DevEntry>& devices,
                      int& selected) {
    w.texts = ReadIniSection(languageFile, L"PadUI");
    const TextTable more = ReadIniSection(languageFile, L"PublicLedUI");
    w.texts.insert(w.texts.end(), more.begin(), more.end());
    LanguageTexts lang;
    lang.file = languageFile;
    w.pad.SetLanguageTexts(lang);
    w.publicLed.SetLanguageTexts(lang);
    w.pad.SetDeviceList(&devices, &selected);
}

// After the window exists: the pages take their controls and settings (a
// pad's index opens the pad page).
inline void OpenPages(LightingHostWnd& w, const std::vector<DevEntry>& devices, int selected) {
    w.publicLed.Init(&w.PM(), w.GetHWND());
    w.publicLed.SetDeviceList(devices);
    w.publicLed.ShowConfig(kPublicLedConfigFile);
    w.pad.Init(&w.PM(), w.GetHWND());
    if (selected >= 0) {
        SelectedDevice device;
        device.index = selected;
        device.key = EntryKey(devices[static_cast<std::size_t>(selected)]);
        device.kind = 3;
        device.folder = devices[static_cast<std::size_t>(selected)].DevFolder;
        w.pad.OpenDevice(device);
        w.pad.ShowConfig();
    }
}

} // namespace lightingtest
