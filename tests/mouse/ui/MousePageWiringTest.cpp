// The mouse page as Brisling builds it, with its key-assignment panel and
// its sound engine plugged in, inside the main window on the headless host
// with a sim demo mouse and a sim sound server.
#include <gtest/gtest.h>

#include <atomic>

#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKey.h"
#include "mouse/ui/SoundWaveEngine.h"
#include "platform/win/Window.h"
#include "shell/BrislingTestSupport.h"
#include "support/ScopedSimAudio.h"

namespace {

using namespace brislingtest;

class WiredMousePage : public BrislingTest {
protected:
    // The main window with the given page on the VX4 demo mouse.
    // With `macros` the program's macro page holds the macro store (the
    // groups of the program folder).
    bool StartWith(std::unique_ptr<IMousePage> owned, bool macros = false) {
        AddDevices({kVX4});
        page = dynamic_cast<MouseUI*>(owned.get());
        if (!page)
            return false;
        auto* w = new CK317MainWnd(std::move(owned), macros ? std::make_unique<MacroPage>() : nullptr);
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return false;
        host->RunUntilIdle();
        window = w;
        return true;
    }
    CControlUI* Control(const std::wstring& name) { return window->PM().FindControl(name.c_str()); }
    // Clicks the middle of a control (a row the panel made has no name of
    // its own).
    void ClickOn(CControlUI* c) {
        ASSERT_NE(c, nullptr);
        window->PM().UpdateLayout();
        const RECT rc = c->GetPos();
        host->Click(window->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
    }
    CListUI* ListOf(const wchar_t* name) {
        CControlUI* c = Control(name);
        return c ? static_cast<CListUI*>(c->GetInterface(L"List")) : nullptr;
    }
    std::wstring Text(const std::wstring& name) {
        CControlUI* c = Control(name);
        return c ? c->GetText().str() : L"<missing>";
    }
    const MouseKeyRecord& Key(const std::wstring& name) {
        const MouseConfigData& config = page->Config();
        return config.KeyLists[static_cast<std::size_t>(config.CurProfile & 3)].at(CDuiString(name));
    }

    testsupport::ScopedSimAudio audio;
    MouseUI* page = nullptr;
    CK317MainWnd* window = nullptr;
};

struct KeyCase {
    const wchar_t* key;       // the page's key button
    const wchar_t* panelPage; // the panel's page option
    const wchar_t* item;      // the function row chosen
    int code;                 // the function it stands for
};

constexpr KeyCase kKeyCases[] = {
    {L"btn_MouseKey_Click2", L"opt_MouseKey_Mouse", L"MouseKey_4_Back", 4},
    {L"btn_MouseKey_Click3", L"opt_MouseKey_Media", L"MouseKey_32_VolumeUp", 32},
    {L"btn_MouseKey_Click1", L"opt_MouseKey_DPI", L"MouseKey_12_Down", 12},
};

TEST_F(WiredMousePage, ChoosingAKeyOpensThePanelAndItsCommitChangesTheKey) {
    ASSERT_TRUE(StartWith(MakeMousePage()));
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(win::WideToUtf8(c.item));
        ASSERT_NE(Key(c.key).Code, c.code) << "the demo key holds the function already";
        const std::wstring before = Text(c.key);

        ASSERT_TRUE(Click(window, c.key));
        ASSERT_TRUE(Control(L"ver_mousekeysel")->IsVisible());
        ASSERT_TRUE(Click(window, c.panelPage));
        ASSERT_TRUE(Control(c.item) && Control(c.item)->IsVisible());
        ASSERT_TRUE(Click(window, c.item));
        host->RunUntilIdle();

        EXPECT_EQ(Key(c.key).Code, c.code);
        EXPECT_EQ(Text(c.key), Key(c.key).Caption.str());
        EXPECT_NE(Text(c.key), before);
    }
    // Cancel closes the panel; the hint comes back.
    ASSERT_TRUE(Click(window, L"btn_MouseKey_Cancel"));
    host->RunUntilIdle();
    EXPECT_FALSE(Control(L"ver_mousekeysel")->IsVisible());
    EXPECT_TRUE(Control(L"ver_mousehid")->IsVisible());
}

// The macro page of the panel: a group picked from the group list fills the
// group field, the macro list then offers that group's macros, and a macro
// picked from it is bound to the key. The rows are made by the panel at run
// time; their clicks reach it through the main window like every control of
// the page.
TEST_F(WiredMousePage, AMacroPickedFromTheDropListsIsBoundToTheKey) {
    ASSERT_TRUE(StartWith(MakeMousePage(), true));
    const std::wstring key = L"btn_MouseKey_Click4";
    ASSERT_NE(Key(key).Code, 50);
    ASSERT_TRUE(Click(window, key.c_str()));
    ASSERT_TRUE(Click(window, L"opt_KBSet_Macro"));

    ASSERT_TRUE(Click(window, L"btn_MouseKey_MacroGroupVal"));
    CListUI* groups = ListOf(L"macrogrp_list_layout");
    ASSERT_TRUE(groups && groups->IsVisible());
    ASSERT_GT(groups->GetCount(), 0);
    const std::wstring group = groups->GetItemAt(0)->GetText().str();
    ClickOn(groups->GetItemAt(0));
    EXPECT_EQ(Text(L"btn_MouseKey_MacroGroupVal"), group);
    EXPECT_FALSE(groups->IsVisible());
    EXPECT_EQ(Key(key).Code, 5) << "picking a group binds nothing yet";

    ASSERT_TRUE(Click(window, L"btn_MouseKey_MacroVal"));
    CListUI* macros = ListOf(L"macro_list_layout");
    ASSERT_TRUE(macros && macros->IsVisible());
    ASSERT_GT(macros->GetCount(), 0);
    const std::wstring macro = macros->GetItemAt(0)->GetText().str();
    ClickOn(macros->GetItemAt(0));

    EXPECT_EQ(Key(key).Code, 50);
    EXPECT_EQ(Key(key).Caption.str(), L"M:" + macro);
    EXPECT_FALSE(Key(key).GrpGuid.IsEmpty());
    EXPECT_FALSE(Key(key).MacGuid.IsEmpty());
    EXPECT_EQ(Text(key), L"M:" + macro);
    EXPECT_EQ(Text(L"btn_MouseKey_MacroVal"), macro);
}

struct SoundCase {
    const wchar_t* option;
    int mode;
};

TEST_F(WiredMousePage, TheSoundModeReachesTheEngine) {
    auto owned = std::make_unique<MouseUI>();
    auto engine = std::make_unique<SoundWaveEngine>();
    SoundWaveEngine* wave = engine.get();
    owned->SetSoundEngine(std::move(engine));
    owned->SetKeyPanel(std::make_unique<PopMouseKey>());
    ASSERT_TRUE(StartWith(std::move(owned)));
    ASSERT_TRUE(wave->HasAudioMixer());

    for (const SoundCase& c : {SoundCase{L"opt_SoundWave1", 3}, SoundCase{L"opt_SoundWave2", 4},
                               SoundCase{L"opt_SoundWave0", 2}}) {
        SCOPED_TRACE(c.mode);
        auto* option = static_cast<COptionUI*>(Control(c.option)->GetInterface(L"Option"));
        ASSERT_TRUE(option);
        option->Selected(true, true);
        host->RunUntilIdle();
        EXPECT_EQ(page->Config().CurSoundMode, c.mode);
        EXPECT_EQ(wave->Wave().GetSoundMode(), c.mode);
    }

    // The page's light settings reach the engine in its own form.
    page->StorePageState();
    const SoundWaveSettings stored = wave->Wave().GetLightSettings();
    const MouseConfigData& config = page->Config();
    EXPECT_EQ(stored.ledCount, config.LED_NUM);
    EXPECT_EQ(stored.curDpiLevel, config.CurSelDpi);
    EXPECT_EQ(stored.ledMode, config.CurSelMode);
    EXPECT_EQ(stored.brightness, config.BrightnessValue);
    EXPECT_EQ(stored.symmetry, config.IsSymmetry ? 1 : 0);
    int mask = 0;
    for (std::size_t i = 0; i < kMouseLedColours && i < config.ColList.size(); ++i)
        mask |= config.ColList[i].Enable != 0 ? 1 << i : 0;
    EXPECT_EQ(stored.lightMask, mask);
}

// Answers that there is a default output and counts the questions.
class CountingAudio : public audio::Backend {
public:
    const char* Name() const override { return "sim"; }
    bool HasDefaultOutput() override {
        ++asked;
        return true;
    }
    std::unique_ptr<audio::OutputMeter> OpenDefaultOutput(std::string* error) override {
        if (error)
            *error = "no meter in this test";
        return nullptr;
    }
    std::atomic<int> asked{0};
};

// Starting on the normal lighting page does not ask the sound server (it
// may be slow or away); choosing the sound page does.
TEST_F(WiredMousePage, TheSoundServerIsAskedOnlyWhenTheSoundPageWouldShow) {
    auto counting = std::make_shared<CountingAudio>();
    auto previous = audio::SetBackend(counting);
    struct Restore {
        std::shared_ptr<audio::Backend> backend;
        ~Restore() { audio::SetBackend(std::move(backend)); }
    } restore{previous};
    auto owned = std::make_unique<MouseUI>();
    owned->SetSoundEngine(std::make_unique<SoundWaveEngine>());
    owned->SetKeyPanel(std::make_unique<PopMouseKey>());
    ASSERT_TRUE(StartWith(std::move(owned)));
    ASSERT_FALSE(page->Config().CurTabType);
    EXPECT_EQ(counting->asked.load(), 0);
    auto* tab = static_cast<CTabLayoutUI*>(Control(L"tab_light")->GetInterface(L"TabLayout"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetCurSel(), 0);

    CControlUI* sound = Control(L"SoundOpt");
    ASSERT_NE(sound, nullptr);
    window->PM().SendNotify(sound, L"click");
    host->RunUntilIdle();
    EXPECT_GE(counting->asked.load(), 1);
    EXPECT_EQ(tab->GetCurSel(), 1);
}

TEST(SoundWaveEngineSettings, EveryFieldIsCopied) {
    SoundLightSettings page;
    page.ledCount = 7;
    page.currentDpi = 3;
    page.dpiColours[3] = {1, 2, 15};
    page.colourMask = 0x55;
    page.ledMode = 4;
    page.speed = 2;
    page.direction = 1;
    page.brightness = 9;
    page.symmetry = true;
    SoundWaveSettings want;
    want.ledCount = 7;
    want.curDpiLevel = 3;
    want.dpiColours[3] = {1, 2, 15};
    want.lightMask = 0x55;
    want.ledMode = 4;
    want.speed = 2;
    want.direction = 1;
    want.brightness = 9;
    want.symmetry = 1;
    EXPECT_EQ(SoundWaveEngine::ToWaveSettings(page), want);
}

} // namespace
