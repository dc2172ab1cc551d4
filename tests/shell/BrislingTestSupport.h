// A Brisling main window for tests: a temporary program folder seeded from
// the runtime tree (the working directory while the test runs), the
// headless host with a manual clock, the demo devices of the product line
// on the sim bus, and pages that record what the main window asks of them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Edition.h"
#include "core/Log.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Hotkey.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/RawMouse.h"
#include "platform/win/Shell.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "shell/K317MainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"
#include "uikit/Language.h"

namespace brislingtest {

namespace fs = std::filesystem;
using namespace DuiLib;
using namespace std::chrono_literals;

// What the pages were asked, in order ("SelectDpiLevel 3", "OpenDevice DemoMouseV4", ...).
struct PageCalls {
    std::vector<std::string> calls;
    bool applying = false;
    bool Has(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

class RecordingMousePage : public IMousePage {
public:
    explicit RecordingMousePage(std::shared_ptr<PageCalls> log) : m_log(std::move(log)) {}
    std::vector<CDuiString> OpenDevice(const SelectedDevice& device) override {
        Add("OpenDevice " + win::WideToUtf8(device.folder.str()));
        return {L"MouseDevice"};
    }
    void InitMousePage() override { Add("InitMousePage"); }
    void SaveMouseSettings() override { Add("SaveMouseSettings"); }
    void SelectDpiLevel(int level) override { Add("SelectDpiLevel " + std::to_string(level)); }
    void SelectProfile(int profile) override { Add("SelectProfile " + std::to_string(profile)); }
    void SelectLedMode(int mode) override { Add("SelectLedMode " + std::to_string(mode)); }
    void ChangeProfile(int profile) override { Add("ChangeProfile " + std::to_string(profile)); }
    bool IsApplying() const override { return m_log->applying; }

private:
    void Add(std::string call) { m_log->calls.push_back(std::move(call)); }
    std::shared_ptr<PageCalls> m_log;
};

// The demo line as res/sim-devices.json describes it, in catalogue order.
enum Demo { kVX4, kVX2C, kVX2P, kVX0, kLT1, kMAT1, kDemoCount };

inline RegisterDeviceSpec DemoSpec(Demo d) {
    using DeviceSpec = RegisterDeviceSpec;
    DeviceSpec spec;
    switch (d) {
    case kVX4:
        spec = DeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        break;
    case kVX2C:
        spec = DeviceSpec::Mouse(0x1442, L"Zel_Qor-VX2");
        break;
    case kVX2P:
        spec = DeviceSpec::Mouse(0x1442, L"Zel_Qor-VX2");
        spec.generation = 3;
        break;
    case kVX0:
        spec = DeviceSpec::Mouse(0x1440, L"Zel_Qor-VX0");
        break;
    case kLT1:
        spec = DeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        spec.reportWord = 256;
        spec.generation = 4;
        break;
    default:
        spec = DeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1");
        spec.reportWord = 1;
        spec.generation = 4;
        break;
    }
    spec.serial = "DEMO-" + std::to_string(static_cast<int>(d));
    return spec;
}

class BrislingTest : public ::testing::Test {
protected:
    BrislingTest() : dir(true) {}

    void SetUp() override {
        SetEdition(Edition::Brisling);
        g_FirstScanDone = 0;
        g_hDevWr = hid::kInvalidHandle;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        host = CHeadlessHost::Install(true);
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        hotkeys = std::make_shared<win::HeadlessHotkeys>();
        win::SetHotkeyService(hotkeys);
        synthetic = std::make_shared<win::RecordingSyntheticInput>();
        win::SetSyntheticInputService(synthetic);
        rawMouse = std::make_shared<win::HeadlessRawMouse>();
        win::SetRawMouseService(rawMouse);
    }

    void TearDown() override {
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        // The main window's end asked the loop to stop: take that request,
        // so that the next test's loop runs.
        MSG msg;
        while (win::PeekMessage(msg)) {
        }
        SetUIHost(nullptr);
        win::SetHotkeyService(nullptr);
        win::SetSyntheticInputService(nullptr);
        win::SetRawMouseService(nullptr);
        g_hDevWr = hid::kInvalidHandle;
        g_FirstScanDone = 0;
        // The language the main window loaded is the process's: the next
        // test starts without one.
        CurrentLanguage() = LanguageTexts{};
    }

    // Adds demo devices to the sim bus (plugged or not).
    std::vector<hid::sim::DeviceId> AddDevices(std::initializer_list<Demo> devices, bool plugged = true) {
        std::vector<hid::sim::DeviceId> ids;
        for (Demo d : devices)
            ids.push_back(sim->AddDevice(DemoSpec(d), plugged));
        return ids;
    }

    void SetOption(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        ASSERT_TRUE(win::WritePrivateProfileString(section, key, value, kSetIni));
    }
    std::wstring Option(const wchar_t* section, const wchar_t* key) {
        return win::GetPrivateProfileString(section, key, L"", kSetIni);
    }

    // Creates the main window as the program does and runs its start-up.
    CK317MainWnd* Start(const std::wstring& commandLine = L"") {
        pages = std::make_shared<PageCalls>();
        return Create(new CK317MainWnd(std::make_unique<RecordingMousePage>(pages)), commandLine);
    }
    // The same with the program's own mouse and macro pages.
    CK317MainWnd* StartWithProgramPages() {
        return Create(new CK317MainWnd(MakeMousePage(), std::make_unique<MacroPage>()), L"");
    }
    CK317MainWnd* Create(CK317MainWnd* w, const std::wstring& commandLine) {
        w->SetCommandLine(CDuiString(commandLine));
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return nullptr;
        host->RunUntilIdle();
        return w;
    }

    // Runs the UI thread until pred holds (events of the device threads
    // arrive as messages) or a generous limit passes.
    bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            host->RunUntilIdle();
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }

    static CControlUI* Find(CK317MainWnd* w, const wchar_t* name) { return w->PM().FindControl(name); }

    // Clicks the middle of a named control.
    bool Click(CK317MainWnd* w, const wchar_t* name) {
        w->PM().UpdateLayout();
        CControlUI* c = Find(w, name);
        if (!c)
            return false;
        const RECT rc = c->GetPos();
        host->Click(w->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        return true;
    }

    // The device-bar rows: button names per row.
    static std::vector<std::vector<std::wstring>> BarRows(CK317MainWnd* w) {
        std::vector<std::vector<std::wstring>> rows;
        auto* bar = static_cast<CContainerUI*>(Find(w, L"layout_device"));
        for (int r = 0; bar && r < bar->GetCount(); ++r) {
            auto* row = static_cast<CContainerUI*>(bar->GetItemAt(r));
            rows.emplace_back();
            for (int i = 0; i < row->GetCount(); ++i)
                rows.back().push_back(row->GetItemAt(i)->GetName().str());
        }
        return rows;
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    std::shared_ptr<CHeadlessHost> host;
    std::shared_ptr<win::HeadlessHotkeys> hotkeys;
    std::shared_ptr<win::RecordingSyntheticInput> synthetic;
    std::shared_ptr<win::HeadlessRawMouse> rawMouse;
    std::shared_ptr<PageCalls> pages;
};

} // namespace brislingtest
