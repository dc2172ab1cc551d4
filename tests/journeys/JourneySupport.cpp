/*
 * Runs the program under test as a child process in a fresh temporary folder tree, drives it with
 * XTest input on the X display, and reads back what it shows and saves. SetUp builds the folders
 * and the environment map env_; Launch merges that map into the inherited environment and starts
 * the child, while Running, Stop and Kill reap it into status_ and reaped_. Every look at the
 * screen goes through Tree, which asks the program's inspect socket for a JSON dump and parses it
 * into a UiTree; WaitFor polls such looks until a predicate holds, and each input method ends with
 * Settled. Device checks read the devices file and the state folder, and rebuild devices from that
 * file to compare memory images.
 */
#include "journeys/JourneySupport.h"

#include "device/VirtualDeviceState.h"
#include "device/VirtualDevicesFile.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "support/DisplayTestSupport.h"
#include "support/ProgramSocket.h"
#include "support/ScopedTempDir.h"
#include "support/TiedChild.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace journey {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Any value that is not a four-element array yields the all-zero rectangle, which Empty reports as
// empty, so a control without a usable rect counts as having no place on the screen. Elements are
// taken as left, top, right, bottom; a non-integer element throws, and ParseTree catches that.
ScreenRect ReadRect(const json& r) {
    if (!r.is_array() || r.size() != 4)
        return {};
    return {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
}

// Unparsable text or a document without "windows" gives an unanswered, empty tree. Scalar fields
// fall back to defaults through value(), but a window without "controls" or a mistyped optional
// field throws, and the catch discards everything parsed so far. The result is therefore either
// complete and answered or empty and unanswered.
UiTree ParseTree(const std::string& text) {
    UiTree tree;
    const auto doc = win::ParseJsonText(text);
    if (!doc || !doc->contains("windows"))
        return tree;
    try {
        for (const json& w : doc->at("windows")) {
            UiWindow window;
            window.cls = w.value("class", "");
            window.title = w.value("title", "");
            window.hwnd = w.value("hwnd", std::uintptr_t{0});
            window.visible = w.value("visible", false);
            window.rect = ReadRect(w.value("rect", json()));
            for (const json& c : w.at("controls")) {
                UiControl control;
                control.name = c.value("name", "");
                control.cls = c.value("class", "");
                control.text = c.value("text", "");
                control.tooltip = c.value("tooltip", "");
                control.rect = ReadRect(c.value("rect", json()));
                control.visible = c.value("visible", false);
                control.enabled = c.value("enabled", false);
                // The optional fields are filled only when their key is present, so an absent key
                // stays nullopt or an empty vector rather than becoming false or 0.
                if (c.contains("selected"))
                    control.selected = c.at("selected").get<bool>();
                if (c.contains("cursel"))
                    control.cursel = c.at("cursel").get<int>();
                if (c.contains("items"))
                    control.items = c.at("items").get<std::vector<std::string>>();
                window.controls.push_back(std::move(control));
            }
            tree.windows.push_back(std::move(window));
        }
    } catch (const std::exception&) {
        return UiTree{};
    }
    // Set only after every window parsed; Settled treats this flag as proof that the program
    // answered.
    tree.answered = true;
    return tree;
}

// Shares ScopedTempDir::Read with ReadText in the header, so a missing stdout or state file reads
// as empty text instead of failing.
std::string ReadFile(const fs::path& file) {
    return testsupport::ScopedTempDir::Read(file);
}

// Any value other than Brisling selects the Wrenfold path.
const char* ProgramPath(Program program) {
    return program == Program::Brisling ? BRISLING_PROGRAM : WRENFOLD_PROGRAM;
}

} // namespace

// ---- the tree ----

const UiControl* UiWindow::Find(const std::string& name) const {
    // Scans in tree order, parents first, so of two visible controls with the same name the
    // earlier one wins; hidden ones are skipped, unlike in FindAny.
    for (const UiControl& c : controls)
        if (c.visible && c.name == name)
            return &c;
    return nullptr;
}

const UiControl* UiWindow::FindAny(const std::string& name) const {
    for (const UiControl& c : controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A window of the class that exists but is hidden is skipped, so Shown is false for it.
const UiWindow* UiTree::Window(const std::string& cls) const {
    for (const UiWindow& w : windows)
        if (w.visible && w.cls == cls)
            return &w;
    return nullptr;
}

bool UiTree::ShowsText(const std::string& text) const {
    // Needs exact equality with the control's text, and both the window and the control must be
    // visible; a substring does not match.
    for (const UiWindow& w : windows)
        for (const UiControl& c : w.controls)
            if (w.visible && c.visible && c.text == text)
                return true;
    return false;
}

// Collects visible controls whose names begin with "btn_display" (rfind at position 0 is a prefix
// test). As a std::map it orders names as strings, so "btn_display10" comes before "btn_display2".
// Without a visible window of that class the map is empty.
std::map<std::string, std::string> UiTree::Tiles(const std::string& mainClass) const {
    std::map<std::string, std::string> tiles;
    if (const UiWindow* main = Window(mainClass))
        for (const UiControl& c : main->controls)
            if (c.visible && c.name.rfind("btn_display", 0) == 0)
                tiles[c.name] = c.tooltip;
    return tiles;
}

// Two passes: an exact tooltip match anywhere wins over a substring match. For product "VX4" with
// tooltip "VX4 Pro" on btn_display0 and "VX4" on btn_display1, the result is btn_display1. Within
// a pass, map order decides.
std::string UiTree::TileOf(const std::string& mainClass, const std::string& product) const {
    const auto tiles = Tiles(mainClass);
    for (const auto& [name, tip] : tiles)
        if (tip == product)
            return name;
    for (const auto& [name, tip] : tiles)
        if (tip.find(product) != std::string::npos)
            return name;
    return {};
}

// ---- the fixture ----

Journey::Journey() = default;
Journey::~Journey() = default;

// Skips rather than fails when no display is reachable. The root folder's name joins two
// random_device draws, so test processes running side by side get distinct folders, and each
// subfolder exists before env_ points the program at it.
void Journey::SetUp() {
    if (!displaytest::HaveDisplay())
        GTEST_SKIP() << "no X display";
    display_ = win::x11::X11Display::Open();
    ASSERT_TRUE(display_);
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("journey-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    for (const char* sub : {"program", "state", "config", "data", "statehome", "home", "runtime"})
        fs::create_directories(root_ / sub);
    // replace sets exactly owner read, write and execute, dropping any group or other bits the
    // umask left on the folder that holds the sockets.
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // Each journey works on its own copy, so UseDevices and device saves never touch the source
    // tree's file; copy_file throws if the target already exists.
    fs::copy_file(fs::path(SOURCE_ROOT) / "res/sim-devices.json", DevicesFile());
    // In Launch these entries override inherited variables of the same name. An empty value, as
    // for DUI_HOST and LC_ALL, drops the variable from the child's environment instead of setting
    // it empty. Both program-folder variables name the same folder, so either program finds the
    // seeded files.
    env_ = {{"BRISLING_PROGRAM_FOLDER", ProgramFolder().string()},
            {"WRENFOLD_PROGRAM_FOLDER", ProgramFolder().string()},
            {"HID_TRANSPORT", "sim"},
            {"HID_SIM_DEVICES", DevicesFile().string()},
            {"HID_SIM_STATE", StateFolder().string()},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_DATA_HOME", (root_ / "data").string()},
            {"XDG_STATE_HOME", (root_ / "statehome").string()},
            {"HOME", (root_ / "home").string()},
            {"DUI_INSPECT_SOCKET", (root_ / "runtime" / "inspect.sock").string()},
            {"DUI_HOST", ""}, // removed: the GTK host on the display
            {"LANG", "C.UTF-8"},
            {"LC_ALL", ""}};
    // The leak checker's list of the suppressions it used is no output of
    // the program's.
    if (const char* lsan = std::getenv("LSAN_OPTIONS"); lsan && *lsan)
        env_["LSAN_OPTIONS"] = std::string(lsan) + ":print_suppressions=0";
}

// A child still running is killed first, so the folder is not in use while it is removed. The
// removal takes an error_code, so a removal error cannot throw out of TearDown.
void Journey::TearDown() {
    if (pid_ > 0 && !reaped_)
        Kill();
    if (root_.empty())
        return;
    if (HasFailure()) {
        // What the program printed and saved, for the person who looks.
        std::cerr << "journey folder kept: " << root_.string() << "\n";
        return;
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// gtest finds this overload by argument-dependent lookup when it prints parameters, so a parameter
// shows as a name rather than as raw bytes.
void PrintTo(Program program, std::ostream* os) {
    *os << (program == Program::Brisling ? "Brisling" : "Wrenfold");
}

void Journey::UseDevices(const std::string& json) {
    // Truncates and rewrites the copy made in SetUp; DeviceSerials and MakeDevice read this same
    // file, so they follow the replacement.
    std::ofstream(DevicesFile(), std::ios::binary | std::ios::trunc) << json;
}

// Creates any missing parent folders, so a nested path such as res/Set.ini works on an empty
// program folder; an existing file is replaced.
void Journey::WriteProgramFile(const fs::path& relative, const std::string& bytes) {
    const fs::path file = ProgramFolder() / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Only recorded in env_; it reaches the program at the next Launch, and an empty value removes the
// variable.
void Journey::SetEnv(const std::string& name, const std::string& value) {
    env_[name] = value;
}

// ASSERT_NO_FATAL_FAILURE stops here when Launch asserted, since a fatal assertion inside a helper
// returns only from that helper. The window counts as shown once it has controls and a non-empty
// rect; the wait also ends early when the program exits.
void Journey::Start(Program program, std::vector<std::string> args) {
    ASSERT_NO_FATAL_FAILURE(Launch(program, std::move(args)));
    const bool shown = WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        return main && !main->controls.empty() && !main->rect.Empty();
    });
    ASSERT_TRUE(shown) << "the main window did not show; running: " << Running() << "\nstdout:\n"
                       << Stdout() << "\nstderr:\n"
                       << Stderr();
}

void Journey::Launch(Program program, std::vector<std::string> args) {
    // A previous run must be reaped (by Stop, KillNow or Running seeing its end) before another
    // launch; then the per-run state is reset.
    ASSERT_TRUE(pid_ == -1 || reaped_) << "the program runs already";
    pid_ = -1;
    reaped_ = false;
    status_ = 0;
    program_ = program;
    std::vector<std::string> entries;
    // Keeps every inherited variable whose name is not a key of env_; the name is the text before
    // the first '=', so "PATH=a=b" is keyed as PATH.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env_.count(entry.substr(0, entry.find('='))))
            entries.push_back(entry);
    }
    // An empty value was already filtered out of the inherited set above and is not added here, so
    // the variable ends up absent.
    for (const auto& [name, value] : env_)
        if (!value.empty())
            entries.push_back(name + "=" + value);
    // envp and argv point into the strings of entries and args, so those vectors must not change
    // until the child has started.
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), ProgramPath(program));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child's output goes to these files in the root, which Stdout, Stderr and the failure
    // messages read back.
    const std::string out = (root_ / "stdout.txt").string(), err = (root_ / "stderr.txt").string();
    // Without LimitFileSize the limit is RLIM_INFINITY; a null folder is passed when
    // SetStartFolder was never called.
    const pid_t pid =
        testsupport::StartTiedChild(argv[0], argv.data(), envp.data(), out.c_str(), err.c_str(),
                                    fileSizeLimit_ ? *fileSizeLimit_ : RLIM_INFINITY,
                                    workingDirectory_.empty() ? nullptr : workingDirectory_.c_str());
    // When the start fails, pid_ stays -1, so Running, Stop and TearDown treat the program as
    // never started.
    ASSERT_GT(pid, 0) << "cannot start " << argv[0] << ": " << std::strerror(errno);
    pid_ = pid;
}

// Uses a non-blocking waitpid: a return of pid_ means the child ended and status_ now holds its
// wait status. Once reaped, later calls return false without calling waitpid again.
bool Journey::Running() {
    if (pid_ <= 0 || reaped_)
        return false;
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_)
        reaped_ = true;
    return !reaped_;
}

// Callers check pid_ > 0 and !reaped_ first; the blocking waitpid after SIGKILL collects the
// status, so no zombie remains.
void Journey::Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}

void Journey::KillNow() {
    if (pid_ > 0 && !reaped_)
        Kill();
}

// Returns -1 when no program was ever started. SIGTERM goes only to a child still running; one
// that already ended by itself is simply reaped and its status reported.
int Journey::Stop() {
    if (pid_ <= 0)
        return -1;
    if (Running())
        kill(pid_, SIGTERM);
    // The orderly end of a sanitized program on a busy machine.
    const auto end = std::chrono::steady_clock::now() + 60s;
    // Running reaps as it polls, so the loop ends as soon as the child has exited or the minute
    // has passed.
    while (Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    if (!reaped_) {
        ADD_FAILURE() << "the program did not end within a minute of SIGTERM\nstderr:\n" << Stderr();
        Kill();
        return -1;
    }
    // Only a normal exit yields its code; an end by a signal, including an unhandled SIGTERM,
    // gives -1.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string Journey::Stdout() const {
    return ReadFile(root_ / "stdout.txt");
}

std::string Journey::Stderr() const {
    return ReadFile(root_ / "stderr.txt");
}

// Each call asks the socket again, so two calls can return different trees; any answer ParseTree
// cannot use gives answered == false and no windows.
UiTree Journey::Tree() {
    return ParseTree(testsupport::AskSocket(root_ / "runtime" / "inspect.sock", "tree\n"));
}

const std::string& Journey::MainClass() const {
    // Static strings keep the returned reference valid after the call; which one is returned
    // follows program_ from the last Launch.
    static const std::string brisling = "K317MainWnd", wrenfold = "MainWnd";
    return program_ == Program::Brisling ? brisling : wrenfold;
}

std::optional<UiControl> Journey::Control(const std::string& name) {
    return Control(MainClass(), name);
}

// Returns a copy taken from a fresh tree: it stays valid after that tree is gone but does not
// follow later changes on screen.
std::optional<UiControl> Journey::Control(const std::string& windowClass, const std::string& name) {
    const UiTree tree = Tree();
    const UiWindow* window = tree.Window(windowClass);
    const UiControl* control = window ? window->Find(name) : nullptr;
    return control ? std::optional<UiControl>(*control) : std::nullopt;
}

// Controls whose class contains "Edit" are skipped, so an edit box holding the same text does not
// match; the first match in tree order is copied out before the tree is discarded.
std::optional<UiControl> Journey::TextRow(const std::string& text) {
    std::optional<UiControl> row;
    WaitFor([&](const UiTree& t) {
        if (const UiWindow* main = t.Window(MainClass()))
            for (const UiControl& c : main->controls)
                if (c.visible && c.text == text && c.cls.find("Edit") == std::string::npos) {
                    row = c;
                    return true;
                }
        return false;
    });
    return row;
}

// The assignment inside the predicate keeps the last text seen; the wait succeeds only on a
// non-empty text, so after a timeout text is empty.
std::string Journey::MessageBoxText() {
    std::string text;
    WaitFor([&](const UiTree& t) {
        const UiWindow* box = t.Window("MsgWnd");
        const UiControl* message = box ? box->Find("MessageText") : nullptr;
        return message && !(text = message->text).empty();
    });
    return text;
}

// The tree is fetched anew on every poll, so pred always judges a fresh snapshot.
bool Journey::WaitFor(const std::function<bool(const UiTree&)>& pred, std::chrono::milliseconds limit) {
    return WaitFor([&] { return pred(Tree()); }, limit);
}

// After the deadline, or once the program has ended, pred is tried one last time, so a condition
// that became true at the last moment still counts. An ended program makes the wait return at once
// rather than at the limit.
bool Journey::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (pred())
            return true;
        if (!Running() || std::chrono::steady_clock::now() > end)
            return pred();
        // The interval between looks, not an order: the condition decides.
        std::this_thread::sleep_for(25ms);
    }
}

// ---- input ----

bool Journey::ChooseLanguage(const std::string& code) {
    // Each step waits until the next window shows the control it needs before clicking it: the
    // settings button, then the language button, then the entry named by the code in the combo
    // list. Any step that fails returns false.
    if (!Click("btn_set") || !WaitFor([](const UiTree& t) {
            const UiWindow* setting = t.Window("setting");
            return setting && setting->Find("btn_language");
        }))
        return false;
    if (!Click("setting", "btn_language") || !WaitFor([&](const UiTree& t) {
            const UiWindow* list = t.Window("ComboWnd");
            return list && list->Find(code);
        }))
        return false;
    return Click("ComboWnd", code);
}

bool Journey::Settled() {
    // XSync flushes the XTest requests and waits until the X server has processed them, so the
    // input is on its way to the program before the socket is asked.
    XSync(display_->get(), False);
    // The socket is served below input: an answer means the input that had
    // reached the program is handled; the second one lets what that input
    // posted run too.
    return Tree().answered && Tree().answered;
}

// Moves the pointer to the rect's centre and presses and releases the button `clicks` times; rect
// {10,20,30,40} is hit at (20,30). A null or empty control fails the test before any input is
// sent.
bool Journey::Button(const UiControl* control, const std::string& what, unsigned button, int clicks) {
    if (!control) {
        ADD_FAILURE() << "no visible control " << what;
        return false;
    }
    if (control->rect.Empty()) {
        ADD_FAILURE() << what << " has no place on the screen";
        return false;
    }
    Display* d = display_->get();
    XTestFakeMotionEvent(d, DefaultScreen(d), control->rect.CentreX(), control->rect.CentreY(), CurrentTime);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    if (!Settled()) {
        ADD_FAILURE() << "the program did not answer after a click on " << what;
        return false;
    }
    return true;
}

bool Journey::Click(const std::string& name) {
    return Click(MainClass(), name);
}

bool Journey::Click(const std::string& windowClass, const std::string& name) {
    const auto control = Control(windowClass, name);
    // Failure messages name the control as class/name; button 1 is the left button.
    return Button(control ? &*control : nullptr, windowClass + "/" + name, 1, 1);
}

// Skips Button and its Settled call, since a program that is ending cannot be expected to answer
// the socket; it syncs the input and waits for the child to be reaped instead.
bool Journey::ClickToEnd(const std::string& windowClass, const std::string& name) {
    const auto control = Control(windowClass, name);
    if (!control || control->rect.Empty()) {
        ADD_FAILURE() << "no visible control " << windowClass << "/" << name;
        return false;
    }
    Display* d = display_->get();
    XTestFakeMotionEvent(d, DefaultScreen(d), control->rect.CentreX(), control->rect.CentreY(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    // The predicate only checks the process; WaitFor's own Running call reaps the child, and its
    // final retry returns true once the child has ended.
    if (!WaitFor([&] { return !Running(); })) {
        ADD_FAILURE() << "the program did not end after a click on " << windowClass << "/" << name;
        return false;
    }
    return true;
}

// Button 3 is the right button; DoubleClick below sends two press-release pairs of button 1 after
// a single pointer move.
bool Journey::RightClick(const std::string& name) {
    const auto control = Control(name);
    return Button(control ? &*control : nullptr, name, 3, 1);
}

bool Journey::DoubleClick(const std::string& name) {
    const auto control = Control(name);
    return Button(control ? &*control : nullptr, name, 1, 2);
}

// The one-pixel rectangle {x,y,x+1,y+1} has its centre at (x,y) under integer division for
// non-negative coordinates, so Button clicks exactly there.
bool Journey::ClickAt(int x, int y, unsigned button) {
    UiControl spot;
    spot.rect = {x, y, x + 1, y + 1};
    return Button(&spot, std::to_string(x) + "," + std::to_string(y), button, 1);
}

// Sends motion alone; Settled then confirms that the program handled the pointer's arrival.
bool Journey::MoveTo(int x, int y) {
    Display* d = display_->get();
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    if (!Settled()) {
        ADD_FAILURE() << "the program did not answer after the pointer moved to " << x << "," << y;
        return false;
    }
    return true;
}

// A keysym with no key in the current keymap fails the test instead of sending nothing.
bool Journey::Key(unsigned long keysym) {
    Display* d = display_->get();
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0) {
        ADD_FAILURE() << "no key for keysym " << keysym;
        return false;
    }
    // A character on the key's second level needs Shift.
    const bool shift =
        XkbKeycodeToKeysym(d, code, 0, 0) != keysym && XkbKeycodeToKeysym(d, code, 0, 1) == keysym;
    // Shift is added only when level 0 of group 0 yields another keysym and level 1 yields this
    // one; with a US keymap 'A' sits on level 1 of the 'a' key, so Shift wraps its press.
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    if (!Settled()) {
        ADD_FAILURE() << "the program did not answer after a key";
        return false;
    }
    return true;
}

// All keysyms are resolved before any key goes down, so an unknown keysym fails without leaving
// keys held.
bool Journey::Chord(std::initializer_list<unsigned long> keysyms) {
    Display* d = display_->get();
    std::vector<KeyCode> codes;
    for (const unsigned long keysym : keysyms) {
        const KeyCode code = XKeysymToKeycode(d, keysym);
        if (code == 0) {
            ADD_FAILURE() << "no key for keysym " << keysym;
            return false;
        }
        codes.push_back(code);
    }
    for (const KeyCode code : codes)
        XTestFakeKeyEvent(d, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    if (!Settled()) {
        ADD_FAILURE() << "the program did not answer after a chord";
        return false;
    }
    return true;
}

// Each character is checked just before it is sent, so on a bad character the ones before it have
// already been typed.
bool Journey::Type(const std::string& text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E) {
            ADD_FAILURE() << "Type takes printable ASCII; use Key for others";
            return false;
        }
        // Latin-1 characters are their own keysyms.
        if (!Key(c == ' ' ? XK_space : c))
            return false;
    }
    return true;
}

// The main window's rect is clipped to the screen: a window with left -10 and right 500 on a
// 1024-wide screen gives columns 0 to 500. Without a visible main window the whole screen is
// captured, and the PNG has the clipped area's size.
fs::path Journey::Screenshot(const std::string& file) {
    const fs::path png = fs::path(TEST_BINARY_DIR) / file;
    Display* d = display_->get();
    const UiTree tree = Tree();
    const UiWindow* main = tree.Window(MainClass());
    ScreenRect area{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    if (main && !main->rect.Empty()) {
        area.left = std::max(main->rect.left, 0);
        area.top = std::max(main->rect.top, 0);
        area.right = std::min(main->rect.right, area.right);
        area.bottom = std::min(main->rect.bottom, area.bottom);
    }
    XImage* shot =
        XGetImage(d, DefaultRootWindow(d), area.left, area.top, static_cast<unsigned>(area.right - area.left),
                  static_cast<unsigned>(area.bottom - area.top), AllPlanes, ZPixmap);
    if (!shot) {
        ADD_FAILURE() << "no screenshot";
        return {};
    }
    displaytest::WritePng(shot, area.right - area.left, area.bottom - area.top, png.c_str());
    XDestroyImage(shot);
    return png;
}

// Reads a single pixel of the root window; the mask keeps the low 24 bits. On failure it returns
// 0, the same as black, so the added test failure is what marks the error.
std::uint32_t Journey::PixelAt(int x, int y) {
    Display* d = display_->get();
    XImage* dot = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!dot) {
        ADD_FAILURE() << "no pixel at " << x << "," << y;
        return 0;
    }
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(dot, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(dot);
    return pixel;
}

// One XGetImage for the whole area, then row-major order, index y * width + x: an area 3 wide and
// 2 high gives 6 values, the second row starting at index 3.
std::vector<std::uint32_t> Journey::Pixels(const ScreenRect& area) {
    std::vector<std::uint32_t> pixels;
    if (area.Empty())
        return pixels;
    Display* d = display_->get();
    const int width = area.right - area.left, height = area.bottom - area.top;
    XImage* shot = XGetImage(d, DefaultRootWindow(d), area.left, area.top, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shot) {
        ADD_FAILURE() << "no pixels of " << area.left << "," << area.top << " " << width << "x" << height;
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu);
    XDestroyImage(shot);
    return pixels;
}

// ---- the program folder ----

std::string Journey::ProgramFile(const fs::path& relative) const {
    return ReadFile(ProgramFolder() / relative);
}

// Arguments are converted to wide strings for win::GetPrivateProfileString and the result back to
// UTF-8.
std::string Journey::IniValue(const fs::path& relative, const std::string& section, const std::string& key,
                              const std::string& fallback) const {
    return win::WideToUtf8(win::GetPrivateProfileString(win::Utf8ToWide(section), win::Utf8ToWide(key),
                                                        win::Utf8ToWide(fallback),
                                                        ProgramFolder() / relative));
}

// ---- the devices ----

std::vector<std::string> Journey::DeviceSerials() const {
    std::vector<std::string> serials;
    const auto doc = win::ParseJsonText(ReadFile(DevicesFile()));
    if (!doc)
        return serials;
    const json& list = doc->is_object() ? doc->value("devices", json::array()) : *doc;
    for (const json& entry : list)
        if (entry.is_object() && entry.contains("serial") && entry.at("serial").is_string())
            serials.push_back(entry.at("serial").get<std::string>());
    return serials;
}

// Three outcomes: no state file gives nullopt quietly, a state file that cannot be read fails the
// test and also gives nullopt, otherwise the saved memory.
std::optional<std::vector<std::uint8_t>> Journey::SavedMemory(const std::string& serial) const {
    const StateRead read = ReadDeviceState(StateFolder(), serial);
    if (read.missing)
        return std::nullopt;
    if (!read.device) {
        ADD_FAILURE() << serial << ": " << read.problem;
        return std::nullopt;
    }
    return read.device->memory;
}

// Holds one entry per serial of the devices file, nullopt included, so ExpectOnlyChanged can tell
// a device that never saved from one that did.
Memories Journey::SavedMemories() const {
    Memories memories;
    for (const std::string& serial : DeviceSerials())
        memories[serial] = SavedMemory(serial);
    return memories;
}

// The first entry whose serial matches is built with a default DeviceContext; a missing file, a
// parse failure or no match all end in the failure below.
std::shared_ptr<VirtualRegisterDevice> Journey::MakeDevice(const std::string& serial) const {
    const auto doc = win::ParseJsonText(ReadFile(DevicesFile()));
    if (doc) {
        const json& list = doc->is_object() ? doc->value("devices", json::array()) : *doc;
        for (const json& entry : list)
            if (entry.is_object() && entry.value("serial", "") == serial)
                return std::static_pointer_cast<VirtualRegisterDevice>(
                    MakeRegisterDeviceFromEntry(entry, hid::sim::DeviceContext{}).device);
    }
    ADD_FAILURE() << "no device " << serial << " in the devices file";
    return nullptr;
}

// The first 65536 bytes of a freshly built device; ChangedAddresses uses it in place of a missing
// saved image. Empty when the serial is unknown.
std::vector<std::uint8_t> Journey::FreshMemory(const std::string& serial) const {
    const auto device = MakeDevice(serial);
    return device ? device->Memory(0, 65536) : std::vector<std::uint8_t>{};
}

fs::path Journey::SimInputSocket() const {
    return root_ / "runtime" / "sim-input.sock";
}

// Only records HID_SIM_INPUT in env_, so it takes effect at the next Launch.
void Journey::ListTakenReports() {
    SetEnv("HID_SIM_INPUT", SimInputSocket().string());
}

// Replays onto a freshly built device: the atStart image is restored first, then each answered
// line is sent as a feature report. Reading stops at the first empty line or the end. Without
// atStart the result is nullopt unless some report was the save command; with atStart it is always
// the device's saved image.
std::optional<std::vector<std::uint8_t>>
Journey::TakenMemory(const std::string& serial,
                     const std::optional<std::vector<std::uint8_t>>& atStart) const {
    const auto device = MakeDevice(serial);
    if (!device)
        return std::nullopt;
    if (atStart)
        device->Restore(*atStart, 0);
    bool saved = atStart.has_value();
    std::istringstream reports(testsupport::AskSocket(SimInputSocket(), "reports " + serial + "\n", true));
    for (std::string line; std::getline(reports, line) && !line.empty();) {
        // A line that begins with "error" is reported as a test failure but is still replayed.
        EXPECT_NE(line.rfind("error", 0), 0u) << serial << ": " << line;
        std::vector<std::uint8_t> report;
        std::istringstream bytes(line);
        // std::hex reads each whitespace-separated token as hex, so "0a ff" gives 0x0a and 0xff;
        // parsing stops at the first token that is not hex.
        for (unsigned byte = 0; bytes >> std::hex >> byte;)
            report.push_back(static_cast<std::uint8_t>(byte));
        // The command channel's save: 07 18 10.
        saved = saved || (report.size() > 2 && report[0] == 0x07 && report[1] == 0x18 && report[2] == 0x10);
        device->SetFeature(hid::InterfaceInfo{}, report.data(), report.size());
    }
    if (!saved)
        return std::nullopt;
    return device->SavedMemory(0, 65536);
}

std::vector<std::size_t> Journey::ChangedAddresses(const std::string& serial, const Memories& before,
                                                   const Memories& after) const {
    // A serial absent from the map, or mapped to nullopt, counts as the fresh image, so a device
    // that saved for the first time is compared with its fresh memory.
    const auto image = [&](const Memories& m) {
        auto it = m.find(serial);
        return it != m.end() && it->second ? *it->second : FreshMemory(serial);
    };
    const std::vector<std::uint8_t> a = image(before), b = image(after);
    std::vector<std::size_t> changed;
    // Runs to the length of the longer image, and every index past the shorter one counts as
    // changed: sizes 4 and 6 with equal common bytes give addresses 4 and 5.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            changed.push_back(i);
    return changed;
}

// Walks the after map, skipping target. A device with no saved image before must still have none;
// one that had an image must still have it, and any difference is reported with the count and the
// first address from ChangedAddresses.
void Journey::ExpectOnlyChanged(const Memories& before, const Memories& after,
                                const std::string& target) const {
    for (const auto& [serial, memory] : after) {
        if (serial == target)
            continue;
        auto it = before.find(serial);
        const bool had = it != before.end() && it->second;
        if (!had) {
            EXPECT_FALSE(memory) << serial << " saved although the journey did not touch it";
            continue;
        }
        EXPECT_TRUE(memory) << serial << "'s state file is gone";
        if (memory && *memory != *it->second) {
            const auto changed = ChangedAddresses(serial, before, after);
            ADD_FAILURE() << serial << " changed at " << changed.size() << " addresses, the first 0x"
                          << std::hex << changed.front();
        }
    }
    // The state folder is scanned as well, which also catches state files for serials that neither
    // map lists.
    const std::vector<std::string> known = DeviceSerials();
    for (const std::string& serial : StateSerials(StateFolder()))
        EXPECT_NE(std::find(known.begin(), known.end(), serial), known.end())
            << "a state file for " << serial << " appeared";
}

} // namespace journey
