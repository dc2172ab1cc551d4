// The lighting host on the headless host: the program folder is a
// temporary copy of the runtime tree (the working directory while a test
// runs), with sim devices of the product line.
#pragma once

#include <gtest/gtest.h>

#include "LightingHostWindow.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "support/ScopedTempDir.h"

namespace lightingtest {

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
            hid::sim::DeviceId id = 0;
            devices_.push_back(PlugIn(sim, d, id));
            ids.push_back(id);
        }
    }

    // Opens the host with both pages bound, the language given, and the
    // selected device's page opened.
    LightingHostWnd* Open(const char* language = "lan_en.ini", int selected = -1) {
        auto* w = new LightingHostWnd;
        window = w;
        selectedIndex = selected;
        BindPages(*w, dir.path() / "res" / "Language" / language, devices_, selectedIndex);
        if (!w->Create(nullptr, L"Wrenfold", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 990, 560))
            return nullptr;
        host->RunUntilIdle();
        OpenPages(*w, devices_, selected);
        if (selected >= 0)
            w->ShowTab(1);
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
