// What a person is told, and only that: a start of a program folder that
// exists prints nothing but the demo notice; the close button's tooltip
// says what closing does and shows whole on the screen; without a device
// the cover's and the box's buttons stand clear of every other; a first
// start that cannot make the program folder says so on the screen; "start
// with the desktop" that cannot be written does not stay ticked, nor does
// an option that a full disk keeps out of Set.ini.
#include "journeys/JourneyTestNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// X11 last: its macros would spoil the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "support/NamedWindow.h"

namespace {

const char* NameOf(Program program) {
    return program == Program::Brisling ? "brisling" : "wrenfold";
}

class QuietStartJourney : public Journey, public ::testing::WithParamInterface<Program> {};

// The program's log file as a pipe nobody reads until the test lets it:
// the log's writer waits in its open while the window comes up, as a slow
// disk or a busy machine can keep it waiting. What the program prints in
// the meantime is what a start that loses that race prints.
class HeldLogFile {
public:
    explicit HeldLogFile(fs::path path) : path_(std::move(path)) {
        std::error_code ec;
        fs::remove(path_, ec); // the log of an earlier start
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    ~HeldLogFile() { Text(); }
    HeldLogFile(const HeldLogFile&) = delete;
    HeldLogFile& operator=(const HeldLogFile&) = delete;

    bool Made() const { return made_; }
    // The writer's open goes through; what it writes is kept.
    void Release() {
        reader_ = std::thread([this] {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC); // until a writer opens
            opened_ = true;
            if (fd < 0)
                return;
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;)
                if (n > 0)
                    text_.append(buffer, static_cast<std::size_t>(n));
                else if (errno != EINTR)
                    break;
            ::close(fd);
        });
    }
    // Everything written, once the program has ended (a writer that never
    // came is stood in for, so that the reader ends).
    std::string Text() {
        if (!reader_.joinable())
            return text_;
        while (!opened_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                break;
            }
            std::this_thread::yield();
        }
        reader_.join();
        return text_;
    }

private:
    fs::path path_;
    bool made_ = false;
    std::atomic<bool> opened_{false};
    std::string text_;
    std::thread reader_;
};

// The first start makes the program folder and says so; the next start
// finds it, and no device that never saved is news: each prints the demo
// notice and nothing on stderr. The second start's log file opens only
// once the window shows: what the start prints meanwhile (the catalogue's
// "Start Unzip...") still goes to the log, not to stderr.
TEST_P(QuietStartJourney, ASeededStartPrintsOnlyTheDemoNotice) {
    const std::string notice = std::string(NameOf(GetParam())) + ": HID transport sim: demo devices from " +
                               DevicesFile().string() + "\n";
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(
        Stdout().rfind(std::string(NameOf(GetParam())) + ": program folder " + ProgramFolder().string(), 0),
        0u)
        << Stdout();
    EXPECT_NE(Stdout().find(notice), std::string::npos) << Stdout();
    EXPECT_EQ(Stderr(), "");

    HeldLogFile log(ProgramFolder() / "TestLog.txt");
    ASSERT_TRUE(log.Made());
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    log.Release();
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(Stdout(), notice);
    EXPECT_EQ(Stderr(), "");
    const std::string written = log.Text();
    EXPECT_NE(written.find("]Log::setLogPath success,<TestLog.txt,w>\n"), std::string::npos) << written;
    EXPECT_NE(written.find("]Start Unzip...\n"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Programs, QuietStartJourney, ::testing::Values(Program::Brisling, Program::Wrenfold),
                         ProgramName);

// On a desktop without a notification area the close button minimises
// the window, as the button beside it does: its tooltip says so in words
// of its own instead of repeating "Minimise".
class CaptionButtonsJourney : public Journey, public ::testing::WithParamInterface<Program> {};

TEST_P(CaptionButtonsJourney, WithoutANotificationAreaTheCloseButtonsTooltipIsItsOwn) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const auto close = Control("btn_close");
    const auto minimise = Control("btn_min");
    ASSERT_TRUE(close && minimise);
    EXPECT_EQ(close->tooltip, ShippedText("lan_en.ini", "OthersUI", "tip_close_minimise"));
    EXPECT_EQ(minimise->tooltip, ShippedText("lan_en.ini", "OthersUI", "tip_minimise"));
    EXPECT_NE(close->tooltip, minimise->tooltip);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The shown tooltip's rectangle on the screen (a top-level window of the
// tooltip kind); empty while none is shown.
ScreenRect ShownToolTip(Display* d) {
    testsupport::XErrorTrap trap(d);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ScreenRect found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count && found.Empty(); ++i) {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], type, 0, 8, False, XA_ATOM, &actual, &format, &items, &after,
                               &data) == Success &&
            data) {
            const Atom* kinds = reinterpret_cast<const Atom*>(data);
            for (unsigned long k = 0; k < items; ++k)
                if (kinds[k] == tooltip)
                    found = ScreenRect{attrs.x, attrs.y, attrs.x + attrs.width, attrs.y + attrs.height};
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Its tooltip is long; the window stands where it opens, its close button
// near the right edge of the screen: the tooltip shows whole on the
// screen (moved left, clear of the pointer), not running off its edge.
TEST_P(CaptionButtonsJourney, TheCloseButtonsTooltipStaysOnTheScreen) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const ScreenRect screen{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const auto close = Control("btn_close");
    ASSERT_TRUE(close);
    ASSERT_TRUE(MoveTo(close->rect.CentreX(), close->rect.CentreY()));
    ScreenRect tip;
    ASSERT_TRUE(WaitFor([&] { return !(tip = ShownToolTip(d)).Empty(); })) << "no tooltip";
    Screenshot(std::string("journey-close-tooltip-") + NameOf(GetParam()) + ".png");
    EXPECT_GE(tip.left, screen.left);
    EXPECT_GE(tip.top, screen.top);
    EXPECT_LE(tip.right, screen.right) << "the tooltip runs off the right edge";
    EXPECT_LE(tip.bottom, screen.bottom);
    const bool overPointer = close->rect.CentreX() >= tip.left && close->rect.CentreX() < tip.right &&
                             close->rect.CentreY() >= tip.top && close->rect.CentreY() < tip.bottom;
    EXPECT_FALSE(overPointer) << "the tooltip covers the pointer";
    XCloseDisplay(d);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Programs, CaptionButtonsJourney,
                         ::testing::Values(Program::Brisling, Program::Wrenfold), ProgramName);

// Started with no device at all: the "no device" box stands over the
// device page, which shows its words behind the cover, not its text ids
// ("page_keys", "keys_title", "key_hint", "apply").
TEST_F(Journey, WithoutADeviceTheCoveredPageShowsWordsNotTextIds) {
    UseDevices(R"({"devices": []})");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_FALSE(MessageBoxText().empty()) << "no \"no device\" box";
    std::vector<std::string> ids;
    std::istringstream language(ReadText(fs::path(SOURCE_ROOT) / "res/Language/lan_en.ini"));
    bool inPage = false;
    for (std::string line; std::getline(language, line);) {
        if (!line.empty() && line.front() == '[')
            inPage = line.rfind("[MouseUI]", 0) == 0;
        else if (inPage && line.find('=') != std::string::npos && line.front() != ';')
            ids.push_back(line.substr(0, line.find('=')));
    }
    ASSERT_FALSE(ids.empty());
    const UiTree tree = Tree();
    const UiWindow* main = tree.Window(kBrislingMain);
    ASSERT_TRUE(main);
    const UiControl* keys = main->Find("opt_mouse_keys");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->text, ShippedText("lan_en.ini", "MouseUI", "page_keys"));
    for (const UiControl& control : main->controls) {
        if (control.visible) {
            EXPECT_TRUE(std::find(ids.begin(), ids.end(), control.text) == ids.end())
                << control.name << " shows the text id " << control.text;
        }
    }
    Screenshot("journey-no-device-cover.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// Started with no device, in English and in Chinese: no button shown
// shares a pixel with another, in the main window (the cover's quit button
// and the page's "More" and "Apply" faint beneath it) or in the box.
class NoDeviceLayoutJourney : public Journey, public ::testing::WithParamInterface<int> {};

bool IsButton(const UiControl& c) {
    for (const char* kind : {"Button", "Option", "CheckBox", "Combo"})
        if (c.cls.find(kind) != std::string::npos)
            return true;
    return false;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_P(NoDeviceLayoutJourney, WithoutADeviceNoButtonCoversAnother) {
    const int language = GetParam();
    UseDevices(R"({"devices": []})");
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, language));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_FALSE(MessageBoxText().empty()) << "no \"no device\" box";
    const std::string quit =
        ShippedText(language == 1 ? "lan_en.ini" : "lan_cn.ini", "OthersUI", "quit_program");
    ASSERT_FALSE(quit.empty());
    ASSERT_TRUE(WaitFor([&] {
        const auto button = Control("btn_closeDevOptPage");
        return button && button->text == quit;
    })) << "no quit button on the cover";
    const UiTree tree = Tree();
    int buttons = 0;
    for (const char* cls : {kBrislingMain, "MsgWnd"}) {
        const UiWindow* window = tree.Window(cls);
        ASSERT_TRUE(window) << cls;
        std::vector<const UiControl*> shown;
        for (const UiControl& c : window->controls)
            if (c.visible && IsButton(c) && !c.rect.Empty())
                shown.push_back(&c);
        buttons += static_cast<int>(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
                    << cls << ": " << shown[i]->name << " (" << shown[i]->text << ") and " << shown[j]->name
                    << " (" << shown[j]->text << ") share pixels";
    }
    EXPECT_GE(buttons, 5); // the caption's, the page's, the cover's and the box's
    Screenshot(std::string("journey-no-device-buttons-") + (language == 1 ? "en" : "zh") + ".png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Languages, NoDeviceLayoutJourney, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "English" : "Chinese");
                         });

// Brisling's log says once, and in the order they are started, that the
// device-event thread and the software macro player were made, before the
// devices are looked for.
TEST_F(Journey, BrislingsLogNamesEachThreadOfItsStartOnceInOrder) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    EXPECT_EQ(Stop(), 0) << Stderr();
    std::vector<std::string> messages;
    std::istringstream log(ProgramFile("TestLog.txt"));
    for (std::string line; std::getline(log, line);)
        if (const auto end = line.find(']'); end != std::string::npos)
            messages.push_back(line.substr(end + 1));
    const auto count = [&](const std::string& text) {
        return std::count(messages.begin(), messages.end(), text);
    };
    const auto at = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) - messages.begin();
    };
    EXPECT_EQ(count("创建MacroSendThd线程"), 1) << ProgramFile("TestLog.txt");
    EXPECT_EQ(count("创建SoftWareMacroSendThd线程"), 1) << ProgramFile("TestLog.txt");
    EXPECT_LT(at("创建MacroSendThd线程"), at("创建SoftWareMacroSendThd线程"));
    EXPECT_LT(at("创建SoftWareMacroSendThd线程"), at("windowinit OnInitFindDev"));
    EXPECT_EQ(count("windowinit OnInitFindDev"), 1);
}

// A first start on a full disk: the box on the screen names the folder and
// what the failed write said; once confirmed the program ends with 1 and
// leaves no half-made folder.
TEST_F(Journey, AFirstStartThatCannotMakeTheProgramFolderSaysWhyOnTheScreen) {
    LimitFileSize(16 * 1024);
    ASSERT_NO_FATAL_FAILURE(Launch(Program::Brisling));
    const std::string text = MessageBoxText();
    ASSERT_FALSE(text.empty()) << "no box\n" << Stderr();
    EXPECT_EQ(text.rfind("Brisling cannot start: its program folder " + ProgramFolder().string() +
                             " could not be made (",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" could not be made (File too large)."), std::string::npos) << text;
    Screenshot("journey-first-start-full-disk.png");
    ASSERT_TRUE(ClickToEnd("MsgWnd", "confirm_btn"));
    EXPECT_EQ(Stop(), 1);
    EXPECT_NE(Stderr().find("brisling: program folder " + ProgramFolder().string() + ": cannot copy "),
              std::string::npos)
        << Stderr();
    EXPECT_NE(Stderr().find(": File too large\n"), std::string::npos) << Stderr();
    EXPECT_FALSE(fs::exists(ProgramFolder() / "res"));
    for (const auto& [serial, memory] : SavedMemories())
        EXPECT_FALSE(memory) << serial << " saved";
}

// "Start with the desktop" whose autostart entry cannot be written (a file
// stands where the autostart folder goes): the box says why, the option is
// not ticked, and nothing was stored.
TEST_F(Journey, StartWithTheDesktopStaysOffWhenItsEntryCannotBeWritten) {
    const fs::path autostart = Root() / "config" / "autostart";
    std::ofstream(autostart) << "not a folder\n";
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories before = SavedMemories();
    const std::string stored = IniValue("res/Set.ini", "Set", "AutomaticallyOpenEn");
    ASSERT_TRUE(Click("btn_set"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("setting"); }));
    ASSERT_TRUE(Click("setting", "opt_automaticallyOpen"));
    const std::string text = MessageBoxText();
    ASSERT_FALSE(text.empty()) << "no box\n" << Stderr();
    const std::string lead = "The autostart entry could not be written, so the option stays as it was: ";
    EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
    EXPECT_NE(text.find(autostart.string()), std::string::npos) << "the cause is not named: " << text;
    Screenshot("journey-autostart-not-written.png");
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd") && t.Shown("setting"); }));
    const auto open = Control("setting", "opt_automaticallyOpen");
    const auto hide = Control("setting", "opt_automaticallyHide");
    ASSERT_TRUE(open && hide);
    EXPECT_EQ(open->selected, std::optional<bool>(false));
    EXPECT_FALSE(hide->enabled);
    Screenshot("journey-autostart-stays-off.png");
    ASSERT_TRUE(Click("setting", "btn_close"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("setting"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(IniValue("res/Set.ini", "Set", "AutomaticallyOpenEn"), stored);
    EXPECT_TRUE(fs::is_regular_file(autostart));
    EXPECT_EQ(SavedMemories(), before);
}

// On a full disk a settings change cannot reach Set.ini: the box says so
// and the option shows what Set.ini keeps, which the next start shows too.
TEST_F(Journey, ASettingsChangeThatAFullDiskLosesIsNotShownAsMade) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling)); // makes the program folder
    EXPECT_EQ(Stop(), 0) << Stderr();
    const std::string stored = ProgramFile("res/Set.ini");
    ASSERT_EQ(IniValue("res/Set.ini", "Set", "DpiPopEn"), "1");
    LimitFileSize(stored.size() - 1);
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_TRUE(Click("btn_set"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("setting"); }));
    ASSERT_TRUE(Click("setting", "opt_dpipopck"));
    const std::string text = MessageBoxText();
    ASSERT_FALSE(text.empty()) << "no box\n" << Stderr();
    EXPECT_EQ(text.rfind("The change could not be saved in Set.ini, so the option stays as it was: ", 0), 0u)
        << text;
    EXPECT_NE(text.find("File too large"), std::string::npos) << text;
    Screenshot("journey-full-disk-setting-box.png");
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd") && t.Shown("setting"); }));
    const auto dpi = Control("setting", "opt_dpipopck");
    ASSERT_TRUE(dpi);
    EXPECT_EQ(dpi->selected, std::optional<bool>(true));
    Screenshot("journey-full-disk-setting-kept.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(IniValue("res/Set.ini", "Set", "DpiPopEn"), "1");
}

} // namespace
