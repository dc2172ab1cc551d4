// What Brisling's mouse page shows stays true across what a person does
// around it: edits not yet applied survive a look at another mouse, a
// program killed while it writes does not pass the settings off as the
// mouse's, a language switch reaches every text of the lighting tab, and
// the list of lighting effects closes as a drop-down list does.
#include "journeys/JourneyTestNames.h"
#include "support/PrivateSoundServer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// X11 last: its macros would spoil the names above.
#include <X11/keysym.h>

namespace {

constexpr const char* kVx4Config = "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";

std::string TextOf(const UiTree& t, const std::string& name) {
    const UiWindow* main = t.Window(kBrislingMain);
    const UiControl* c = main ? main->Find(name) : nullptr;
    return c ? c->text : std::string();
}

bool Shows(const UiTree& t, const std::string& name) {
    const UiWindow* main = t.Window(kBrislingMain);
    return main && main->Find(name);
}

// The VX4 and the VX0; with `stall` the VX4 hangs on its first register
// write, as a device that stops answering part-way.
std::string WithStall(bool stall) {
    std::string json = R"({"devices": [
        {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "DEMO-VX4"%s},
        {"pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse", "generation": 0, "serial": "DEMO-VX0"}]})";
    json.replace(json.find("%s"), 2, stall ? R"(, "stallWrites": true)" : "");
    return json;
}

class MousePageStateJourney : public Journey {
protected:
    // Clicks the tile of the mouse shown as `name` and waits for its page.
    void ShowMouse(const std::string& name) {
        std::string tile;
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            tile = t.TileOf(kBrislingMain, name);
            return !tile.empty();
        })) << "no tile for "
            << name;
        ASSERT_TRUE(Click(tile));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kBrislingMain);
            return main && main->Find("btn_Mouse_Apply") && main->Find("btn_Mouse_Apply")->enabled &&
                   TextOf(t, "lab_mouse_name") == name;
        })) << "the page of "
            << name << " did not open";
    }
    // The settings window's language list, as a person uses it: opened,
    // the language picked, the window closed.
    void SwitchLanguage(const std::string& code) {
        ASSERT_TRUE(ChooseLanguage(code));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("ComboWnd"); }));
        ASSERT_TRUE(Click("setting", "btn_close"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("setting"); }));
    }
    // Whether the spectrum view shows a pillar (the blue of its pillar
    // image) anywhere above its shadow strip; its empty look is the dark
    // back pillars alone.
    bool PillarShown(const ScreenRect& view) {
        constexpr int kPillarPitch = 10; // the skin's pillar width 8 and spacing 2
        const int height = view.bottom - view.top;
        for (int x = view.left + 2 + 4; x < view.right; x += kPillarPitch) {
            for (const int y : {view.top + height / 4, view.top + height / 2}) {
                const std::uint32_t colour = PixelAt(x, y);
                const int red = static_cast<int>(colour >> 16);
                const int blue = static_cast<int>(colour & 0xFF);
                if (blue > 120 && blue > red + 80)
                    return true;
            }
        }
        return false;
    }
    void ApplyAndWaitForSave(const std::string& serial) {
        const auto before = SavedMemory(serial);
        ASSERT_TRUE(Click("btn_Mouse_Apply"));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && !t.Shown("MsgWnd") && SavedMemory(serial) != before;
        })) << serial
            << " did not save\n"
            << Stderr();
    }
    // Brisling on a VX4 that hangs in its first register write; `edit` runs
    // on the VX4's page, then Apply is clicked and the program is killed
    // while the progress window shows. `before` gets the devices' saved
    // memories at the start, `saved` the settings file as the Apply left it.
    // The next start, on a VX4 that answers, shows the VX4's page with the
    // hint that the mouse may not hold its settings.
    void KillDuringAnApplyAndStartAgain(const std::function<void()>& edit, Memories& before,
                                        std::string& saved) {
        WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
        UseDevices(WithStall(true));
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        before = SavedMemories();
        ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
        EXPECT_FALSE(Shows(Tree(), "label_Mouse_Unapplied"));
        ASSERT_NO_FATAL_FAILURE(edit());
        ASSERT_TRUE(Click("btn_Mouse_Apply"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("popApplyProgress"); }));
        KillNow();
        saved = ProgramFile(kVx4Config);

        UseDevices(WithStall(false));
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
        const std::string hint = ShippedText("lan_en.ini", "MouseUI", "unapplied_hint");
        ASSERT_FALSE(hint.empty());
        EXPECT_TRUE(WaitFor([&](const UiTree& t) { return TextOf(t, "label_Mouse_Unapplied") == hint; }))
            << "no hint that the mouse may not hold the settings";
    }
    // An Apply that ends writes the VX4 alone and takes the hint away.
    void ApplyEndsTheHint(const Memories& before) {
        ASSERT_NO_FATAL_FAILURE(ApplyAndWaitForSave("DEMO-VX4"));
        EXPECT_TRUE(WaitFor([](const UiTree& t) { return !Shows(t, "label_Mouse_Unapplied"); }));
        ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    }
};

// An edit of the VX4 not applied, a look at the VX2 Pro, back to the VX4:
// the edit is still there, nothing was written anywhere meanwhile, and
// Apply writes it to the VX4 alone.
TEST_F(MousePageStateJourney, BrislingJourneyKeepsAMousesUnappliedEditWhileAnotherMouseIsShown) {
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    ASSERT_TRUE(Click("opt_mouse_adv"));
    // The current level, moved to the slider's other end.
    std::string level;
    std::string shipped;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        for (int n = 0; main && n < 6; ++n) {
            const UiControl* option = main->Find("chk_MouseAdv_SelDPI" + std::to_string(n));
            if (option && option->selected == std::optional<bool>(true) && !option->text.empty()) {
                level = option->name;
                shipped = option->text;
                return true;
            }
        }
        return false;
    })) << "no current DPI level";
    const auto slider = Control("btn_MouseAdv_DpiSlider");
    ASSERT_TRUE(slider);
    const bool atTheTop = "/" + shipped == TextOf(Tree(), "lab_MouseAdv_DpiSliderMax");
    ASSERT_TRUE(ClickAt(atTheTop ? slider->rect.left + 2 : slider->rect.right - 2, slider->rect.CentreY()));
    std::string edited;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        edited = TextOf(t, level);
        return !edited.empty() && edited != shipped;
    })) << "the level kept "
        << shipped;

    const Memories before = SavedMemories();
    const std::string configBefore = ProgramFile(kVx4Config);
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX2 Pro"));
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    ASSERT_TRUE(Click("opt_mouse_adv"));
    EXPECT_TRUE(WaitFor([&](const UiTree& t) { return TextOf(t, level) == edited; }))
        << "the edit was dropped: the level shows " << TextOf(Tree(), level);
    Screenshot("journey-unapplied-edit-kept.png");
    EXPECT_EQ(SavedMemories(), before) << "a device was written without Apply";
    EXPECT_EQ(ProgramFile(kVx4Config), configBefore);

    ASSERT_NO_FATAL_FAILURE(ApplyAndWaitForSave("DEMO-VX4"));
    ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    EXPECT_NE(ProgramFile(kVx4Config), configBefore);
    EXPECT_FALSE(Shows(Tree(), "label_Mouse_Unapplied"));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The program is killed while the VX4 hangs in the middle of an Apply. The
// next start shows the page with the settings the user wanted and says
// they are not on the mouse; an Apply writes them and the hint goes.
TEST_F(MousePageStateJourney, BrislingJourneyKilledDuringAnApplySaysTheSettingsAreNotOnTheMouse) {
    Memories before;
    std::string configBefore;
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(KillDuringAnApplyAndStartAgain(
        [&] {
            ASSERT_TRUE(Click("opt_mouse_adv"));
            ASSERT_TRUE(WaitFor([&] { return Control("opt_MouseAdv_Rate1").has_value(); }));
            ASSERT_TRUE(Click("opt_MouseAdv_Rate1"));
            configBefore = ProgramFile(kVx4Config);
        },
        before, saved));
    EXPECT_NE(saved, configBefore) << "the settings file was not saved for the Apply";
    ASSERT_TRUE(Click("opt_mouse_adv"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* rate = main ? main->Find("opt_MouseAdv_Rate1") : nullptr;
        return rate && rate->selected == std::optional<bool>(true);
    })) << "the settings wanted were lost";
    Screenshot("journey-killed-apply-hint.png");
    EXPECT_EQ(SavedMemories(), before) << "a device changed without an Apply";
    EXPECT_EQ(ProgramFile(kVx4Config), saved);

    ASSERT_NO_FATAL_FAILURE(ApplyEndsTheHint(before));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The same with nothing edited: the settings file already holds what the
// mouse was last given, and the Apply the program is killed in still leaves
// the next start saying the mouse may not hold them, until an Apply ends.
TEST_F(MousePageStateJourney, BrislingJourneyKilledDuringAnApplyOfUnchangedSettingsSaysSoToo) {
    Memories before;
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(KillDuringAnApplyAndStartAgain([] {}, before, saved));
    Screenshot("journey-killed-unchanged-apply-hint.png");
    EXPECT_EQ(SavedMemories(), before) << "a device changed without an Apply";
    EXPECT_EQ(ProgramFile(kVx4Config), saved);

    ASSERT_NO_FATAL_FAILURE(ApplyEndsTheHint(before));
    EXPECT_EQ(ProgramFile(kVx4Config), saved);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// English to Chinese in the settings window while the lighting tab shows:
// the effect button, the background-light label and the sound switch's
// tooltip follow at once, and nothing but the language changes.
TEST_F(MousePageStateJourney, BrislingJourneySwitchedToChineseShowsTheLightingTabInChinese) {
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !TextOf(t, "btn_MouseLed_LedModeBut").empty(); }));
    const UiTree english = Tree();
    const std::string effect = TextOf(english, "btn_MouseLed_LedModeBut");
    // The effect shown is one of the English list's names.
    std::string effectKey;
    for (int mode = 0; mode < 14 && effectKey.empty(); ++mode)
        if (ShippedText("lan_en.ini", "MouseUI", "led_mode" + std::to_string(mode)) == effect)
            effectKey = "led_mode" + std::to_string(mode);
    ASSERT_FALSE(effectKey.empty()) << "the effect button shows " << effect;
    EXPECT_EQ(TextOf(english, "label_mouseBk"), ShippedText("lan_en.ini", "Mouse", "mouseBk_text"));
    ASSERT_TRUE(Control("SoundOpt"));
    EXPECT_EQ(Control("SoundOpt")->tooltip, ShippedText("lan_en.ini", "Mouse", "sound_mode"));
    const Memories before = SavedMemories();
    const std::string configBefore = ProgramFile(kVx4Config);

    ASSERT_NO_FATAL_FAILURE(SwitchLanguage("lan_cn"));

    EXPECT_TRUE(WaitFor([&](const UiTree& t) {
        return TextOf(t, "btn_MouseLed_LedModeBut") == ShippedText("lan_cn.ini", "MouseUI", effectKey) &&
               TextOf(t, "label_mouseBk") == ShippedText("lan_cn.ini", "Mouse", "mouseBk_text");
    })) << "effect: "
        << TextOf(Tree(), "btn_MouseLed_LedModeBut")
        << ", background light: " << TextOf(Tree(), "label_mouseBk");
    ASSERT_TRUE(Control("SoundOpt"));
    EXPECT_EQ(Control("SoundOpt")->tooltip, ShippedText("lan_cn.ini", "Mouse", "sound_mode"));
    Screenshot("journey-lighting-tab-chinese.png");
    EXPECT_EQ(IniValue("res/Set.ini", "Set", "Language"), "0");
    EXPECT_EQ(SavedMemories(), before);
    EXPECT_EQ(ProgramFile(kVx4Config), configBefore);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The key panel left open on the keys' tab while the lighting tab shows
// (where the sound switch and its box are): a switch to Chinese there names
// the panel's functions in Chinese when the keys' tab shows again, and its
// combination field says "key combination" in Chinese too.
TEST_F(MousePageStateJourney, BrislingJourneySwitchedToChineseOnTheLightingTabNamesTheOpenKeyPanelInChinese) {
    // The mouse functions' list: its rows' codes, in order, and each code's
    // names in the two languages.
    std::vector<int> codes;
    const std::string list = ReadText(fs::path(SOURCE_ROOT) / "res/MouseKey/ListMouse.xml");
    const std::regex row(R"(name="MouseKey_(\d+)_)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), row); it != std::sregex_iterator(); ++it)
        codes.push_back(std::stoi((*it)[1]));
    ASSERT_FALSE(codes.empty());
    const nlohmann::json names =
        ReadJson(fs::path(SOURCE_ROOT) / "res/MouseDock/Language/LanguageText.json")["MouseFunctionText"];
    const auto namesIn = [&](int language) {
        std::vector<std::string> out;
        for (const int code : codes)
            out.push_back(names[std::to_string(code)][language].get<std::string>());
        return out;
    };
    const auto rows = [&](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* c = main ? main->Find("list_MouseKey_Mouse") : nullptr;
        return c ? c->items : std::vector<std::string>();
    };

    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    const Memories before = SavedMemories();
    const std::string configBefore = ProgramFile(kVx4Config);
    ASSERT_TRUE(Click("btn_MouseKey_Click0"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return rows(t) == namesIn(1); }))
        << testing::PrintToString(rows(Tree()));
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !Shows(t, "list_MouseKey_Mouse"); }));
    ASSERT_NO_FATAL_FAILURE(SwitchLanguage("lan_cn"));
    ASSERT_TRUE(Click("opt_mouse_keys"));
    EXPECT_TRUE(WaitFor([&](const UiTree& t) { return rows(t) == namesIn(0); }))
        << testing::PrintToString(rows(Tree()));
    if (const auto combination = Control("SetRecordKey")) {
        EXPECT_EQ(combination->text, ShippedText("lan_cn.ini", "Mouse", "text_combo"));
    }
    Screenshot("journey-key-panel-chinese.png");
    EXPECT_EQ(SavedMemories(), before);
    EXPECT_EQ(ProgramFile(kVx4Config), configBefore);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The lighting follows a tone the desktop plays: the spectrum shows its
// pillars. With "follow the sound" unticked the lighting stops following,
// and the view goes back to its empty look instead of keeping the last
// picture.
TEST_F(MousePageStateJourney, BrislingJourneySpectrumEmptiesWhenTheLightingStopsFollowingTheSound) {
    testsupport::PrivateSoundServer server;
    if (!server.Running())
        GTEST_SKIP() << "the pulseaudio program is not installed";
    testsupport::Tone tone(server.Address(), 0.5f);
    SetEnv("PULSE_SERVER", server.Address());
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_TRUE(WaitFor([&] { return tone.Playing(); })) << "the sound server took no tone";
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(Click("SoundOpt"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "SpectrumView") && Shows(t, "check_sound"); }))
        << "no sound page; box: " << MessageBoxText();
    if (!Control("check_sound")->selected.value_or(false)) {
        ASSERT_TRUE(Click("check_sound"));
    }
    const ScreenRect view = Control("SpectrumView")->rect;
    ASSERT_TRUE(WaitFor([&] { return PillarShown(view); })) << "the spectrum shows no pillar";
    Screenshot("journey-spectrum-following.png");
    ASSERT_TRUE(Click("check_sound"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* follow = main ? main->Find("check_sound") : nullptr;
        return follow && follow->selected == std::optional<bool>(false);
    }));
    EXPECT_TRUE(WaitFor([&] { return !PillarShown(view); })) << "the last picture stays";
    Screenshot("journey-spectrum-stopped.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The list of lighting effects opened from its button closes on Escape, on
// a click elsewhere, on a switch to another tab, and before the sound
// switch's message box; none of that picks an effect.
TEST_F(MousePageStateJourney, BrislingJourneyTheListOfEffectsClosesAsADropDownList) {
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_NO_FATAL_FAILURE(ShowMouse("Zel VX4"));
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !TextOf(t, "btn_MouseLed_LedModeBut").empty(); }));
    const std::string effect = TextOf(Tree(), "btn_MouseLed_LedModeBut");
    const Memories before = SavedMemories();
    const std::string configBefore = ProgramFile(kVx4Config);
    const auto open = [&] {
        return Click("btn_MouseLed_LedModeBut") &&
               WaitFor([](const UiTree& t) { return Shows(t, "btn_MouseLed_LedMode"); });
    };
    const auto closed = [&] {
        return WaitFor([](const UiTree& t) { return !Shows(t, "btn_MouseLed_LedMode"); });
    };

    ASSERT_TRUE(open());
    Screenshot("journey-effect-list-open.png");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(closed()) << "Escape left the list open";

    ASSERT_TRUE(open());
    ASSERT_TRUE(Click("lab_mouse_name"));
    EXPECT_TRUE(closed()) << "a click elsewhere left the list open";

    ASSERT_TRUE(open());
    ASSERT_TRUE(Click("opt_mouse_adv"));
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "btn_MouseLed_LedModeBut"); }));
    EXPECT_FALSE(Shows(Tree(), "btn_MouseLed_LedMode")) << "the list stayed open across the tab switch";

    // The sound switch: without a sound server a message box says so; the
    // list is not over it (nor anywhere).
    ASSERT_TRUE(open());
    ASSERT_TRUE(Click("SoundOpt"));
    EXPECT_TRUE(closed()) << "the list stayed open with the sound switch";
    if (Tree().Shown("MsgWnd")) {
        Screenshot("journey-effect-list-sound-box.png");
        ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));
    }

    EXPECT_EQ(TextOf(Tree(), "btn_MouseLed_LedModeBut"), effect);
    EXPECT_EQ(SavedMemories(), before);
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ProgramFile(kVx4Config), configBefore);
}

} // namespace
