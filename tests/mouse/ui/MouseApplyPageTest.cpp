// The mouse page's Apply, its "More" menu (import, export, reset) and its
// click handlers, inside Brisling's main window with the macro page, on the
// headless host and the sim demo mice: what reaches the mouse's memory and
// the files, and what the user is told when something cannot be done.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apply/ApplyWindow.h"
#include "macro/ui/MacroPage.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/ui/MousePage.h"
#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKey.h"
#include "mouse/ui/SoundWaveEngine.h"
#include "platform/win/Window.h"
#include "shell/BrislingTestSupport.h"
#include "support/EditionProfiles.h"
#include "support/MouseImageCheck.h"
#include "support/ScopedSimAudio.h"
#include "support/ScopedTempDir.h"

namespace {

using namespace brislingtest;

constexpr const wchar_t* kDemoGroup = L"5D0F2A61-7C3B-4E59-9A41-2B6C8E1F0A01";
constexpr const wchar_t* kDemoMacro = L"8E4B1C27-3A90-4F6D-B2E5-71C0D9A3F101";

std::wstring TextIn(HWND hwnd, const wchar_t* name) {
    CPaintManagerUI* pm = FindPaintManager(hwnd);
    CControlUI* c = pm ? pm->FindControl(name) : nullptr;
    return c ? c->GetText().str() : L"<missing>";
}

class MouseApplyPage : public BrislingTest {
protected:
    fs::path Config(const char* mouse) { return dir.path() / "res" / "MouseDock" / mouse / "Config"; }

    ApplyWindowRunner Runner() {
        return [this](ApplyWindowRequest request) {
            ++applies;
            if (duringApply)
                duringApply();
            watching = true;
            WatchForBoxes();
            const ApplyResult outcome = RunApplyWindow(std::move(request));
            watching = false;
            return outcome;
        };
    }
    // Brisling's main window with the mouse page as the program builds it
    // (its applies run the real progress window) and the macro page.
    bool StartWindow(std::unique_ptr<IMousePage> owned = nullptr) {
        if (!owned)
            owned = MakeMousePage(Runner());
        page = dynamic_cast<MouseUI*>(owned.get());
        auto* w = new CK317MainWnd(std::move(owned), std::make_unique<MacroPage>());
        if (!page || !w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return false;
        host->RunUntilIdle();
        window = w;
        return true;
    }
    bool Start(Demo mouse = kVX4, std::unique_ptr<IMousePage> owned = nullptr) {
        id = AddDevices({mouse}).front();
        return StartWindow(std::move(owned));
    }
    void Restart() {
        win::DestroyWindow(window->GetHWND());
        host->RunUntilIdle();
        window = nullptr;
        ASSERT_TRUE(StartWindow());
    }

    // While an apply runs, every message box that shows is noted and closed
    // (the error box is modal over the progress window).
    void WatchForBoxes() {
        host->QueueIdleAction([this] {
            if (!watching)
                return;
            if (HWND box = win::FindWindow(L"MsgWnd", L"msgwnd")) {
                boxes.push_back(TextIn(box, L"MessageText"));
                win::PostMessage(box, win::WM_CLOSE, 0, 0);
            }
            WatchForBoxes();
        });
    }
    // The next message box to show (a modal one) is noted and closed.
    void CloseNextBox(std::wstring& text, int tries = 200) {
        host->QueueIdleAction([this, &text, tries] {
            if (HWND box = win::FindWindow(L"MsgWnd", L"msgwnd")) {
                text = TextIn(box, L"MessageText");
                win::PostMessage(box, win::WM_CLOSE, 0, 0);
            } else if (tries > 0) {
                CloseNextBox(text, tries - 1);
            }
        });
    }
    // The text of the modeless box the page shows, which is then closed.
    std::wstring TakeNotice() {
        host->RunUntilIdle();
        HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
        if (!box)
            return L"<none>";
        std::wstring text = TextIn(box, L"MessageText");
        win::DestroyWindow(box);
        host->RunUntilIdle();
        return text;
    }

    CControlUI* Control(const std::wstring& name) { return window->PM().FindControl(name.c_str()); }
    COptionUI* Option(const std::wstring& name) {
        CControlUI* c = Control(name);
        return c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    }
    void ShowTab(int index) {
        static_cast<CTabLayoutUI*>(Control(L"tab_mouse"))->SelectItem(index);
        host->RunUntilIdle();
    }
    void ClickControl(const std::wstring& name) {
        ASSERT_TRUE(Click(window, name.c_str())) << win::WideToUtf8(name);
    }
    // A "More" menu item as the main window hands it over.
    void MenuItem(const wchar_t* item) {
        MenuCmd command{};
        std::wcsncpy(command.szName, item, std::size(command.szName) - 1);
        TNotifyUI msg;
        msg.sType = L"MyMenuClick";
        msg.wParam = reinterpret_cast<WPARAM>(&command);
        page->OnNotify(msg);
        host->RunUntilIdle();
    }
    MouseKeyRecord& Key(const wchar_t* name, int profile = -1) {
        MouseConfigData& config = page->Config();
        const int p = profile < 0 ? config.CurProfile : profile;
        return config.KeyLists[static_cast<std::size_t>(p)].at(CDuiString(name));
    }
    MouseConfigData FileSettings(const char* mouse) {
        MouseConfigData config;
        config.ReadDeviceFeature(page->DevicePath(), testsupport::CurrentProfile());
        EXPECT_TRUE(
            LoadMouseConfigFile(config, Config(mouse) / "MouseConfig.json", testsupport::CurrentProfile()));
        return config;
    }
    // The register image the page's model builds equals the mouse's memory.
    void ExpectMouseHoldsTheModel() {
        EXPECT_GT(testsupport::ExpectMouseHoldsImage(*sim.operator->(), id, page->Model()), 700);
    }
    bool SaveSent() {
        for (const auto& r : sim->SetReports(id))
            if (r.bytes.size() > 2 && r.bytes[1] == 0x18 && r.bytes[2] == 0x10)
                return true;
        return false;
    }

    MouseUI* page = nullptr;
    CK317MainWnd* window = nullptr;
    hid::sim::DeviceId id = 0;
    int applies = 0;
    bool watching = false;
    std::vector<std::wstring> boxes;
    std::function<void()> duringApply;
};

TEST_F(MouseApplyPage, EditsAppliedReachTheMouseAndTheFilesAndComeBackAfterARestart) {
    ASSERT_TRUE(Start());
    // A button through the key panel.
    ClickControl(L"btn_MouseKey_Click2");
    ClickControl(L"opt_MouseKey_Mouse");
    ClickControl(L"MouseKey_4_Back");
    ASSERT_EQ(Key(L"btn_MouseKey_Click2").Code, 4);
    // A macro of the macro page bound to another button.
    MouseKeyRecord& bound = Key(L"btn_MouseKey_Click3");
    bound.Code = 50;
    bound.GrpGuid = kDemoGroup;
    bound.MacGuid = kDemoMacro;
    // The current DPI level and a level switched off.
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI2");
    const int levelFour = page->Config().DpiList[3].Enable;
    ClickControl(L"chk_MouseAdv_PDIEn3");
    ASSERT_EQ(page->Config().CurSelDpi, 2);
    ASSERT_EQ(page->Config().DpiList[3].Enable, levelFour ? 0 : 1);
    // The lighting effect.
    ShowTab(2);
    static_cast<CListUI*>(Control(L"btn_MouseLed_LedMode"))->SelectItem(2, false, true);
    host->RunUntilIdle();
    ASSERT_EQ(page->Config().CurSelMode, 2);

    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(page->IsBusy());
    EXPECT_TRUE(SaveSent());
    ExpectMouseHoldsTheModel();

    // The files hold what was applied.
    const MouseConfigData saved = FileSettings("DemoMouseV4");
    const MouseKeyList& keys = saved.KeyLists[static_cast<std::size_t>(saved.CurProfile)];
    EXPECT_EQ(keys.at(CDuiString(L"btn_MouseKey_Click2")).Code, 4);
    EXPECT_EQ(keys.at(CDuiString(L"btn_MouseKey_Click3")).Code, 50);
    EXPECT_EQ(keys.at(CDuiString(L"btn_MouseKey_Click3")).MacGuid, CDuiString(kDemoMacro));
    EXPECT_EQ(saved.CurSelDpi, 2);
    EXPECT_EQ(saved.DpiList[3].Enable, levelFour ? 0 : 1);
    EXPECT_EQ(saved.CurSelMode, 2);
    // The macro store file carries the binding of the demo macro (written
    // on the writer's thread).
    ASSERT_TRUE(MacroStore::FlushMacroConfig());
    const std::string macros =
        testsupport::ScopedTempDir::Read(dir.path() / "res" / "MacroDock" / "MacroData" / "macroConfig.json");
    EXPECT_NE(macros.find("MouseProfile"), std::string::npos);

    // A new start shows the edits.
    Restart();
    EXPECT_EQ(Key(L"btn_MouseKey_Click2").Code, 4);
    EXPECT_EQ(page->Config().CurSelDpi, 2);
    EXPECT_EQ(page->Config().CurSelMode, 2);
    EXPECT_EQ(Control(L"btn_MouseKey_Click3")->GetText().str().substr(0, 2), L"M:");
    EXPECT_TRUE(Option(L"chk_MouseAdv_SelDPI2")->IsSelected());
    EXPECT_EQ(Option(L"chk_MouseAdv_PDIEn3")->IsSelected(), levelFour == 0);
}

// The removal reaches the main window from the hot-plug side at a time of its
// own (before, during or after the apply's error box): whenever it comes, the
// apply's box is the only one while the apply runs and the "no device" box
// follows once it has ended.
TEST_F(MouseApplyPage, AnUnplugDuringTheApplyShowsTheErrorAndSendsNoSave) {
    ASSERT_TRUE(Start());
    sim->UnplugAtReport(id, 40);
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Zel VX4 refused the settings or was disconnected while they "
                                               L"were written. Nothing was saved on it; your changes stay on "
                                               L"the page."});
    EXPECT_FALSE(SaveSent());
    EXPECT_FALSE(page->IsBusy());
    EXPECT_FALSE(page->IsApplying());

    ASSERT_TRUE(PumpUntil([] { return win::FindWindow(L"MsgWnd", L"msgwnd") != nullptr; }, 60s));
    EXPECT_EQ(TakeNotice(), L"No device of the line is connected. Connect one to go on.");
}

TEST_F(MouseApplyPage, ABusyPageSavesButAppliesNothingAndSaysSo) {
    ASSERT_TRUE(Start());
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI3");
    page->SetBusy(true);
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(sim->SetReports(id).empty());
    EXPECT_EQ(TakeNotice(),
              L"The settings are still being written to the device. Try again when it has finished.");
    EXPECT_EQ(FileSettings("DemoMouseV4").CurSelDpi, 3);
}

// The settings file is marked while it holds settings the mouse may not:
// saved edits not applied, an Apply that did not end well. The hint beside
// Apply shows exactly then, also after a new start.
TEST_F(MouseApplyPage, TheUnappliedHintShowsWhileTheFileHoldsWhatTheMouseMayNot) {
    ApplyResult outcome = ApplyResult::DeviceRefused;
    ASSERT_TRUE(Start(kVX4, MakeMousePage([&](ApplyWindowRequest) {
                          ++applies;
                          return outcome;
                      })));
    const fs::path mark = Config("DemoMouseV4") / "MouseConfig.unapplied";
    const auto hintShown = [&] { return Control(L"label_Mouse_Unapplied")->IsVisible(); };
    ASSERT_TRUE(Control(L"label_Mouse_Unapplied"));
    EXPECT_FALSE(hintShown());

    // Saved without an edit (the macro tab): nothing the mouse lacks.
    page->SaveMouseSettings();
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_FALSE(hintShown());

    // Saved with an edit: marked before the file takes it.
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI3");
    page->SaveMouseSettings();
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(FileSettings("DemoMouseV4").CurSelDpi, 3);

    // Refused: the mark stays, and a new start shows the hint.
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_TRUE(hintShown());
    Restart();
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(page->Config().CurSelDpi, 3);
}

// A program that ends during the write leaves the mark even when the
// settings were the file's already: the mouse may hold part of them. The
// write done, the mark goes.
TEST_F(MouseApplyPage, TheFileIsMarkedWhileTheApplyWrites) {
    bool markedDuring = false;
    ASSERT_TRUE(Start(kVX4, MakeMousePage([&](ApplyWindowRequest request) {
                          markedDuring = fs::exists(Config("DemoMouseV4") / "MouseConfig.unapplied");
                          return RunApplyWindow(std::move(request));
                      })));
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_TRUE(markedDuring);
    EXPECT_FALSE(fs::exists(Config("DemoMouseV4") / "MouseConfig.unapplied"));
    EXPECT_TRUE(SaveSent());
}

// Edits not saved stay with their mouse while another mouse is shown, and
// come back with it; nothing is saved or written on the way.
TEST_F(MouseApplyPage, EditsNotAppliedComeBackWithTheirMouse) {
    const auto ids = AddDevices({kVX4, kVX0});
    id = ids.front();
    ASSERT_TRUE(StartWindow());
    const auto tileOf = [&](const wchar_t* folder) {
        const auto& entries = window->Devices().m_QorDeive;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].DevFolder == folder && entries[i].Exist == 1)
                return CDuiString(L"btn_display" + std::to_wstring(i));
        return CDuiString();
    };
    const CDuiString vx4 = tileOf(L"DemoMouseV4");
    const CDuiString vx0 = tileOf(L"DemoMouseV0");
    ASSERT_FALSE(vx4.IsEmpty());
    ASSERT_FALSE(vx0.IsEmpty());
    window->SelectDevice(vx4);
    host->RunUntilIdle();
    const std::string fileBefore =
        testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json");
    const std::size_t reportsBefore = sim->SetReports(ids[0]).size();
    ShowTab(1);
    const int shipped = page->Config().CurSelDpi;
    const int edited = shipped == 3 ? 2 : 3;
    ClickControl(L"chk_MouseAdv_SelDPI" + std::to_wstring(edited));
    ASSERT_EQ(page->Config().CurSelDpi, edited);

    window->SelectDevice(vx0);
    host->RunUntilIdle();
    ASSERT_EQ(win::WideToUtf8(page->DevicePath().str()), (dir.path() / "res/MouseDock/DemoMouseV0").string());
    window->SelectDevice(vx4);
    host->RunUntilIdle();
    EXPECT_EQ(page->Config().CurSelDpi, edited);
    EXPECT_TRUE(Option(L"chk_MouseAdv_SelDPI" + std::to_wstring(edited))->IsSelected());
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"), fileBefore);
    EXPECT_EQ(sim->SetReports(ids[0]).size(), reportsBefore);
    EXPECT_FALSE(Control(L"label_Mouse_Unapplied")->IsVisible());

    // Apply saves them in that mouse's file.
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(FileSettings("DemoMouseV4").CurSelDpi, edited);
}

TEST_F(MouseApplyPage, ImportOfAnotherMousesFileChangesNothingAndSaysWhy) {
    ASSERT_TRUE(Start());
    const fs::path exported = dir.path() / "vx4.Mouse.Config";
    host->QueueFileDialogAnswer(win::Utf8ToWide(exported.string()));
    MenuItem(L"Export");
    nlohmann::json file = nlohmann::json::parse(testsupport::ScopedTempDir::Read(exported));
    file["MouseName"] = nlohmann::json::array({'O', 't', 'h', 'e', 'r'});
    std::ofstream(exported, std::ios::trunc) << file.dump();
    const std::string before = testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json");

    host->QueueFileDialogAnswer(win::Utf8ToWide(exported.string()));
    MenuItem(L"Import");
    EXPECT_EQ(TakeNotice(), L"The file holds the settings of another device; nothing was changed.");
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"), before);
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(sim->SetReports(id).empty());
}

TEST_F(MouseApplyPage, ExportThenImportIsARoundTripAndApplies) {
    ASSERT_TRUE(Start());
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI1");
    page->SaveMouseSettings();
    const fs::path exported = dir.path() / "mine";
    host->QueueFileDialogAnswer(win::Utf8ToWide(exported.string()));
    MenuItem(L"Export");
    const fs::path written = dir.path() / "mine.Mouse.Config";
    ASSERT_TRUE(fs::exists(written));

    // The settings change and are saved; the import brings the exported ones back.
    ClickControl(L"chk_MouseAdv_SelDPI3");
    page->SaveMouseSettings();
    ASSERT_EQ(FileSettings("DemoMouseV4").CurSelDpi, 3);
    host->QueueFileDialogAnswer(win::Utf8ToWide(written.string()));
    MenuItem(L"Import");
    EXPECT_EQ(FileSettings("DemoMouseV4").CurSelDpi, 1);
    EXPECT_EQ(page->Config().CurSelDpi, 1);
    EXPECT_TRUE(Option(L"chk_MouseAdv_SelDPI1")->IsSelected());
    EXPECT_EQ(applies, 1);
    ExpectMouseHoldsTheModel();
}

TEST_F(MouseApplyPage, AnImportedFilesSoundSettingsReachThePage) {
    ASSERT_TRUE(Start());
    const fs::path exported = dir.path() / "sound.Mouse.Config";
    host->QueueFileDialogAnswer(win::Utf8ToWide(exported.string()));
    MenuItem(L"Export");
    ASSERT_TRUE(fs::exists(exported));
    nlohmann::json file = nlohmann::json::parse(testsupport::ScopedTempDir::Read(exported));
    file["mouseconfig"]["mouseled"]["soundwave"] = {
        {"curTabType", false}, {"curStartFlag", false}, {"curSoundMode", 4}};
    std::ofstream(exported, std::ios::trunc) << file.dump();
    ASSERT_NE(page->Config().CurSoundMode, 4);

    host->QueueFileDialogAnswer(win::Utf8ToWide(exported.string()));
    MenuItem(L"Import");
    EXPECT_EQ(page->Config().CurSoundMode, 4);
    nlohmann::json saved =
        nlohmann::json::parse(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"));
    ASSERT_TRUE(saved["mouseconfig"]["mouseled"].contains("soundwave"));
    EXPECT_EQ(saved["mouseconfig"]["mouseled"]["soundwave"]["curSoundMode"], 4);
}

TEST_F(MouseApplyPage, ResetWithoutASelectedKeyWritesTheFactorySettings) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(Control(L"ver_mousekeysel")->IsVisible()); // no key chosen for editing
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI3");
    page->SaveMouseSettings();

    MenuItem(L"Reset");
    const std::string factory =
        testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "ResetMouseConfig.json");
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"), factory);
    MouseConfigData expected;
    expected.ReadDeviceFeature(page->DevicePath(), testsupport::CurrentProfile());
    ASSERT_TRUE(LoadMouseConfigFile(expected, Config("DemoMouseV4") / "ResetMouseConfig.json",
                                    testsupport::CurrentProfile()));
    EXPECT_EQ(page->Config().CurSelDpi, expected.CurSelDpi);
    EXPECT_TRUE(Option(L"chk_MouseAdv_SelDPI" + std::to_wstring(expected.CurSelDpi))->IsSelected());
    EXPECT_EQ(applies, 1);
    ExpectMouseHoldsTheModel();
}

TEST_F(MouseApplyPage, ResetKeepsTheSelectedKeyAndAFailedCopyChangesNothing) {
    ASSERT_TRUE(Start());
    ClickControl(L"btn_MouseKey_Click1");
    MenuItem(L"Reset");
    EXPECT_EQ(applies, 1);
    ASSERT_NE(page->SelectedKeyButton(), nullptr);
    EXPECT_EQ(page->SelectedKeyIndex(), 1);
    EXPECT_TRUE(Option(L"btn_MouseKey_Click1")->IsSelected());
    EXPECT_TRUE(Control(L"ver_mousekeysel")->IsVisible());

    // Without the factory file nothing is reloaded or written, and the user is told.
    fs::remove(Config("DemoMouseV4") / "ResetMouseConfig.json");
    ShowTab(1);
    ClickControl(L"chk_MouseAdv_SelDPI3");
    const std::string before = testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json");
    const std::size_t reports = sim->SetReports(id).size();
    MenuItem(L"Reset");
    EXPECT_EQ(TakeNotice(), L"The factory settings could not be restored; nothing was changed.");
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(sim->SetReports(id).size(), reports);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"), before);
    EXPECT_EQ(page->Config().CurSelDpi, 3);
}

TEST_F(MouseApplyPage, AGunKeyPageWritesTheGunPresetsAndLeavesTheKeyCombinations) {
    // The mouse's key panel offers gun macros in place of key combinations.
    const fs::path layout =
        dir.path() / "res" / "MouseDock" / "DemoMouseV4" / "Position" / "MouseKeySel.json";
    std::string text = testsupport::ScopedTempDir::Read(layout);
    const std::string from = "opt_MouseKey_Keyboard";
    text.replace(text.find(from), from.size(), "opt_MouseKey_Gun");
    std::ofstream(layout, std::ios::trunc) << text;
    const fs::path guns = dir.path() / "res" / "MouseDock" / "PUBG.json";
    const fs::path combos = Config("DemoMouseV4") / "ComboMac.json";
    fs::remove(guns);
    const std::string combosBefore = testsupport::ScopedTempDir::Read(combos);

    ASSERT_TRUE(Start());
    EXPECT_NE(Control(L"opt_MouseKey_Gun"), nullptr);
    EXPECT_EQ(Control(L"opt_MouseKey_Keyboard"), nullptr);
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_TRUE(fs::exists(guns));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(combos), combosBefore);
}

TEST_F(MouseApplyPage, AFailedPresetWriteIsReportedAndTheApplyStillRuns) {
    const fs::path layout =
        dir.path() / "res" / "MouseDock" / "DemoMouseV4" / "Position" / "MouseKeySel.json";
    std::string text = testsupport::ScopedTempDir::Read(layout);
    const std::string from = "opt_MouseKey_Keyboard";
    text.replace(text.find(from), from.size(), "opt_MouseKey_Gun");
    std::ofstream(layout, std::ios::trunc) << text;
    // The gun presets cannot be written: a folder stands in the file's place.
    const fs::path guns = dir.path() / "res" / "MouseDock" / "PUBG.json";
    fs::remove(guns);
    fs::create_directory(guns);

    ASSERT_TRUE(Start());
    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"The settings could not be saved."});
    EXPECT_TRUE(SaveSent());
}

TEST_F(MouseApplyPage, TheSoundLightingStopsForTheApplyAndFollowsTheAudioAgainAfterIt) {
    testsupport::ScopedSimAudio audio;
    auto owned = std::make_unique<MouseUI>();
    auto engine = std::make_unique<SoundWaveEngine>();
    SoundWaveEngine* wave = engine.get();
    owned->SetSoundEngine(std::move(engine));
    owned->SetKeyPanel(std::make_unique<PopMouseKey>());
    owned->SetApplyWindow(Runner());
    ASSERT_TRUE(Start(kVX4, std::move(owned)));
    page->Config().CurStartFlag = true;
    page->StartSoundWave();
    ASSERT_TRUE(wave->Wave().IsStarted());
    bool runningDuringApply = true;
    duringApply = [&] { runningDuringApply = wave->Wave().IsStarted(); };

    ClickControl(L"btn_Mouse_Apply");
    EXPECT_EQ(applies, 1);
    EXPECT_FALSE(runningDuringApply);
    EXPECT_TRUE(wave->Wave().IsStarted());
    EXPECT_TRUE(SaveSent());
    wave->Stop();
}

TEST_F(MouseApplyPage, MenuItemsOtherThanTheThreeDoNothing) {
    ASSERT_TRUE(Start());
    const std::string before = testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json");
    MenuItem(L"Rename");
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(win::FindWindow(L"MsgWnd", L"msgwnd"), nullptr);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Config("DemoMouseV4") / "MouseConfig.json"), before);
}

TEST_F(MouseApplyPage, TheMoreButtonOpensTheMenuOnceAtATime) {
    ASSERT_TRUE(Start());
    ClickControl(L"btn_Mouse_More");
    const HWND first = win::FindWindow(L"MenuWnd", nullptr);
    ASSERT_NE(first, nullptr);
    // A second click closes the first menu and opens a new one.
    ClickControl(L"btn_Mouse_More");
    host->RunUntilIdle();
    EXPECT_FALSE(win::IsWindow(first));
    const HWND second = win::FindWindow(L"MenuWnd", nullptr);
    ASSERT_NE(second, nullptr);
    CPaintManagerUI* menu = FindPaintManager(second);
    ASSERT_NE(menu, nullptr);
    for (const wchar_t* item : {L"Import", L"Export", L"Reset"})
        EXPECT_NE(menu->FindControl(item), nullptr) << win::WideToUtf8(item);
    // The button sits on the page's bottom row: the menu opens above it,
    // inside the main window, its bottom at the button's top.
    RECT placed{}, main{}, button = Control(L"btn_Mouse_More")->GetPos();
    ASSERT_TRUE(win::GetWindowRect(second, &placed));
    ASSERT_TRUE(win::GetWindowRect(window->GetHWND(), &main));
    win::POINT top{button.left, button.top};
    win::ClientToScreen(window->GetHWND(), &top);
    EXPECT_GT(placed.bottom - placed.top, 60);
    EXPECT_GE(placed.top, main.top);
    EXPECT_LE(placed.bottom, main.bottom);
    EXPECT_EQ(placed.bottom, top.y);
    EXPECT_EQ(placed.left, top.x);
    win::DestroyWindow(second);
    host->RunUntilIdle();
}

// The lighting preview on both pages' mouse pictures: the current mode's
// picture from led.json while the background light is off, the lit mouse
// while it is on.
TEST_F(MouseApplyPage, TheLightingPreviewShowsTheModeUnlessTheBackgroundLightIsOn) {
    ASSERT_TRUE(Start());
    const auto previews = [&] {
        return std::make_pair(Control(L"gif_key2")->GetBkImage().str(),
                              Control(L"gif_light2")->GetBkImage().str());
    };
    const auto picture = [&](const std::wstring& file) {
        return std::make_pair(page->DevicePath().str() + L"/mouseled/" + file,
                              page->DevicePath().str() + L"/mouseled/" + file);
    };
    const int start = page->Config().CurSelMode;
    ASSERT_TRUE(page->LedModes().count(start));
    EXPECT_EQ(previews(), picture(page->LedModes().at(start).LedGif.str()));

    ShowTab(2);
    auto* modes = static_cast<CListUI*>(Control(L"btn_MouseLed_LedMode")->GetInterface(L"List"));
    ASSERT_TRUE(modes);
    const int mode = start == 4 ? 2 : 4;
    modes->SelectItem(mode, false, true);
    host->RunUntilIdle();
    ASSERT_EQ(page->Config().CurSelMode, mode);
    EXPECT_EQ(previews(), picture(page->LedModes().at(mode).LedGif.str()));

    ClickControl(L"check_mouseBk"); // on
    EXPECT_EQ(previews(), picture(L"LED_LightOn.png"));
    ClickControl(L"check_mouseBk"); // off again
    EXPECT_EQ(previews(), picture(page->LedModes().at(mode).LedGif.str()));
}

// ---- single clicks ----

TEST_F(MouseApplyPage, TheLastLightingColourStaysOnAndOthersSwitchTheirButton) {
    ASSERT_TRUE(Start());
    ShowTab(2);
    std::vector<MouseLedColour>& slots = page->Config().ColList;
    for (int i = 0; i < kMouseLedColours; ++i) {
        slots[static_cast<std::size_t>(i)].Enable = i < 2 ? 1 : 0;
        Option(L"chk_MouseLed_ColEn" + std::to_wstring(i))->Selected(i < 2, false);
    }
    struct Case {
        const wchar_t* box;
        int slot;
        bool enabledAfter;
    };
    // One of two goes off and disables its colour button; the last one stays on.
    for (const Case& c : {Case{L"chk_MouseLed_ColEn1", 1, false}, Case{L"chk_MouseLed_ColEn0", 0, true}}) {
        SCOPED_TRACE(win::WideToUtf8(c.box));
        page->OnMousePageClick(Control(c.box));
        Option(c.box)->Selected(!Option(c.box)->IsSelected(), false); // the box's own toggle
        EXPECT_EQ(slots[static_cast<std::size_t>(c.slot)].Enable, c.enabledAfter ? 1 : 0);
        EXPECT_EQ(Option(c.box)->IsSelected(), c.enabledAfter);
        if (!c.enabledAfter) {
            EXPECT_FALSE(Control(L"btn_MouseLed_ColVal" + std::to_wstring(c.slot))->IsEnabled());
        }
    }
}

TEST_F(MouseApplyPage, TheBackgroundLightSwitchNeedsItsLabel) {
    ASSERT_TRUE(Start());
    ShowTab(2);
    const std::wstring before = BrislingTest::Option(L"Set", L"isCheckMouseBk");
    CControlUI* label = Control(L"label_mouseBk");
    label->SetName(L"label_elsewhere");
    page->OnMousePageClick(Control(L"check_mouseBk"));
    EXPECT_EQ(BrislingTest::Option(L"Set", L"isCheckMouseBk"), before);
    label->SetName(L"label_mouseBk");

    const bool on = Option(L"check_mouseBk")->IsSelected();
    ClickControl(L"check_mouseBk");
    EXPECT_EQ(BrislingTest::Option(L"Set", L"isCheckMouseBk"), on ? L"0" : L"1");
    EXPECT_EQ(Control(L"label_mouseBk")->GetText().str(),
              on ? L"Background light off" : L"Background light on");
}

TEST_F(MouseApplyPage, TheSoundButtonWithoutAnAudioOutputKeepsTheLightingAndSaysWhy) {
    testsupport::ScopedSimAudio audio;
    audio->SetServerRunning(false);
    auto owned = std::make_unique<MouseUI>();
    owned->SetSoundEngine(std::make_unique<SoundWaveEngine>());
    owned->SetApplyWindow(Runner());
    ASSERT_TRUE(Start(kVX4, std::move(owned)));
    ShowTab(2);
    auto* tab = static_cast<CTabLayoutUI*>(Control(L"tab_light"));
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetCurSel(), 0);
    std::wstring said;
    CloseNextBox(said);
    ClickControl(L"SoundOpt");
    EXPECT_EQ(said, L"Sound-reactive lighting needs an audio output.");
    EXPECT_FALSE(Option(L"SoundOpt")->IsSelected());
    // The list of effects opened before is closed before the box shows.
    ClickControl(L"btn_MouseLed_LedModeBut");
    ASSERT_TRUE(Control(L"btn_MouseLed_LedMode")->IsVisible());
    std::optional<bool> listWithTheBox;
    std::function<void(int)> watch = [&](int tries) {
        host->QueueIdleAction([&, tries] {
            if (win::FindWindow(L"MsgWnd", L"msgwnd"))
                listWithTheBox = Control(L"btn_MouseLed_LedMode")->IsVisible();
            else if (tries > 0)
                watch(tries - 1);
        });
    };
    watch(200);
    CloseNextBox(said);
    TNotifyUI click;
    click.sType = L"click";
    click.pSender = Control(L"SoundOpt");
    page->OnNotify(click);
    EXPECT_EQ(listWithTheBox, std::optional<bool>(false));
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_FALSE(page->Config().CurTabType);
}

// The texts the page copies from the language onto its controls (the
// effect button, the background-light label, the sound switch's tooltip)
// follow a switch of the running program's language.
TEST_F(MouseApplyPage, CopiedTextsFollowALanguageSwitch) {
    SetOption(L"Set", L"Language", L"1");
    ASSERT_TRUE(Start());
    ShowTab(2);
    const int mode = page->Config().CurSelMode;
    const std::wstring modeKey = L"led_mode" + std::to_wstring(mode);
    EXPECT_EQ(Control(L"btn_MouseLed_LedModeBut")->GetText(), LanguageText(L"MouseUI", modeKey));
    EXPECT_EQ(Control(L"label_mouseBk")->GetText(), LanguageText(L"Mouse", L"mouseBk_text"));
    EXPECT_EQ(Control(L"SoundOpt")->GetToolTip(), LanguageText(L"Mouse", L"sound_mode"));
    const CDuiString englishEffect = Control(L"btn_MouseLed_LedModeBut")->GetText();

    win::SendMessage(window->GetHWND(), brisling::WM_CHANGE_LANGUAGE, reinterpret_cast<WPARAM>(L"lan_cn"), 0);
    host->RunUntilIdle();
    ASSERT_NE(LanguageText(L"MouseUI", modeKey), englishEffect);
    EXPECT_EQ(Control(L"btn_MouseLed_LedModeBut")->GetText(), LanguageText(L"MouseUI", modeKey));
    EXPECT_EQ(Control(L"label_mouseBk")->GetText(), LanguageText(L"Mouse", L"mouseBk_text"));
    EXPECT_EQ(Control(L"SoundOpt")->GetToolTip(), LanguageText(L"Mouse", L"sound_mode"));
    EXPECT_EQ(page->Config().CurSelMode, mode);
}

// The list of effects closes on a press anywhere but on itself and its
// button, and when the page is asked to close its lists (Escape, the
// macro tab).
TEST_F(MouseApplyPage, TheListOfEffectsClosesLikeADropDownList) {
    ASSERT_TRUE(Start());
    ShowTab(2);
    CControlUI* list = Control(L"btn_MouseLed_LedMode");
    ASSERT_TRUE(list);
    const auto open = [&] {
        if (!list->IsVisible())
            ClickControl(L"btn_MouseLed_LedModeBut");
        return list->IsVisible();
    };
    bool handled = false;
    ASSERT_TRUE(open());
    page->OnMainWindowMouse(win::WM_LBUTTONDOWN, list, handled);
    EXPECT_TRUE(list->IsVisible()) << "a press on the list itself";
    page->OnMainWindowMouse(win::WM_LBUTTONDOWN, Control(L"btn_MouseLed_LedModeBut"), handled);
    EXPECT_TRUE(list->IsVisible()) << "a press on its button";
    page->OnMainWindowMouse(win::WM_LBUTTONDOWN, Control(L"lab_mouse_name"), handled);
    EXPECT_FALSE(list->IsVisible()) << "a press elsewhere";
    ASSERT_TRUE(open());
    page->OnMainWindowMouse(win::WM_LBUTTONDOWN, nullptr, handled);
    EXPECT_FALSE(list->IsVisible()) << "a press on nothing";
    EXPECT_FALSE(handled);
    ASSERT_TRUE(open());
    win::PostMessage(window->GetHWND(), win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    host->RunUntilIdle();
    EXPECT_FALSE(list->IsVisible()) << "Escape";
    ASSERT_TRUE(open());
    ClickControl(L"btn_Mac");
    EXPECT_FALSE(list->IsVisible()) << "the macro tab";
}

TEST_F(MouseApplyPage, KeyNamesFollowTheLanguage) {
    SetOption(L"Set", L"Language", L"0");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control(L"btn_MouseKey_Click0")->GetText().str(), L"左键");
    page->SetLanguageTexts(LanguageTexts::Load(dir.path() / "res" / "Language" / "lan_en.ini"));
    page->OnLanguageChanged();
    EXPECT_EQ(Control(L"btn_MouseKey_Click0")->GetText().str(), L"Left");
    EXPECT_EQ(page->Config().GetKeyName(1).str(), L"Left Click");
}

} // namespace
