// The settings window, the version window and the update check over
// Brisling's and Wrenfold's main windows on the headless host; the update
// server is a local HTTP server of the test.
#include "BrislingTestSupport.h"

#include "platform/dui/host/UIHost.h"
#include "platform/win/Autostart.h"
#include "platform/win/Processes.h"
#include "shell/UpdateCheck.h"
#include "shell/VersionFiles.h"
#include "shell/WrenfoldMainWnd.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedFileSizeLimit.h"
#include "uikit/BrislingMessages.h"
#include "uikit/ControlAttributesFactory.h"
#include "uikit/LayoutAttributeClasses.h"

#include <csignal>
#include <optional>

using namespace brislingtest;
using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

namespace {

// Clicks the middle of a named control of any of our windows.
bool ClickControl(CHeadlessHost& host, HWND hwnd, const wchar_t* name) {
    // False when the window has no paint manager or the control is missing or hidden. The layout
    // is updated first so GetPos gives current coordinates, and the click lands on the rectangle's
    // centre, e.g. left 10 and right 30 give x 20.
    CPaintManagerUI* pm = FindPaintManager(hwnd);
    if (!pm)
        return false;
    pm->UpdateLayout();
    CControlUI* c = pm->FindControl(name);
    if (!c || !c->IsVisible())
        return false;
    const RECT rc = c->GetPos();
    host.Click(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return true;
}

// Null when the window has no paint manager or no control of that name.
CControlUI* ControlOf(HWND hwnd, const wchar_t* name) {
    CPaintManagerUI* pm = FindPaintManager(hwnd);
    return pm ? pm->FindControl(name) : nullptr;
}

// An updater program that leaves a mark when it runs.
fs::path MakeUpdater(const fs::path& folder, const fs::path& relative) {
    // The script writes "started" into updater-ran at the folder's root, which the tests poll for.
    // Others get read and execute but not write; AnUpdaterThatOthersMayChangeIsNotStarted adds
    // that bit itself.
    const fs::path program = folder / relative;
    fs::create_directories(program.parent_path());
    {
        std::ofstream out(program);
        out << "#!/bin/sh\necho started > \"" << (folder / "updater-ran").string() << "\"\n";
    }
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    return program;
}

} // namespace

class SettingWindowTest : public BrislingTest {
protected:
    // Steps that run inside the modal loops, one at each idle point; a step
    // that answers false is tried again at the next one (while a worker is
    // still busy). After the last step, or when a step never succeeds, the
    // window of class `closeClass` is closed.
    void QueueSteps(std::vector<std::function<bool()>> steps, const wchar_t* closeClass) {
        // The index is shared by every call of the runner, and tick holds the runner so each
        // queued idle action can call it again.
        auto index = std::make_shared<std::size_t>(0);
        auto tick = std::make_shared<std::function<void()>>();
        // All steps together get ten seconds; past that the runner records a failure and still
        // closes the window, so the modal loop cannot hold the test.
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The queued actions own the step runner; it knows itself weakly.
        std::weak_ptr<std::function<void()>> self = tick;
        *tick = [this, steps = std::move(steps), index, self, end, closeClass] {
            // A step that succeeds moves on; one that fails is retried after a 2 ms pause. The
            // runner requeues itself even after the last step, so the window is closed at the
            // following idle point.
            if (*index < steps.size()) {
                if (steps[*index]())
                    ++*index;
                else
                    std::this_thread::sleep_for(2ms);
                if (std::chrono::steady_clock::now() < end) {
                    // The queued action holds a strong reference locked from self, so the runner
                    // lives while an action is pending and never owns itself.
                    host->QueueIdleAction([next = self.lock()] { (*next)(); });
                    return;
                }
                // index names the step that never succeeded.
                ADD_FAILURE() << "step " << *index << " never succeeded";
            }
            // The window to close is found by class at that moment; WM_CLOSE is posted so the
            // modal loop ends on its own.
            if (HWND h = win::FindWindow(closeClass, nullptr))
                win::PostMessage(h, win::WM_CLOSE, 0, 0);
        };
        // The first action holds the runner strongly until it runs.
        host->QueueIdleAction([tick] { (*tick)(); });
    }

    // A step: once the program's message box shows a notice, keeps its
    // text in `told` and closes the box with its button.
    std::function<bool()> AnswerBox() {
        // A box already answered (same HWND) is ignored, so one notice is never counted twice; its
        // text goes to told, and the step succeeds only if the confirm button could be clicked.
        return [this] {
            const HWND box = win::FindWindow(L"MsgWnd", nullptr);
            if (!box || box == answered)
                return false;
            answered = box;
            told.push_back(ControlOf(box, L"MessageText")->GetText().str());
            return ClickControl(*host, box, L"confirm_btn");
        };
    }
    std::vector<std::wstring> told; // the notices, in order
    // The last box answered; tests that expect a fresh box reset it.
    HWND answered = nullptr;

    // The settings window found by its class "setting"; null when it is not open.
    static HWND SettingWnd() { return win::FindWindow(L"setting", nullptr); }
    bool ClickSetting(const wchar_t* name) { return ClickControl(*host, SettingWnd(), name); }
    // False when the control is missing as well as when it is not selected.
    static bool Selected(const wchar_t* name) {
        auto* option = static_cast<COptionUI*>(ControlOf(SettingWnd(), name));
        return option && option->IsSelected();
    }
};

// Click on btn_set opens the settings window modally and returns only after the queued steps close
// it, so every check inside the steps runs while it is open. Each case checks the stored value
// before, the shade tranWnd while open, the value written by the click, and that shade and window
// are gone after.
TEST_F(SettingWindowTest, EachOptionWritesItsSetKeyAtOnce) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    struct Case {
        const wchar_t* tab; // null: the first tab
        const wchar_t* option;
        const wchar_t* key;
        std::wstring before, after;
    } cases[] = {
        {nullptr, L"opt_dpipopck", L"DpiPopEn", L"1", L"0"},
        {nullptr, L"opt_play", L"PlayEn", L"0", L"1"},
        {L"opt_more", L"opt_lightmode", L"OverallLightControlEn", L"0", L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.option));
        EXPECT_EQ(Option(L"Set", c.key), c.before);
        bool shaded = false;
        std::wstring written;
        // A null tab means the option is on the first tab and needs no tab click.
        QueueSteps({[&] {
                        shaded = Find(w, L"tranWnd")->IsVisible();
                        return !c.tab || ClickSetting(c.tab);
                    },
                    [&] { return ClickSetting(c.option); },
                    [&] {
                        written = Option(L"Set", c.key); // while the window is still open
                        return true;
                    }},
                   L"setting");
        ASSERT_TRUE(Click(w, L"btn_set"));
        EXPECT_TRUE(shaded);
        EXPECT_EQ(written, c.after);
        EXPECT_FALSE(Find(w, L"tranWnd")->IsVisible());
        EXPECT_EQ(SettingWnd(), nullptr);
    }
    // The window shows the stored state when it opens again.
    bool dpi = true, play = false;
    // A second opening reads the options back: DpiPopEn was switched off and PlayEn on, so the
    // first must show unselected and the second selected.
    QueueSteps({[&] {
                   dpi = Selected(L"opt_dpipopck");
                   play = Selected(L"opt_play");
                   return true;
               }},
               L"setting");
    Click(w, L"btn_set");
    EXPECT_FALSE(dpi);
    EXPECT_TRUE(play);
}

// Another program's autostart entry is written first and must come through untouched. The steps
// look, turn start-with-desktop on, look, turn hide on, look, turn start off, look: four snapshots
// of the entry's command, both Set.ini keys and the hide option.
TEST_F(SettingWindowTest, StartWithTheDesktopWritesOurEntryAndTurningItOffClearsHidden) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    const std::string foreign = "[Desktop Entry]\nExec=/usr/bin/other\n";
    const fs::path other = dir.Write("config/autostart/Other.desktop", foreign);
    // The entry's command is the program path in quotes, followed by " -silent" once hide is on.
    const std::wstring quoted = L"\"" + win::CurrentProgramPath().wstring() + L"\"";
    struct Seen {
        std::wstring exec, open, hide;
        bool hideEnabled = false, hideSelected = false;
    };
    std::vector<Seen> seen;
    const auto look = [&] {
        auto* hide = ControlOf(SettingWnd(), L"opt_automaticallyHide");
        seen.push_back({win::AutostartCommand(L"Brisling"), Option(L"Set", L"AutomaticallyOpenEn"),
                        Option(L"Set", L"AutomaticallyHideEn"), hide->IsEnabled(),
                        Selected(L"opt_automaticallyHide")});
        return true;
    };
    QueueSteps({look, [&] { return ClickSetting(L"opt_automaticallyOpen"); }, look,
                [&] { return ClickSetting(L"opt_automaticallyHide"); }, look,
                [&] { return ClickSetting(L"opt_automaticallyOpen"); }, look},
               L"setting");
    ASSERT_TRUE(Click(w, L"btn_set"));
    // Hide is disabled and unselected while start is off, and turning start off both removes
    // Brisling.desktop and resets AutomaticallyHideEn to 0.
    ASSERT_EQ(seen.size(), 4u);
    const Seen expected[] = {
        {L"", L"0", L"0", false, false},
        {quoted, L"1", L"0", true, false},
        {quoted + L" -silent", L"1", L"1", true, true},
        {L"", L"0", L"0", false, false}, // off removes the entry and clears hidden
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].exec, expected[i].exec);
        EXPECT_EQ(seen[i].open, expected[i].open);
        EXPECT_EQ(seen[i].hide, expected[i].hide);
        EXPECT_EQ(seen[i].hideEnabled, expected[i].hideEnabled);
        EXPECT_EQ(seen[i].hideSelected, expected[i].hideSelected);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "config/autostart/Brisling.desktop"));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(other), foreign);
}

// A change that cannot be kept (the autostart entry or Set.ini cannot be
// written) is not shown as made: once the click is over the option shows
// what is stored, a box says why, and Set.ini and the autostart entry are
// as they were.
TEST_F(SettingWindowTest, AChangeThatCannotBeKeptIsUndoneOnScreenAndTheBoxSaysWhy) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    // Set.ini outgrows any autostart entry: a limit between the two lets the
    // entry be written and Set.ini not.
    SetOption(L"Set", L"Padding", std::wstring(2000, L'x'));
    // The padding makes Set.ini over 2000 bytes, so the 1024-byte limit still lets the small entry
    // be written while Set.ini fails; the 16-byte limit stops both.
    const fs::path setIni = dir.path() / "res/Set.ini";
    const fs::path entry = dir.path() / "config/autostart/Brisling.desktop";
    struct Case {
        const char* what;
        const wchar_t* option;
        rlim_t fileSizeLimit; // 0: none
        bool autostartFolderIsAFile;
        const wchar_t* told; // [OthersUI] key of the box's text
        bool selected;       // the option afterwards, as stored
    };
    // The two plain options on a full disk and a Set.ini that fills after the entry give
    // settings_not_saved; start-with-desktop on a full disk or with a file in place of its folder
    // gives settings_autostart_not_written. In every case the option ends as stored.
    const Case cases[] = {
        {"a full disk", L"opt_dpipopck", 16, false, L"settings_not_saved", true},
        {"a full disk", L"opt_play", 16, false, L"settings_not_saved", false},
        {"a full disk", L"opt_automaticallyOpen", 16, false, L"settings_autostart_not_written", false},
        {"the autostart folder is a file", L"opt_automaticallyOpen", 0, true,
         L"settings_autostart_not_written", false},
        {"a disk that fills up after the entry", L"opt_automaticallyOpen", 1024, false, L"settings_not_saved",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + win::WideToUtf8(c.option));
        // Each case starts with no autostart folder; where the case asks, a plain file takes the
        // folder's path so the entry cannot be created.
        fs::remove_all(dir.path() / "config/autostart");
        if (c.autostartFolderIsAFile)
            dir.Write("config/autostart", "not a folder");
        const std::string before = testsupport::ScopedTempDir::Read(setIni);
        told.clear();
        answered = nullptr;
        // The limit is applied in the first step, once the window is open, and lifted in the last
        // step and again after the click, so a step that never ran cannot leave it in place for
        // the rest of the test.
        std::optional<testsupport::ScopedFileSizeLimit> full;
        // selected starts opposite to the expected value, so a last step that never ran fails the
        // check.
        bool selected = !c.selected, hideEnabled = true;
        QueueSteps({[&] {
                        if (c.fileSizeLimit)
                            full.emplace(c.fileSizeLimit);
                        return ClickSetting(c.option);
                    },
                    AnswerBox(),
                    [&] {
                        full.reset();
                        selected = Selected(c.option);
                        hideEnabled = ControlOf(SettingWnd(), L"opt_automaticallyHide")->IsEnabled();
                        return true;
                    }},
                   L"setting");
        ASSERT_TRUE(Click(w, L"btn_set"));
        full.reset();
        EXPECT_EQ(selected, c.selected);
        // The hide option stays disabled because start-with-desktop is never on at the end of any
        // case.
        EXPECT_FALSE(hideEnabled);
        ASSERT_EQ(told.size(), 1u);
        const std::wstring pattern = LanguageText(L"OthersUI", c.told).str();
        ASSERT_NE(pattern.find(L"%s"), std::wstring::npos);
        // The notice must begin with the text before %s and be longer than the pattern: for a
        // pattern "X: %s" of 5 characters the notice needs at least 6, so the cause that replaced
        // %s has at least 3.
        const std::wstring lead = pattern.substr(0, pattern.find(L"%s"));
        EXPECT_EQ(told[0].substr(0, lead.size()), lead) << win::WideToUtf8(told[0]);
        EXPECT_GT(told[0].size(), pattern.size()) << "no cause: " << win::WideToUtf8(told[0]);
        // Set.ini is compared byte for byte with its text before the case, and the entry must be
        // absent.
        EXPECT_EQ(testsupport::ScopedTempDir::Read(setIni), before);
        EXPECT_FALSE(fs::exists(entry));
    }
    fs::remove_all(dir.path() / "config/autostart");
    // Once the disk has room again the same click is kept.
    QueueSteps({[&] { return ClickSetting(L"opt_automaticallyOpen"); }}, L"setting");
    // With the folder removed and no limit, the same click keeps both Set.ini and the entry.
    ASSERT_TRUE(Click(w, L"btn_set"));
    EXPECT_EQ(Option(L"Set", L"AutomaticallyOpenEn"), L"1");
    EXPECT_TRUE(fs::exists(entry));
}

// Item 1 of the list is lan_cn; selecting it retitles the open settings window in the new
// language, Set.ini stores 0 and the main window's index follows.
TEST_F(SettingWindowTest, ChoosingALanguageSendsItsCodeAndTheWindowFollows) {
    AddDevices({kVX4});
    SetOption(L"Set", L"Language", L"1"); // English
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    std::wstring before, after;
    QueueSteps({[&] {
                    before = ControlOf(SettingWnd(), L"lab_setting_title")->GetText().str();
                    auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
                    return combo->SelectItem(1, false, true); // lan_cn
                },
                [&] {
                    after = ControlOf(SettingWnd(), L"lab_setting_title")->GetText().str();
                    return true;
                }},
               L"setting");
    ASSERT_TRUE(Click(w, L"btn_set"));
    EXPECT_EQ(before, L"Settings");
    EXPECT_EQ(after, L"设置");
    EXPECT_EQ(Option(L"Set", L"Language"), L"0");
    EXPECT_EQ(w->GetLanguageIndex(), 0);
}

TEST_F(SettingWindowTest, TheLanguageListNamesTheLanguageShown) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    // 2 (French) and 24 are known or unused numbers without a shipped file,
    // 99 lies outside the table: the window shows English, and so does the list.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"2", L"lan_en"}, {L"0", L"lan_cn"}, {L"1", L"lan_en"}, {L"24", L"lan_en"}, {L"99", L"lan_en"}};
    // Each stored number is written before the window opens; 2, 24 and 99 show lan_en in the list,
    // 0 shows lan_cn, and opening the window never rewrites Language.
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(win::WideToUtf8(stored));
        SetOption(L"Set", L"Language", stored);
        std::wstring selected = L"<none>";
        QueueSteps({[&] {
                       auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
                       if (combo->GetCurSel() >= 0)
                           selected = combo->GetItemAt(combo->GetCurSel())->GetName().str();
                       return true;
                   }},
                   L"setting");
        ASSERT_TRUE(Click(w, L"btn_set"));
        EXPECT_EQ(selected, shown);
        // Showing the language chose none.
        EXPECT_EQ(Option(L"Set", L"Language"), stored);
    }
}

// A language that Set.ini cannot keep (a full disk) is not switched to:
// the window and the list stay in the language that the next start shows,
// and the box says so.
TEST_F(SettingWindowTest, ALanguageThatCannotBeSavedIsNotSwitchedTo) {
    AddDevices({kVX4});
    SetOption(L"Set", L"Language", L"1"); // English
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    // The 16-byte limit is applied in the first step, just before the selection, and lifted after
    // the box is answered. The title, the list and the stored 1 stay English, and the one notice
    // is settings_language_not_saved filled with the file_error_too_large text.
    std::optional<testsupport::ScopedFileSizeLimit> full;
    std::wstring title, shown;
    QueueSteps({[&] {
                    full.emplace(16);
                    auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
                    return combo->SelectItem(1, false, true); // lan_cn
                },
                AnswerBox(),
                [&] {
                    full.reset();
                    title = ControlOf(SettingWnd(), L"lab_setting_title")->GetText().str();
                    auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
                    shown =
                        combo->GetCurSel() < 0 ? L"" : combo->GetItemAt(combo->GetCurSel())->GetName().str();
                    return true;
                }},
               L"setting");
    ASSERT_TRUE(Click(w, L"btn_set"));
    full.reset();
    EXPECT_EQ(title, L"Settings");
    EXPECT_EQ(shown, L"lan_en");
    // The box names the cause in the language shown (the limit's "File too large").
    EXPECT_EQ(told, std::vector<std::wstring>{
                        FillText(LanguageText(L"OthersUI", L"settings_language_not_saved").str(),
                                 {LanguageText(L"OthersUI", L"file_error_too_large").str()})});
    // The main window keeps index 1 as well as Set.ini.
    EXPECT_EQ(Option(L"Set", L"Language"), L"1");
    EXPECT_EQ(w->GetLanguageIndex(), 1);
}

// LT1 is the fifth device and has no tile, so the grid holds the four mice in a row of three and a
// row of one. Tile 0 is clicked first so the selection starts at 0; the steps open the hardware
// tab, read the grid, then click tile 3 inside the settings window.
TEST_F(SettingWindowTest, TheDeviceGridShowsRowsOfThreeAndAChoiceSwitchesTheMainWindow) {
    AddDevices({kVX4, kVX2C, kVX2P, kVX0, kLT1});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(w, L"btn_display0"));
    std::vector<std::vector<std::wstring>> rows;
    int width = 0, selectedBefore = -1;
    QueueSteps({[&] { return ClickSetting(L"opt_hard"); },
                [&] {
                    auto* grid =
                        static_cast<CContainerUI*>(ControlOf(SettingWnd(), L"setting_layout_device"));
                    for (int r = 0; r < grid->GetCount(); ++r) {
                        auto* row = static_cast<CContainerUI*>(grid->GetItemAt(r));
                        rows.emplace_back();
                        for (int i = 0; i < row->GetCount(); ++i)
                            rows.back().push_back(row->GetItemAt(i)->GetName().str());
                    }
                    width = ControlOf(SettingWnd(), L"btn_display3")->GetFixedWidth();
                    selectedBefore = w->GetSelDevice();
                    return true;
                },
                [&] { return ClickSetting(L"btn_display3"); }},
               L"setting");
    ASSERT_TRUE(Click(w, L"btn_set"));
    host->RunUntilIdle();
    // The mice Brisling configures; the keyboard has no tile.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"btn_display0", L"btn_display1", L"btn_display2"}, {L"btn_display3"}};
    EXPECT_EQ(rows, expected);
    // Each settings tile is half the width of its device's entry, e.g. an entry 200 wide gives a
    // tile 100 wide.
    EXPECT_EQ(width, w->Devices().m_QorDeive[3].Width / 2);
    EXPECT_EQ(selectedBefore, 0);
    // The choice in the settings window moves the main window's selection to 3, and no
    // settingDevChangeProgress window is left open.
    EXPECT_EQ(w->GetSelDevice(), 3);
    EXPECT_EQ(win::FindWindow(L"settingDevChangeProgress", nullptr), nullptr);
}

// The first pass has no updater, the second has one. Without it the program's own box says
// updater_missing and the settings window stays once it is confirmed; with it the updater runs and
// the settings window closes. No system message box appears in either pass.
TEST_F(SettingWindowTest, TheUpdateButtonStartsTheUpdaterOrSaysItIsMissing) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
        told.clear();
        bool openAfterTheBox = false;
        std::vector<std::function<bool()>> steps = {[&] { return ClickSetting(L"opt_about"); },
                                                    [&] { return ClickSetting(L"btn_update"); }};
        if (!present) {
            steps.push_back(AnswerBox()); // the program's own box, not a system dialog
            steps.push_back([&] {
                openAfterTheBox = SettingWnd() != nullptr;
                return true;
            });
        }
        QueueSteps(std::move(steps), L"setting");
        ASSERT_TRUE(Click(w, L"btn_set"));
        EXPECT_EQ(SettingWnd(), nullptr); // a started updater closes the window
        // The box of a missing updater, once confirmed, leaves the settings open.
        EXPECT_EQ(openAfterTheBox, !present);
        if (present) {
            EXPECT_TRUE(PumpUntil([&] { return fs::exists(dir.path() / "updater-ran"); }));
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_EQ(told, std::vector<std::wstring>{LanguageText(L"OthersUI", L"updater_missing").str()});
        }
        EXPECT_TRUE(host->MessageBoxTexts().empty());
    }
}

// The updater is made writable by others before the call; it is not started and the same
// updater_missing notice is shown. With no settings window open, the runner closes the box's own
// class MsgWnd when done.
TEST_F(SettingWindowTest, AnUpdaterThatOthersMayChangeIsNotStarted) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    const fs::path program = MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
    fs::permissions(program, fs::perms::others_write, fs::perm_options::add);
    QueueSteps({AnswerBox()}, L"MsgWnd");
    w->StartAutoUpdate();
    host->RunUntilIdle();
    EXPECT_FALSE(fs::exists(dir.path() / "updater-ran"));
    EXPECT_EQ(told, std::vector<std::wstring>{LanguageText(L"OthersUI", L"updater_missing").str()});
}

// /bin/sleep copied as the updater and started with 60 keeps one process of that path running;
// StartAutoUpdate must leave the count at one. Every process found is sent SIGTERM so none
// outlives the test.
TEST_F(SettingWindowTest, ARunningUpdaterIsNotStartedASecondTime) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    const fs::path program = dir.path() / "AutoUpdate/AutoUpdate";
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program);
    ASSERT_TRUE(win::StartProgram(program, {"60"}));
    ASSERT_TRUE(PumpUntil([&] { return win::FindProcesses(program).size() == 1; }));
    w->StartAutoUpdate();
    const std::vector<int> running = win::FindProcesses(program);
    EXPECT_EQ(running.size(), 1u);
    for (int pid : running)
        kill(pid, SIGTERM);
}

// ---- the update check ----------------------------------------------------------

class UpdateCheckTest : public SettingWindowTest {
protected:
    // The paths the tests answer end in brisling/1.4.2 after update_url, so the check appends the
    // product name and the version to that address.
    void WriteVersionInfo(const std::string& updateUrl) {
        dir.Write("AutoUpdate/res/version/VersionInfo.json",
                  R"({"product_name":"brisling","version":"1.4.2","update_url":")" + updateUrl + "\"}");
    }
    LocalHttpServer server;
};

// Only HTTP status 200 with a numeric code of 200 and a numeric total above zero counts: total 1
// counts and 0 does not, while text "200" or "3", a missing data object, cut JSON, a JSON array or
// status 404 all mean no update.
TEST(UpdateReply, OnlyCode200WithANewerVersionCounts) {
    const std::tuple<long, std::string, bool> cases[] = {
        {200, R"({"code":200,"data":{"total":3}})", true},
        {200, R"({"code":200,"data":{"total":1}})", true},
        {200, R"({"code":200,"data":{"total":0}})", false},
        {200, R"({"code":500,"data":{"total":3}})", false},
        {200, R"({"code":"200","data":{"total":3}})", false},
        {200, R"({"code":200,"data":{"total":"3"}})", false},
        {200, R"({"code":200})", false},
        {200, R"({"code":200,"data":{"tot)", false},
        {200, "[]", false},
        {404, R"({"code":200,"data":{"total":3}})", false},
    };
    for (const auto& [status, body, update] : cases)
        EXPECT_EQ(ReplyReportsUpdate(status, body), update) << status << " " << body;
}

// A path the server does not know, a reply that is no JSON and a server silent past the 1.5-second
// timeout all give false; the redirect is followed to the path that reports an update.
TEST_F(UpdateCheckTest, TheServersAnswerDecidesAndFailuresMeanNoUpdate) {
    server.Set("/api/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":2}})"));
    server.Set("/same/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":0}})"));
    server.Set("/bad/brisling/1.4.2", Reply::Body(200, "<html>oops"));
    server.Set("/moved/brisling/1.4.2", Reply::Redirect(server.Url("/api/brisling/1.4.2")));
    server.Set("/silent/brisling/1.4.2", Reply::Silent());
    net::RequestLimits limits;
    limits.timeout = 1500ms;
    const std::pair<std::string, bool> cases[] = {
        {"/api/", true},  {"/same/", false}, {"/missing/", false},
        {"/bad/", false}, {"/moved/", true}, {"/silent/", false},
    };
    for (const auto& [base, update] : cases) {
        SCOPED_TRACE(base);
        WriteVersionInfo(server.Url(base));
        EXPECT_EQ(CheckUpdate(limits), update);
    }
    fs::remove(kVersionInfoFile);
    EXPECT_FALSE(CheckUpdate(limits)); // no version file: nothing asked
}

// The updater exists throughout and the only newer-version case comes last, so its updater-ran
// mark cannot hide a wrong start in an earlier case. After the check ends, a second RunUntilIdle
// lets the window handle what follows before the flags are read.
TEST_F(UpdateCheckTest, TheMainWindowChecksOffItsThreadAndStartsTheUpdaterOnlyForANewerVersion) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
    server.Set("/same/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":0}})"));
    server.Set("/api/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":2}})"));
    for (const auto& [base, update] : {std::pair{"/same/", false}, {"/missing/", false}, {"/api/", true}}) {
        SCOPED_TRACE(base);
        WriteVersionInfo(server.Url(base));
        win::PostMessage(w->GetHWND(), brisling::WM_CHECK_UPDATE, 0, 0);
        host->RunUntilIdle();
        ASSERT_TRUE(PumpUntil([&] { return !w->IsCheckingForUpdate(); }));
        host->RunUntilIdle();
        EXPECT_EQ(w->IsUpdateAvailable(), update);
        if (update)
            EXPECT_TRUE(PumpUntil([&] { return fs::exists(dir.path() / "updater-ran"); }));
        else
            EXPECT_FALSE(fs::exists(dir.path() / "updater-ran"));
    }
}

TEST_F(UpdateCheckTest, ARequestRightAfterAnAnswerAsksAgain) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    server.Set("/api/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":2}})"));
    WriteVersionInfo(server.Url("/api/"));
    // The first answer finds no updater (it is only logged) ...
    win::PostMessage(w->GetHWND(), brisling::WM_CHECK_UPDATE, 0, 0);
    // The first answer reports a newer version while no updater exists, and no box appears for it.
    ASSERT_TRUE(PumpUntil([&] { return w->IsUpdateAvailable(); }));
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
    // ... the next request comes while the first check's thread may still
    // be ending: it is asked again, and its answer starts the updater.
    MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
    // SendMessage handles the second request before it returns; the server seeing two requests
    // shows it was asked again rather than answered from the first result.
    win::SendMessage(w->GetHWND(), brisling::WM_CHECK_UPDATE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(dir.path() / "updater-ran"); }));
    EXPECT_EQ(server.Requests().size(), 2u);
}

// The silent server keeps the request waiting; RunUntilIdle still returns, and WM_RESET_SUMMARY is
// handled meanwhile (at least one item run) while the check stays under way.
TEST_F(UpdateCheckTest, AServerThatNeverAnswersDoesNotHoldTheWindow) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    server.Set("/silent/brisling/1.4.2", Reply::Silent());
    WriteVersionInfo(server.Url("/silent/"));
    win::PostMessage(w->GetHWND(), brisling::WM_CHECK_UPDATE, 0, 0);
    host->RunUntilIdle(); // returns while the request waits
    EXPECT_TRUE(w->IsCheckingForUpdate());
    // The window goes on handling its messages meanwhile.
    SetOption(L"Set", L"AutomaticallyOpenEn", L"0");
    win::PostMessage(w->GetHWND(), brisling::WM_RESET_SUMMARY, 0, 0);
    EXPECT_GE(host->RunUntilIdle(), 1);
    EXPECT_TRUE(w->IsCheckingForUpdate());
    // The end of the window cancels the request and joins its thread.
    w->Shutdown();
    EXPECT_FALSE(w->IsCheckingForUpdate());
}

// ---- the version window ----------------------------------------------------------

TEST_F(UpdateCheckTest, TheVersionWindowShowsTheLocalAndTheServersVersion) {
    // LocalVersion.json points first at the bad reply, then the cut one, then the good one; each
    // download click is followed by a version click, and boxes(n) answers notices until n have
    // been told, so each click's notice is handled before the next.
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    server.Set("/v/good.json", Reply::Body(200, R"({"SeverVersion":{"MaxVersion":"1.5.0"}})"));
    server.Set("/v/bad.json", Reply::Body(200, "<html>not json</html>"));
    server.Set("/v/cut.json", Reply::Cut(R"({"SeverVersion":{"MaxVersion":"9.9.9"}})", 12));
    const auto local = [&](const std::string& path) {
        dir.Write("Version/LocalVersion.json",
                  R"({"LocalVersion":{"CurVersion":"1.4.2","SeverCenterURL":")" + server.Url(path) + "\"}}");
    };
    const auto label = [] {
        return ControlOf(win::FindWindow(L"SoftVersion", nullptr), L"lab_IndexVersion")->GetText().str();
    };
    const auto click = [&](const wchar_t* name) {
        return [this, name] { return ClickControl(*host, win::FindWindow(L"SoftVersion", nullptr), name); };
    };
    // requests(n) succeeds once the server has seen n requests; the good download is the third,
    // and its SeverVersion.json must exist before the label is read.
    const auto requests = [&](std::size_t n) { return [this, n] { return server.Requests().size() >= n; }; };
    std::vector<std::wstring> labels;
    const auto keepLabel = [&] {
        labels.push_back(label());
        return true;
    };
    const auto boxes = [&](std::size_t n) {
        return [this, n] {
            AnswerBox()();
            return told.size() >= n;
        };
    };
    local("/v/bad.json");
    QueueSteps({// Before anything was fetched: 0 and 0, and the missing file is told.
                click(L"btn_IndexVersion"), boxes(1), keepLabel,
                // A reply that is no version file is not stored.
                click(L"btn_DownVersion"), boxes(2), click(L"btn_IndexVersion"), boxes(3), keepLabel,
                [&] {
                    local("/v/cut.json");
                    return true;
                },
                click(L"btn_DownVersion"), boxes(4), click(L"btn_IndexVersion"), boxes(5), keepLabel,
                [&] {
                    local("/v/good.json");
                    return true;
                },
                click(L"btn_DownVersion"), requests(3),
                [&] { return fs::exists(dir.path() / "SeverVersion.json"); }, click(L"btn_IndexVersion"),
                keepLabel},
               L"SoftVersion");
    // modal_popwnd_btn opens the version window, and the runner closes it by its class SoftVersion
    // after the last step.
    ASSERT_TRUE(Click(w, L"modal_popwnd_btn"));
    const std::wstring missing = LanguageText(L"OthersUI", L"version_file_missing").str();
    const std::wstring failed = LanguageText(L"OthersUI", L"version_download_failed").str();
    EXPECT_EQ(told, (std::vector<std::wstring>{missing, failed, missing, failed, missing}));
    EXPECT_TRUE(host->MessageBoxTexts().empty());
    // The local version reads 0 before any download click and 1.4.2 after; the latest stays 0
    // after the bad and cut replies and becomes 1.5.0 only from the good one.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Current version 0, latest version: 0",
                                                 L"Current version 1.4.2, latest version: 0",
                                                 L"Current version 1.4.2, latest version: 0",
                                                 L"Current version 1.4.2, latest version: 1.5.0"}));
    EXPECT_EQ(win::FindWindow(L"SoftVersion", nullptr), nullptr);
}

// ---- Wrenfold's main window: the same windows, one update check ----------------

class WrenfoldUpdateTest : public UpdateCheckTest {
protected:
    // Wrenfold's edition, its layout attribute classes and its resources, copied over res, are set
    // up after the base fixture; TearDown clears the attribute types and returns the edition to
    // Brisling after the base teardown.
    void SetUp() override {
        UpdateCheckTest::SetUp();
        SetEdition(Edition::Wrenfold);
        RegisterLayoutAttributeClasses();
        fs::copy(fs::path(SOURCE_ROOT) / "res-wrenfold", dir.path() / "res",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        UpdateCheckTest::TearDown();
        ClearControlAttributesTypes();
        SetEdition(Edition::Brisling);
    }
    // The window is created 990 by 690 with the given style and the loop is run once, so its start
    // messages are handled before the pointer is returned; null if Create fails.
    CMainWnd* StartWrenfold() {
        auto* w = new CMainWnd;
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return nullptr;
        host->RunUntilIdle();
        return w;
    }
    bool ClickMain(CMainWnd* w, const wchar_t* name) {
        const bool clicked = ClickControl(*host, w->GetHWND(), name);
        host->RunUntilIdle();
        return clicked;
    }
};

// Each case removes the updater and the mark, then ships the updater unless the case says not. The
// start-up checks once and posts its own WM_CHECK_UPDATE, so the test waits twice for a check to
// end and expects one or two requests more than before.
TEST_F(WrenfoldUpdateTest, TheStartUpShowsTheRedPointAndStartsTheUpdaterForANewerVersion) {
    AddDevices({kVX4});
    server.Set("/same/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":0}})"));
    server.Set("/api/brisling/1.4.2", Reply::Body(200, R"({"code":200,"data":{"total":2}})"));
    struct Case {
        const char* base;
        bool update;
        bool updaterShipped;
    };
    for (const Case& c : {Case{"/same/", false, true}, Case{"/missing/", false, true},
                          Case{"/api/", true, true}, Case{"/api/", true, false}}) {
        SCOPED_TRACE(std::string(c.base) + (c.updaterShipped ? "" : " without the updater"));
        fs::remove_all(dir.path() / "AutoUpdate/AutoUpdate");
        fs::remove(dir.path() / "updater-ran");
        if (c.updaterShipped)
            MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
        WriteVersionInfo(server.Url(c.base));
        const std::size_t asked = server.Requests().size();
        CMainWnd* w = StartWrenfold();
        ASSERT_TRUE(w);
        // The start-up's check and its own WM_CHECK_UPDATE (0), answered.
        ASSERT_TRUE(PumpUntil([&] { return !w->IsCheckingForUpdate(); }));
        host->RunUntilIdle();
        ASSERT_TRUE(PumpUntil([&] { return !w->IsCheckingForUpdate(); }));
        host->RunUntilIdle();
        // The request shares the check under way; one that comes after its
        // answer asks again.
        EXPECT_GE(server.Requests().size(), asked + 1);
        EXPECT_LE(server.Requests().size(), asked + 2);
        EXPECT_EQ(w->IsUpdateAvailable(), c.update);
        // The red point and Set.ini's isUpdate both follow the answer.
        EXPECT_EQ(ControlOf(w->GetHWND(), L"mainwnd_red_point")->IsVisible(), c.update);
        EXPECT_EQ(Option(L"Set", L"isUpdate"), c.update ? L"1" : L"0");
        if (c.update && c.updaterShipped)
            EXPECT_TRUE(PumpUntil([&] { return fs::exists(dir.path() / "updater-ran"); }));
        else
            EXPECT_FALSE(fs::exists(dir.path() / "updater-ran"));
        // Nobody asked at a button: a missing updater is not a box at start.
        EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
        EXPECT_TRUE(host->MessageBoxTexts().empty());
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
    }
}

// The first step reads the shade on the main window and that the hardware tab and the playback row
// are hidden, then switches DpiPopEn off; the last steps press the update button, which starts the
// updater and closes the settings window.
TEST_F(WrenfoldUpdateTest, TheSettingsWindowOpensOverItAndItsUpdateButtonStartsTheUpdater) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    MakeUpdater(dir.path(), "AutoUpdate/AutoUpdate");
    bool shaded = false, hardwareOffered = true, playOffered = true;
    QueueSteps({[&] {
                    shaded = ControlOf(w->GetHWND(), L"tranWnd")->IsVisible();
                    hardwareOffered = ControlOf(SettingWnd(), L"opt_hard")->IsVisible();
                    playOffered = ControlOf(SettingWnd(), L"row_play")->IsVisible();
                    return ClickSetting(L"opt_dpipopck");
                },
                [&] { return ClickSetting(L"opt_about"); }, [&] { return ClickSetting(L"btn_update"); }},
               L"setting");
    ASSERT_TRUE(ClickMain(w, L"btn_set"));
    EXPECT_TRUE(shaded);
    EXPECT_FALSE(hardwareOffered); // no device grid: the devices are the window's own row
    EXPECT_FALSE(playOffered);     // no software playback
    EXPECT_EQ(Option(L"Set", L"DpiPopEn"), L"0");
    EXPECT_EQ(SettingWnd(), nullptr);
    EXPECT_FALSE(ControlOf(w->GetHWND(), L"tranWnd")->IsVisible());
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(dir.path() / "updater-ran"); }));
}

TEST_F(WrenfoldUpdateTest, AMissingUpdaterIsToldAndTheSettingsWindowStays) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    // No updater is made here, so the button must show updater_missing in the program's own box
    // and never a system message box.
    bool openAfterTheBox = false;
    // The notice is the program's own box; once it is confirmed the settings
    // window is still there.
    QueueSteps({[&] { return ClickSetting(L"opt_about"); }, [&] { return ClickSetting(L"btn_update"); },
                AnswerBox(),
                [&] {
                    openAfterTheBox = SettingWnd() != nullptr;
                    return true;
                }},
               L"setting");
    ASSERT_TRUE(ClickMain(w, L"btn_set"));
    EXPECT_TRUE(openAfterTheBox);
    EXPECT_EQ(told, std::vector<std::wstring>{LanguageText(L"OthersUI", L"updater_missing").str()});
    EXPECT_TRUE(host->MessageBoxTexts().empty());
}

// Wrenfold's settings window: a language Set.ini keeps is switched to at
// once; on a full disk the list goes back to the language in force and the
// box says why.
TEST_F(WrenfoldUpdateTest, TheSettingsLanguageIsSwitchedToOnlyWhenSetIniKeepsIt) {
    AddDevices({kVX4});
    SetOption(L"Set", L"Language", L"1"); // English
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    std::optional<testsupport::ScopedFileSizeLimit> full;
    std::vector<std::wstring> shown;
    // Returns a step that finds the list item by name and selects it, after applying the 16-byte
    // limit when fullDisk is set; a name not in the list makes the step fail and be retried until
    // the deadline.
    const auto choose = [&](const wchar_t* code, bool fullDisk) {
        return [&, code, fullDisk] {
            if (fullDisk)
                full.emplace(16);
            auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetItemAt(i)->GetName() == code)
                    return combo->SelectItem(i, false, true);
            return false;
        };
    };
    // Lifts the limit before reading, then records the selected item's name, or empty when none is
    // selected.
    const auto look = [&] {
        full.reset();
        auto* combo = static_cast<CComboUI*>(ControlOf(SettingWnd(), L"btn_language"));
        shown.push_back(combo->GetCurSel() < 0 ? L"" : combo->GetItemAt(combo->GetCurSel())->GetName().str());
        return true;
    };
    QueueSteps({choose(L"lan_cn", false), look, choose(L"lan_en", true), AnswerBox(), look}, L"setting");
    ASSERT_TRUE(ClickMain(w, L"btn_set"));
    full.reset();
    // lan_cn is kept when chosen; the failed lan_en leaves the list on lan_cn, and Set.ini and the
    // window's index stay at 0.
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"lan_cn", L"lan_cn"}));
    // The box names the cause in the language shown (the limit's "File too large").
    EXPECT_EQ(told, std::vector<std::wstring>{
                        FillText(LanguageText(L"OthersUI", L"settings_language_not_saved").str(),
                                 {LanguageText(L"OthersUI", L"file_error_too_large").str()})});
    EXPECT_EQ(Option(L"Set", L"Language"), L"0");
    EXPECT_EQ(w->GetLanguageIndex(), 0);
}

TEST_F(WrenfoldUpdateTest, TheVersionLabelShowsTheInstalledVersion) {
    AddDevices({kVX4});
    // A valid file shows 2.3.4; no file and a CurVersion that is a number both give an empty
    // label. The version button reads Version in every case.
    for (const auto& [file, shown] :
         {std::pair<std::string, std::wstring>{
              R"({"LocalVersion":{"CurVersion":"2.3.4","SeverCenterURL":""}})", L"2.3.4"},
          {"", L""},
          {R"({"LocalVersion":{"CurVersion":7}})", L""}}) {
        SCOPED_TRACE(file);
        fs::remove_all(dir.path() / "Version");
        if (!file.empty())
            dir.Write("Version/LocalVersion.json", file);
        CMainWnd* w = StartWrenfold();
        ASSERT_TRUE(w);
        EXPECT_EQ(ControlOf(w->GetHWND(), L"lab_version")->GetText().str(), shown);
        EXPECT_EQ(ControlOf(w->GetHWND(), L"modal_popwnd_btn")->GetText().str(), L"Version");
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
    }
}

// The target starts absent, older and equal in turn; each time it ends as the shipped text and
// reads back as 1.0.0.
TEST(InstallVersionFileTest, TheProgramsVersionFileReplacesAnotherAndLeavesAnEqualOne) {
    testsupport::ScopedTempDir dir;
    const std::string mine = R"({"LocalVersion":{"CurVersion":"1.0.0","SeverCenterURL":""}})";
    dir.Write("shipped/LocalVersion.json", mine);
    const fs::path target = dir.path() / "folder/Version/LocalVersion.json";
    for (const char* before :
         {"", R"({"LocalVersion":{"CurVersion":"0.9.0","SeverCenterURL":""}})", mine.c_str()}) {
        SCOPED_TRACE(before);
        fs::remove_all(dir.path() / "folder");
        if (*before)
            dir.Write("folder/Version/LocalVersion.json", before);
        std::string error;
        EXPECT_TRUE(InstallVersionFile(dir.path() / "shipped", dir.path() / "folder", &error)) << error;
        EXPECT_EQ(testsupport::ScopedTempDir::Read(target), mine);
        ASSERT_TRUE(ReadLocalVersion(target));
        EXPECT_EQ(ReadLocalVersion(target)->CurVersion, "1.0.0");
    }
    // Nothing shipped: told, and the program folder keeps what it has.
    std::string error;
    EXPECT_FALSE(InstallVersionFile(dir.path() / "nothing", dir.path() / "folder", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testsupport::ScopedTempDir::Read(target), mine);
}

// The single step notes whether the version window is open while the click's modal loop runs, then
// the runner closes it.
TEST_F(WrenfoldUpdateTest, TheVersionButtonOpensTheVersionWindow) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    bool opened = false;
    QueueSteps({[&] {
                   opened = win::FindWindow(L"SoftVersion", nullptr) != nullptr;
                   return true;
               }},
               L"SoftVersion");
    ASSERT_TRUE(ClickMain(w, L"modal_popwnd_btn"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(win::FindWindow(L"SoftVersion", nullptr), nullptr);
}
