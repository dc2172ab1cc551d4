// Journeys: the real program started as a process on virtual devices,
// driven through XTest as a person would, and checked where the outcome
// lands (the devices' saved memory, the program folder's files, the texts
// on screen).
//
// Writing a journey (a .cpp in this folder; `using namespace journey;`;
// run them with `ctest -R '^Journey'` under xvfb-run):
//
//   TEST_F(Journey, ApplyWritesTheChosenMouse) {
//       ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));     // waits for the main window
//       const Memories before = SavedMemories();               // every device of the devices file
//       ASSERT_TRUE(Click("btn_display0"));                    // a control of the main window, by name
//       ASSERT_TRUE(WaitFor([&] { return Control("btn_Mouse_Apply").has_value(); })); // its page
//       ASSERT_TRUE(Click("btn_Mouse_Apply"));
//       ASSERT_TRUE(WaitFor([&](const UiTree& t) {
//           return !t.Shown("popApplyProgress") && SavedMemory("DEMO-VX4"); }));
//       ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4"); // the others byte for byte
//       EXPECT_EQ(Stop(), 0);                                    // SIGTERM, bounded wait
//   }
//
// Before Start: UseDevices(json) replaces the devices file (default: a copy
// of res/sim-devices.json), WriteProgramFile("res/Set.ini", ...) seeds the
// program folder, SetEnv("LANG", ...) adds to the program's environment
// (an empty value removes a variable), SetStartFolder(folder) names the folder
// the program is started in (default: the test's working directory).
// While it runs: Tree() is what the program shows (UiTree: windows by
// class, their controls by name, texts, rectangles, selection); Control()
// finds the first visible control of a name; WaitFor(pred) polls until a
// condition holds (90 s bound for sanitized builds on a busy machine) --
// never sleep for an order. Click/RightClick/DoubleClick/ClickAt/Type/Key
// send XTest input and return once the program has handled it (MoveTo: the
// pointer alone). Screenshot
// writes a PNG under the build tree. SavedMemory/SavedMemories read the
// devices' state files; ChangedAddresses and ExpectOnlyChanged compare
// them. ProgramFile/IniValue read the program folder. After Stop:
// Stdout()/Stderr() hold what the program printed. A failed journey keeps
// its folder (printed) with stdout.txt, stderr.txt, the state files and
// the program folder. Without a display every journey is skipped.
#pragma once

#include <gtest/gtest.h>

#include "support/ScopedTempDir.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace win::x11 {
class X11Display;
}
class VirtualRegisterDevice;

namespace journey {

using namespace std::chrono_literals;

// A whole file as bytes (empty when it cannot be read).
inline std::string ReadText(const std::filesystem::path& file) {
    return testsupport::ScopedTempDir::Read(file);
}

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

// One control as the program shows it (texts in UTF-8).
struct UiControl {
    std::string name;
    std::string cls; // "ButtonUI", "OptionUI", "ComboUI", ...
    std::string text;
    std::string tooltip;
    ScreenRect rect;      // on the screen
    bool visible = false; // itself and every parent
    bool enabled = false;
    std::optional<bool> selected;   // options, check boxes, list rows
    std::optional<int> cursel;      // lists and combos
    std::vector<std::string> items; // lists and combos: the rows' texts
};

struct UiWindow {
    std::string cls;
    std::string title;
    std::uintptr_t hwnd = 0;
    bool visible = false;
    ScreenRect rect;                 // the client area on the screen
    std::vector<UiControl> controls; // the tree in order, parents first

    // The first visible control of that name; null when there is none.
    const UiControl* Find(const std::string& name) const;
    // The first control of that name, shown or not.
    const UiControl* FindAny(const std::string& name) const;
};

// Every window of the program at one moment.
struct UiTree {
    bool answered = false; // false: the program did not answer
    std::vector<UiWindow> windows;

    // The first visible window of the class (null when none).
    const UiWindow* Window(const std::string& cls) const;
    bool Shown(const std::string& cls) const { return Window(cls) != nullptr; }
    // Whether any visible window shows that text in a visible control.
    bool ShowsText(const std::string& text) const;
    // The device bar's visible tiles ("btn_display<N>") of the main window
    // of that class: name -> tooltip (the device's name).
    std::map<std::string, std::string> Tiles(const std::string& mainClass) const;
    // The tile whose tooltip is the product's name, else the first whose
    // tooltip contains it ("" when none).
    std::string TileOf(const std::string& mainClass, const std::string& product) const;
};

enum class Program { Brisling, Wrenfold };
// How a test's name shows a program.
void PrintTo(Program program, std::ostream* os);

// Saved memory of each device of the devices file, by serial (nullopt:
// the device never saved).
using Memories = std::map<std::string, std::optional<std::vector<std::uint8_t>>>;

class Journey : public ::testing::Test {
protected:
    Journey();
    ~Journey() override;
    void SetUp() override;
    void TearDown() override;

    // ---- before the start ----
    void UseDevices(const std::string& json);
    void WriteProgramFile(const std::filesystem::path& relative, const std::string& bytes);
    void SetEnv(const std::string& name, const std::string& value);
    void SetStartFolder(const std::filesystem::path& folder) { workingDirectory_ = folder; }

    // No file of the program grows past `bytes` (a disk that is full), from
    // the next start on; a start after NoFileSizeLimit has the room again.
    void LimitFileSize(std::uint64_t bytes) { fileSizeLimit_ = bytes; }
    void NoFileSizeLimit() { fileSizeLimit_.reset(); }

    // Starts the program and waits until its main window shows its
    // controls; a fatal failure (with what it printed) when it does not.
    // Once it has ended (Stop, KillNow), it may be started again on the
    // same program folder and state folder.
    void Start(Program program, std::vector<std::string> args = {});
    // Starts the program and returns at once (a start that shows no main
    // window).
    void Launch(Program program, std::vector<std::string> args = {});
    bool Running();
    // SIGTERM and a bounded wait (then SIGKILL and a failure); the exit
    // status (-1 when it did not exit by itself).
    int Stop();
    // SIGKILL at once: the program ends with no orderly end (as a power cut
    // or a kill would end it).
    void KillNow();
    std::string Stdout() const;
    std::string Stderr() const;

    // ---- what it shows ----
    UiTree Tree();
    const std::string& MainClass() const; // the main window's class
    // The first visible control of the name in the main window, or in the
    // first visible window of the class.
    std::optional<UiControl> Control(const std::string& name);
    std::optional<UiControl> Control(const std::string& windowClass, const std::string& name);
    // Waits for the first visible control of the main window showing the
    // text and not an edit (a tree or list row); nothing when none came.
    std::optional<UiControl> TextRow(const std::string& text);
    // Polls until pred holds (true) or the limit passes (false; also when
    // the program has ended).
    bool WaitFor(const std::function<bool(const UiTree&)>& pred, std::chrono::milliseconds limit = 90s);
    // The text of the program's message box once it shows one (empty when
    // none came).
    std::string MessageBoxText();
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 90s);

    // ---- input (XTest); false with a test failure when the control is not
    //      shown or the program does not answer afterwards ----
    bool Click(const std::string& name);
    bool Click(const std::string& windowClass, const std::string& name);
    // A click that ends the program: returns once it has ended.
    bool ClickToEnd(const std::string& windowClass, const std::string& name);
    bool RightClick(const std::string& name);
    bool DoubleClick(const std::string& name);
    bool ClickAt(int x, int y, unsigned button = 1);
    bool MoveTo(int x, int y);                                // the pointer onto a spot, no button
    bool Type(const std::string& text);                       // ASCII text, key by key
    bool Key(unsigned long keysym);                           // one key (X keysym: XK_Return, ...)
    bool Chord(std::initializer_list<unsigned long> keysyms); // held in order, let go in reverse
    // Opens the settings window and picks the language of the code
    // ("lan_cn") in its list; the window stays open.
    bool ChooseLanguage(const std::string& code);

    // The main window (or the whole screen when it is not shown) as a PNG
    // at TEST_BINARY_DIR/<file>; the path written.
    std::filesystem::path Screenshot(const std::string& file);
    // The colour the screen shows at a point, 0xRRGGBB.
    std::uint32_t PixelAt(int x, int y);
    // The colours the screen shows in an area (on the screen), row by row;
    // empty when it cannot be read.
    std::vector<std::uint32_t> Pixels(const ScreenRect& area);

    // ---- the devices ----
    std::optional<std::vector<std::uint8_t>> SavedMemory(const std::string& serial) const;
    Memories SavedMemories() const;
    // What the device of the devices file holds when it starts fresh.
    std::vector<std::uint8_t> FreshMemory(const std::string& serial) const;
    // From the next start on, the program's devices list the feature reports
    // they take (HID_SIM_INPUT). TakenMemory is then what a device has saved
    // by now: its saved memory at the start (`atStart`, as SavedMemory read
    // it before) with the reports it took since replayed, also when its state
    // file cannot be written (a program whose files cannot grow); nullopt
    // when it saved nothing. Only while the program runs.
    void ListTakenReports();
    std::optional<std::vector<std::uint8_t>>
    TakenMemory(const std::string& serial, const std::optional<std::vector<std::uint8_t>>& atStart) const;
    // Addresses whose bytes differ (a missing image counts as the fresh one).
    std::vector<std::size_t> ChangedAddresses(const std::string& serial, const Memories& before,
                                              const Memories& after) const;
    // Every device but `target` kept its saved memory byte for byte (and no
    // device saved that had not), and no state file of another serial
    // appeared.
    void ExpectOnlyChanged(const Memories& before, const Memories& after, const std::string& target) const;
    std::vector<std::string> DeviceSerials() const;

    // ---- the program folder ----
    // The bytes of a file below the program folder ("" when missing).
    std::string ProgramFile(const std::filesystem::path& relative) const;
    // A value of an INI file below the program folder, read as the program
    // reads it (UTF-8; `fallback` when missing).
    std::string IniValue(const std::filesystem::path& relative, const std::string& section,
                         const std::string& key, const std::string& fallback = "") const;

    // ---- folders ----
    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path ProgramFolder() const { return root_ / "program"; }
    std::filesystem::path StateFolder() const { return root_ / "state"; }
    std::filesystem::path DevicesFile() const { return root_ / "sim-devices.json"; }
    // Where HID_SIM_INPUT puts the devices' input socket: the runtime
    // folder, as the socket goes only into a folder of this user's alone.
    std::filesystem::path SimInputSocket() const;

private:
    bool Button(const UiControl* control, const std::string& what, unsigned button, int clicks);
    bool Settled(); // the program has handled the input sent so far
    void Kill();
    // The device of the devices file with that serial, as the program makes it.
    std::shared_ptr<VirtualRegisterDevice> MakeDevice(const std::string& serial) const;

    std::filesystem::path root_;
    std::map<std::string, std::string> env_;
    Program program_ = Program::Brisling;
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::shared_ptr<win::x11::X11Display> display_;
    std::optional<std::uint64_t> fileSizeLimit_;
    std::filesystem::path workingDirectory_;
};

} // namespace journey
