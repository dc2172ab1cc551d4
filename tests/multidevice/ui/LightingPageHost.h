// A small main window for the lighting pages on the headless host: it shows
// the pad page and the shared-lighting page side by side in a tab layout,
// routes notifications, the colour picker's result, menu choices and the
// synchronisation timer to them as Wrenfold's main window does, and opens
// the real colour picker and progress window. The program folder is a
// temporary copy of the runtime tree (the working directory while a test
// runs), with sim devices of the product line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "shell/apply/ApplyWindow.h"
#include "shell/uikit/BrislingMessages.h"
#include "shell/uikit/Language.h"
#include "shell/uikit/PopColorWnd.h"
#include "shell/uikit/SharedLightingTimer.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"
#include "support/ScopedTempDir.h"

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
    PadUI pad;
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

// The picker over the host, as the pages ask for it.
inline void PickColour(win::HWND owner, std::uint32_t colour, int target) {
    auto* picker = new CPopColorWnd;
    picker->SetResultTag(target);
    if (!picker->Create(owner, L"PopColorWnd", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 100,
                        100, 800, 572))
        return;
    picker->SetCurrentColour(colour);
    picker->ShowModal();
}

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

class LightingPageTest : public ::testing::Test {
protected:
    LightingPageTest() : dir(true) {}

    void SetUp() override {
        g_hDevWr = hid::kInvalidHandle;
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        host = CHeadlessHost::Install(true);
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
    }
    void TearDown() override {
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        MSG msg;
        while (win::PeekMessage(msg)) {
        }
        SetUIHost(nullptr);
        g_hDevWr = hid::kInvalidHandle;
    }

    // Devices plugged into the bus and listed (present, write handle open).
    void AddDevices(std::initializer_list<DeviceSpecAndFolder> devices) {
        for (const DeviceSpecAndFolder& d : devices) {
            const auto id = sim->AddDevice(d.spec);
            ids.push_back(id);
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
            devices_.push_back(entry);
        }
    }

    // Opens the host with both pages bound, the language given, and the
    // selected device's page opened.
    LightingHostWnd* Open(const char* language = "lan_en.ini", int selected = -1) {
        const fs::path file = dir.path() / "res" / "Language" / language;
        auto* w = new LightingHostWnd;
        window = w;
        w->texts = ReadIniSection(file, L"PadUI");
        const TextTable more = ReadIniSection(file, L"PublicLedUI");
        w->texts.insert(w->texts.end(), more.begin(), more.end());
        LanguageTexts lang;
        lang.file = file;
        w->pad.SetLanguageTexts(lang);
        w->publicLed.SetLanguageTexts(lang);
        LightingPageWindows windows{PickColour, [](win::HWND owner, ApplyJobMaker make) {
                                        return RunApplyWindow(owner, std::move(make));
                                    }};
        w->pad.SetWindows(windows);
        w->publicLed.SetWindows(windows);
        selectedIndex = selected;
        w->pad.SetDeviceList(&devices_, &selectedIndex);
        if (!w->Create(nullptr, L"Wrenfold", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 990, 560))
            return nullptr;
        host->RunUntilIdle();
        w->publicLed.Init(&w->PM(), w->GetHWND());
        w->publicLed.SetDeviceList(devices_);
        w->publicLed.ShowConfig(L"./res/Home/LightShow/PublicLedconfig.json");
        w->pad.Init(&w->PM(), w->GetHWND());
        if (selected >= 0) {
            SelectedDevice device;
            device.index = selected;
            device.kind = 3;
            device.folder = devices_[static_cast<std::size_t>(selected)].DevFolder;
            w->pad.OpenDevice(device);
            w->pad.ShowConfig();
            w->ShowTab(1);
        }
        host->RunUntilIdle();
        return w;
    }

    CControlUI* Control(const std::wstring& name) { return window->PM().FindControl(name.c_str()); }
    bool Visible(const std::wstring& name) {
        CControlUI* c = Control(name);
        return c && c->IsVisible();
    }
    bool Selected(const std::wstring& name) {
        CControlUI* c = Control(name);
        auto* o = c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
        return o && o->IsSelected();
    }
    // A click at the middle of a named control, through the host's input.
    void Click(const std::wstring& name) {
        window->PM().UpdateLayout();
        CControlUI* c = Control(name);
        ASSERT_NE(c, nullptr) << win::WideToUtf8(name);
        ASSERT_TRUE(c->IsVisible()) << win::WideToUtf8(name);
        const RECT rc = c->GetPos();
        host->Click(window->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
    }
    void SetSlider(const std::wstring& name, int value) {
        auto* slider = static_cast<CSliderUI*>(Control(name));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(value);
        window->PM().SendNotify(slider, L"valuechanged");
        host->RunUntilIdle();
    }
    // Closes the next message box once it shows (from inside the modal loop
    // that waits for it).
    void CloseNextMessageBox() {
        host->QueueIdleAction([this] {
            if (const HWND box = win::FindWindow(L"MsgWnd", nullptr))
                win::PostMessage(box, win::WM_CLOSE, 0, 0);
            else
                CloseNextMessageBox();
        });
    }
    std::vector<std::uint8_t> Memory(std::size_t device, std::uint16_t address, std::size_t n) {
        return sim->Memory(ids[device], address, n);
    }

    testsupport::ScopedTempDir dir;
    testsupport::ScopedEdition edition{Edition::Wrenfold};
    testsupport::RegisterSim sim;
    std::shared_ptr<CHeadlessHost> host;
    std::vector<hid::sim::DeviceId> ids;
    std::vector<DevEntry> devices_;
    int selectedIndex = -1;
    LightingHostWnd* window = nullptr;
};

} // namespace lightingtest
