// Brisling's mouse page as a person uses it: a macro bound to a button by
// its drop lists, an export named without its extension, the file dialogs
// on a desktop without a session bus, the factory reset
// of an untouched mouse, the menus and lists that stay inside the window, a
// close without a notification area, and the lighting preview. Each journey
// checks where the outcome lands: the mouse's saved memory, the program
// folder's files, the windows and the texts on screen.
#include "journeys/JourneyTestNames.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// X11 last: its macros would spoil the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "support/NamedWindow.h"

namespace {

// Whether the main window shows a control of that name.
bool Shows(const UiTree& t, const char* name) {
    const UiWindow* main = t.Window(kBrislingMain);
    return main && main->Find(name);
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// An X connection of the test's own: top-level windows by name, and a
// stand-in for a desktop's notification area (the owner of the screen's
// tray selection).
class TestDisplay {
public:
    TestDisplay() : d_(XOpenDisplay(nullptr)) {}
    ~TestDisplay() {
        if (!d_)
            return;
        if (tray_)
            XDestroyWindow(d_, tray_);
        XCloseDisplay(d_);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool Open() const { return d_ != nullptr; }
    // A mapped window anywhere under the root named `name`.
    bool HasWindowNamed(const std::string& name) { return testsupport::FindViewableWindow(d_, name) != 0; }
    // Puts the pointer in the middle of that window: without a window
    // manager the keyboard goes to the window under the pointer.
    bool PointAt(const std::string& name) {
        testsupport::XErrorTrap trap(d_);
        const ::Window w = testsupport::FindViewableWindow(d_, DefaultRootWindow(d_), name);
        XWindowAttributes attrs{};
        if (!w || !XGetWindowAttributes(d_, w, &attrs))
            return false;
        XWarpPointer(d_, 0, w, 0, 0, 0, 0, attrs.width / 2, attrs.height / 2);
        return true;
    }
    void OwnTray() {
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d_));
        tray_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d_, XInternAtom(d_, selection.c_str(), False), tray_, CurrentTime);
        XSync(d_, False);
    }

private:
    Display* d_;
    ::Window tray_ = 0;
};

class MousePageJourney : public Journey {
protected:
    // Brisling in a language, on the VX4's page.
    void OpenVx4(int language = 1) {
        WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, language));
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        std::string tile;
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            if (const UiWindow* main = t.Window(MainClass()))
                for (const UiControl& c : main->controls)
                    if (c.visible && c.name.rfind("btn_display", 0) == 0 &&
                        c.tooltip.find("VX4") != std::string::npos)
                        tile = c.name;
            return !tile.empty();
        })) << "no tile for the VX4";
        ASSERT_TRUE(Click(tile));
        ASSERT_TRUE(WaitFor([](const UiTree& t) {
            const UiWindow* main = t.Window(kBrislingMain);
            return main && main->Find("btn_Mouse_Apply") && main->Find("btn_Mouse_Apply")->enabled &&
                   main->Find("lab_mouse_name") && !main->Find("lab_mouse_name")->text.empty();
        })) << "the mouse page did not open";
    }
    fs::path DeviceConfig(const char* file) const {
        return ProgramFolder() / "res/MouseDock/DemoMouseV4/Config" / file;
    }
    std::string Text(const std::string& name) {
        const auto c = Control(name);
        return c ? c->text : std::string();
    }
    // Apply, and wait until the progress window is gone and the mouse has
    // saved something other than what it held before.
    bool ApplyAndWait(const Memories& before) {
        if (!Click("btn_Mouse_Apply"))
            return false;
        return WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && SavedMemory(kMouse).has_value() &&
                   SavedMemory(kMouse) != before.at(kMouse);
        });
    }
    // Apply, then the button's function code in the settings file is
    // `code`, the mouse wrote something and no other device changed; the
    // program ends in order.
    void ExpectButtonAppliedAs(const Memories& before, const std::string& button, int code) {
        ASSERT_TRUE(ApplyAndWait(before)) << Stderr();
        const nlohmann::json settings = ReadJson(DeviceConfig("MouseConfig.json"));
        ASSERT_TRUE(settings.is_object());
        EXPECT_EQ(settings["mouseconfig"]["mousekey"][button][0], code);
        EXPECT_FALSE(ChangedAddresses(kMouse, before, SavedMemories()).empty());
        ExpectOnlyChanged(before, SavedMemories(), kMouse);
        EXPECT_EQ(Stop(), 0) << Stderr();
    }
    // A "More" menu item.
    bool MenuItem(const std::string& item) {
        if (!Click("btn_Mouse_More") || !WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }))
            return false;
        return Click("MenuWnd", item);
    }
};

// A macro group and a macro picked from the key panel's drop lists bind
// the macro to the button: the button shows it, the settings file holds
// it and Apply writes it into the mouse.
TEST_F(MousePageJourney, AMacroPickedFromTheDropListsIsBoundAndWritten) {
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    const Memories before = SavedMemories();
    ASSERT_TRUE(Click("btn_MouseKey_Click4"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "ver_mousekeysel"); }));
    ASSERT_TRUE(Click("opt_KBSet_Macro"));
    ASSERT_TRUE(Click("btn_MouseKey_MacroGroupVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "mac_grp_list_items"); }));
    // The fields and the open list lie inside the panel's macro page, and
    // the list's border is drawn on all sides (its right edge was cut off).
    const auto page = Control("keypanel_macro");
    const auto list = Control("macrogrp_list_layout");
    ASSERT_TRUE(page && list);
    for (const char* name : {"btn_MouseKey_MacroGroupVal", "btn_MouseKey_MacroVal", "macrogrp_list_layout"}) {
        const auto field = Control(name);
        ASSERT_TRUE(field) << name;
        EXPECT_GE(field->rect.left, page->rect.left) << name;
        EXPECT_LE(field->rect.right, page->rect.right) << name;
    }
    const std::uint32_t edge = PixelAt(list->rect.right - 1, (list->rect.top + list->rect.bottom) / 2);
    EXPECT_TRUE((edge & 0xFF) > 0xC0 && (edge >> 16 & 0xFF) < 0x40)
        << "the list's right border is not drawn: pixel " << std::hex << edge;
    const std::string group = Control("mac_grp_list_items")->text;
    ASSERT_TRUE(Click("mac_grp_list_items")); // the first group
    ASSERT_TRUE(WaitFor([&] { return Text("btn_MouseKey_MacroGroupVal") == group; }))
        << "the group field shows \"" << Text("btn_MouseKey_MacroGroupVal") << "\"";
    ASSERT_TRUE(Click("btn_MouseKey_MacroVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "mac_list_items"); }));
    const std::string macro = Control("mac_list_items")->text;
    ASSERT_TRUE(Click("mac_list_items")); // the group's first macro
    ASSERT_TRUE(WaitFor([&] { return Text("btn_MouseKey_Click4") == "M:" + macro; }))
        << "the button shows \"" << Text("btn_MouseKey_Click4") << "\"";
    EXPECT_EQ(Text("btn_MouseKey_MacroVal"), macro);
    Screenshot("journey-key-panel-macro-bound.png");

    ExpectButtonAppliedAs(before, "btn_MouseKey_Click4", 50);
}

// A group name too long for the key panel's group list is shown on one line
// in its row, cut short (it broke into two lines, each half cut off by the
// row's edges).
TEST_F(MousePageJourney, ALongGroupNameIsOneLineInTheKeyPanelsList) {
    nlohmann::json macros = ReadJson(fs::path(SOURCE_ROOT) / "res/MacroDock/MacroData/macroConfig.json");
    ASSERT_TRUE(macros.is_object());
    const std::string name = "A very long group name for my favourite shooter game";
    macros["MacroGrpInfo"][0]["GrpName"] = std::vector<int>(name.begin(), name.end());
    WriteProgramFile("res/MacroDock/MacroData/macroConfig.json", macros.dump(4));
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    ASSERT_TRUE(Click("btn_MouseKey_Click4"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "ver_mousekeysel"); }));
    ASSERT_TRUE(Click("opt_KBSet_Macro"));
    ASSERT_TRUE(Click("btn_MouseKey_MacroGroupVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "mac_grp_list_items"); }));
    Screenshot("journey-key-panel-long-group-name.png");
    const auto row = Control("mac_grp_list_items");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, name);
    // Text is light on the row's dark ground: the bands along the row's top
    // and bottom edges hold none of it.
    const auto bright = [&](int y) {
        for (int x = row->rect.left + 2; x < row->rect.right - 2; ++x) {
            const std::uint32_t p = PixelAt(x, y);
            if (std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0xA0)
                return true;
        }
        return false;
    };
    for (int y : {row->rect.top + 1, row->rect.top + 2, row->rect.bottom - 3, row->rect.bottom - 2})
        EXPECT_FALSE(bright(y)) << "text cut by the row's edge at y " << y - row->rect.top;
    EXPECT_TRUE(bright((row->rect.top + row->rect.bottom) / 2)) << "no text in the row's middle";
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// A key combination pressed into the key panel's recorder is bound to the
// button and written. Until a combination is recorded, Confirm is shown
// disabled on a plain ground (it was the bright ground of a usable button
// with its text nearly unreadable).
TEST_F(MousePageJourney, AKeyCombinationPressedIntoTheRecorderIsBoundAndWritten) {
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    const Memories before = SavedMemories();
    ASSERT_TRUE(Click("btn_MouseKey_Click4"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "ver_mousekeysel"); }));
    ASSERT_TRUE(Click("opt_MouseKey_Keyboard"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "BtnRecordConfirm"); }));
    const auto confirm = Control("BtnRecordConfirm");
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->enabled);
    constexpr std::uint32_t kRaised = 0x272B33, kAccent = 0x00A2E8;
    const auto ground = [&] {
        const auto c = Control("BtnRecordConfirm");
        return c ? PixelAt(c->rect.left + 4, c->rect.top + 4) : 0u;
    };
    EXPECT_EQ(ground(), kRaised) << std::hex << "a disabled Confirm's ground";

    ASSERT_TRUE(Click("SetRecordKey"));
    ASSERT_TRUE(Chord({XK_Control_L, XK_Shift_L, XK_a}));
    ASSERT_TRUE(WaitFor([&] { return Text("SetRecordKey") == "Ctrl+Shift+A"; }))
        << "the recorder shows \"" << Text("SetRecordKey") << "\"";
    ASSERT_TRUE(Click("SetRecordKey"));
    ASSERT_TRUE(WaitFor([&] {
        const auto c = Control("BtnRecordConfirm");
        return c && c->enabled;
    }));
    EXPECT_EQ(ground(), kAccent) << std::hex << "a usable Confirm's ground";
    Screenshot("journey-key-combination-recorded.png");
    ASSERT_TRUE(Click("BtnRecordConfirm"));
    ASSERT_TRUE(WaitFor([&] { return Text("btn_MouseKey_Click4") == "'Ctrl+Shift+A'"; }))
        << "the button shows \"" << Text("btn_MouseKey_Click4") << "\"";

    ExpectButtonAppliedAs(before, "btn_MouseKey_Click4", 100);
}

// A name typed without the format's extension: the save dialog adds its
// ".Config", the export adds ".Mouse" once; no box follows an export that
// worked (none is given for it).
TEST_F(MousePageJourney, AnExportNamedWithoutItsExtensionGetsItOnce) {
    TestDisplay x;
    ASSERT_TRUE(x.Open());
    // Started in a folder of the person's own: the dialog opens there, and
    // the name typed (no whole path: that has the dialog list the other
    // folders of /tmp as it is typed) lands there, not in the program folder.
    const fs::path start = Root() / "documents";
    fs::create_directories(start);
    SetStartFolder(start);
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    ASSERT_TRUE(MenuItem("Export"));
    ASSERT_TRUE(WaitFor([&] { return x.HasWindowNamed("Save"); })) << "no save dialog";
    ASSERT_TRUE(x.PointAt("Save"));
    ASSERT_TRUE(Type("vx4export"));
    ASSERT_TRUE(Key(XK_Return));
    const fs::path written = start / "vx4export.Mouse.Config";
    // The dialog makes its Save button usable a moment after the name is
    // typed, and ignores an Enter before that (a slow run sees it): as a
    // person would, Enter is pressed again when the dialog stays.
    if (!WaitFor([&] { return fs::exists(written) || !x.HasWindowNamed("Save"); },
                 std::chrono::seconds(15))) {
        ASSERT_TRUE(Key(XK_Return));
    }
    ASSERT_TRUE(WaitFor([&] { return fs::exists(written) && !x.HasWindowNamed("Save"); })) << Stderr();
    EXPECT_FALSE(fs::exists(start / "vx4export.Config.Mouse.Config"));
    EXPECT_FALSE(fs::exists(start / "vx4export.Config"));
    EXPECT_FALSE(fs::exists(ProgramFolder() / "vx4export.Mouse.Config"));
    const nlohmann::json exported = ReadJson(written);
    ASSERT_TRUE(exported.is_object());
    EXPECT_TRUE(exported.contains("MouseName"));
    EXPECT_EQ(exported["mouseconfig"], ReadJson(DeviceConfig("MouseConfig.json"))["mouseconfig"]);
    EXPECT_FALSE(Tree().Shown("MsgWnd"));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// An import typed into its dialog, as a person who knows the file's path
// would: GTK says nothing on stderr, the "Not on the mouse yet" hint waits
// until a file has been chosen (it does not stand behind the open dialog),
// and the file's settings reach the settings file and the mouse.
TEST_F(MousePageJourney, AnImportTypedIntoItsDialogLeavesGtkQuietAndTheHintWaitsForTheChoice) {
    TestDisplay x;
    ASSERT_TRUE(x.Open());
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    const Memories before = SavedMemories();
    // The mouse's own settings with another fire interval, named for it.
    nlohmann::json exchange = ReadJson(DeviceConfig("MouseConfig.json"));
    ASSERT_TRUE(exchange.is_object());
    ASSERT_NE(exchange["mouseconfig"]["mouseadv"]["firevalue"], 600);
    exchange["mouseconfig"]["mouseadv"]["firevalue"] = 600;
    exchange["MouseName"] = nlohmann::json::array();
    for (const char c : Text("lab_mouse_name"))
        exchange["MouseName"].push_back(static_cast<int>(c));
    const fs::path file = Root() / "vx4.Mouse.Config";
    std::ofstream(file) << exchange.dump(4);
    ASSERT_FALSE(Control("label_Mouse_Unapplied"));

    ASSERT_TRUE(MenuItem("Import"));
    ASSERT_TRUE(WaitFor([&] { return x.HasWindowNamed("Open"); })) << "no open dialog";
    EXPECT_FALSE(Control("label_Mouse_Unapplied")) << "the hint shows while nothing was chosen";
    Screenshot("journey-import-dialog-open.png");
    ASSERT_TRUE(x.PointAt("Open"));
    ASSERT_TRUE(Type(file.string()));
    ASSERT_TRUE(Key(XK_Return));
    // As with the save dialog, keys the dialog is not ready for are lost (a
    // slow run sees it): as a person would when the dialog stays, the path
    // is typed again over what its location field holds, then Enter.
    for (int again = 0; again < 3 && !WaitFor([&] { return !x.HasWindowNamed("Open"); }, std::chrono::seconds(15));
         ++again) {
        ASSERT_TRUE(Chord({XK_Control_L, XK_l}));
        ASSERT_TRUE(Type(file.string()));
        ASSERT_TRUE(Key(XK_Return));
    }
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !x.HasWindowNamed("Open") && !t.Shown("popApplyProgress") &&
               SavedMemory(kMouse) != before.at(kMouse);
    })) << "the import did not reach the mouse\n"
        << Stderr();
    EXPECT_EQ(ReadJson(DeviceConfig("MouseConfig.json"))["mouseconfig"]["mouseadv"]["firevalue"], 600);
    EXPECT_FALSE(Control("label_Mouse_Unapplied")); // the Apply after the import took it
    ExpectOnlyChanged(before, SavedMemories(), kMouse);
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(Stderr().find("CRITICAL"), std::string::npos) << Stderr();
    EXPECT_EQ(Stderr().find("Gtk-"), std::string::npos) << Stderr();
}

// A desktop session without a session bus (no address, no bus socket in
// the runtime folder): the Import and the Export dialogs open and close,
// twice each, and the program says nothing on stderr (GTK's file chooser
// keeps its settings without trying to start a bus).
TEST_F(MousePageJourney, TheFileDialogsWithoutASessionBusLeaveStderrQuiet) {
    TestDisplay x;
    ASSERT_TRUE(x.Open());
    SetEnv("DBUS_SESSION_BUS_ADDRESS", "");
    SetEnv("GSETTINGS_BACKEND", "");
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    const Memories before = SavedMemories();
    const std::string settings = ReadText(DeviceConfig("MouseConfig.json"));
    for (int round = 0; round < 2; ++round)
        for (const auto& [item, title] : {std::pair{"Import", "Open"}, std::pair{"Export", "Save"}}) {
            ASSERT_TRUE(MenuItem(item));
            ASSERT_TRUE(WaitFor([&] { return x.HasWindowNamed(title); })) << "no dialog for " << item;
            ASSERT_TRUE(x.PointAt(title));
            ASSERT_TRUE(Key(XK_Escape));
            ASSERT_TRUE(WaitFor([&] { return !x.HasWindowNamed(title); })) << "the dialog stayed";
        }
    // The page still answers.
    ASSERT_TRUE(Click("opt_mouse_adv"));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(Stderr(), "");
    EXPECT_EQ(ReadText(DeviceConfig("MouseConfig.json")), settings);
    EXPECT_EQ(SavedMemories(), before);
}

// "Restore factory settings" on an untouched mouse gives what the program
// shipped: the settings file is the shipped one and the mouse holds what
// an Apply of the untouched settings wrote (buttons 6 and 7 keep their
// functions, the recorded combination keeps its stream).
TEST_F(MousePageJourney, AFactoryResetOfAnUntouchedMouseKeepsTheShippedSettings) {
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    const std::string shown6 = Text("btn_MouseKey_Click5");
    const std::string shown7 = Text("btn_MouseKey_Click6");
    const Memories fresh = SavedMemories();
    ASSERT_TRUE(ApplyAndWait(fresh)) << Stderr();
    const Memories applied = SavedMemories();

    // The reset ends in an Apply of its own: the mouse saves again.
    const fs::path state = StateFolder() / (std::string(kMouse) + ".state");
    ASSERT_TRUE(fs::exists(state));
    const auto saved = fs::last_write_time(state);
    ASSERT_TRUE(MenuItem("Reset"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        std::error_code ec;
        return !t.Shown("popApplyProgress") && !t.Shown("MenuWnd") && fs::last_write_time(state, ec) != saved;
    })) << Stderr();
    EXPECT_EQ(ReadJson(DeviceConfig("MouseConfig.json")),
              ReadJson(fs::path(SOURCE_ROOT) / "res/MouseDock/DemoMouseV4/Config/MouseConfig.json"));
    EXPECT_EQ(Text("btn_MouseKey_Click5"), shown6);
    EXPECT_EQ(Text("btn_MouseKey_Click6"), shown7);
    EXPECT_EQ(Stop(), 0) << Stderr();
    // The same image as the Apply of the untouched settings, but for the
    // two bytes of the random number every image carries.
    const Memories reset = SavedMemories();
    for (std::size_t address : ChangedAddresses(kMouse, applied, reset))
        EXPECT_TRUE(address == 3968 || address == 3969) << "address " << address;
}

// The "More" menu and the profile list stay inside the main window (and
// the screen), in English and in Chinese.
class MenuJourney : public MousePageJourney, public ::testing::WithParamInterface<int> {};

TEST_P(MenuJourney, TheMoreMenuAndTheProfileListStayInsideTheWindow) {
    const int language = GetParam();
    const std::string suffix = language == 1 ? "en" : "zh";
    ASSERT_NO_FATAL_FAILURE(OpenVx4(language));
    ASSERT_TRUE(Click("btn_Mouse_More"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    const UiTree tree = Tree();
    const UiWindow* main = tree.Window(kBrislingMain);
    const UiWindow* menu = tree.Window("MenuWnd");
    ASSERT_TRUE(main && menu);
    EXPECT_TRUE(Inside(menu->rect, main->rect)) << "menu " << menu->rect.top << ".." << menu->rect.bottom
                                                << ", window " << main->rect.top << ".." << main->rect.bottom;
    for (const char* item : {"Import", "Export", "Reset"}) {
        const UiControl* c = menu->Find(item);
        ASSERT_TRUE(c) << item;
        EXPECT_FALSE(c->text.empty()) << item;
        EXPECT_TRUE(Inside(c->rect, menu->rect)) << item;
    }
    Screenshot("journey-more-menu-" + suffix + ".png");
    // A click elsewhere closes the menu.
    ASSERT_TRUE(Click("lab_mouse_name"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MenuWnd"); }));

    ASSERT_TRUE(Click("opt_mouse_adv"));
    ASSERT_TRUE(Click("btn_Mouse_SelProfile"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("ComboWnd"); }));
    const UiTree open = Tree();
    const UiWindow* list = open.Window("ComboWnd");
    ASSERT_TRUE(list && open.Window(kBrislingMain));
    EXPECT_TRUE(Inside(list->rect, open.Window(kBrislingMain)->rect));
    Screenshot("journey-profile-list-" + suffix + ".png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuJourney, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "English" : "Chinese");
                         });

// A desktop without a notification area (Xvfb has none): closing the
// window minimises it, so it stays reachable; once a notification area is
// there, closing hides the window to it.
TEST_F(MousePageJourney, ClosingWithoutANotificationAreaKeepsTheWindowReachable) {
    TestDisplay x;
    ASSERT_TRUE(x.Open());
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    ASSERT_TRUE(Click("btn_close"));
    EXPECT_TRUE(Running());
    const UiTree after = Tree();
    ASSERT_TRUE(after.answered);
    EXPECT_TRUE(after.Shown(kBrislingMain)) << "the window went where no one can reach it";

    x.OwnTray();
    ASSERT_TRUE(Click("btn_close"));
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.answered && !t.Shown(kBrislingMain); }))
        << "with a notification area the window hides to it";
    EXPECT_TRUE(Running());
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The lighting preview: with the background light off the mouse picture of
// the lighting page shows the lighting mode's light (the accent blue of the
// demo pictures), for the mode the user picks too.
TEST_F(MousePageJourney, TheLightingPageShowsTheModesPreview) {
    ASSERT_NO_FATAL_FAILURE(OpenVx4());
    ASSERT_TRUE(Click("opt_mouse_light"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return Shows(t, "gif_light2"); }));
    const auto lit = [&](const std::string& file) {
        const fs::path png = Screenshot(file);
        const UiTree t = Tree();
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* preview = main ? main->Find("gif_light2") : nullptr;
        cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
        int count = 0;
        if (preview && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            const unsigned char* data = cairo_image_surface_get_data(image);
            const int stride = cairo_image_surface_get_stride(image);
            const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
            for (int y = preview->rect.top - main->rect.top; y < preview->rect.bottom - main->rect.top; ++y)
                for (int x = preview->rect.left - main->rect.left; x < preview->rect.right - main->rect.left;
                     ++x) {
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const std::uint32_t p =
                        *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    if (b > 180 && g > 100 && r < 80) // the accent blue of the lights
                        ++count;
                }
        }
        cairo_surface_destroy(image);
        return count;
    };
    EXPECT_GT(lit("journey-lighting-preview.png"), 50) << "no light on the preview";
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
