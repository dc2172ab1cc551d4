// The sim-memory tool prints from the state files exactly what the devices
// hold, as the program reads it through the bus.
#include <sstream>

#include <gtest/gtest.h>

#include "apps/sim-memory/SimMemory.h"
#include "device/FindDev.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"
#include "support/SimRun.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Holds what one run of the tool returned: its exit code and the two streams it wrote, kept apart
// so a test can require an empty standard output and a message on standard error at the same time.
struct Result {
    int code = 0;
    std::string out, err;
};

// Runs the tool in this process by calling RunSimMemory with string streams instead of the real
// console, so each call starts from the given arguments and nothing is printed.
Result Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    Result r;
    r.code = RunSimMemory(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Each test gets a fresh temporary folder. Its state subfolder is shared by the simulated program,
// which writes the state files, and by the tool, which reads them afterwards.
class SimMemoryTest : public ::testing::Test {
protected:
    // The same path is passed to SimRun as its folder and to the tool after --state, so both look
    // at the same files.
    std::string State() const { return (dir.path() / "state").string(); }

    testsupport::ScopedTempDir dir;
    // The initializer calls dir.Write, so dir must stay declared above devices. The VX0 mouse has
    // generation 0 so that --fields can be shown refusing it. The pad gives no generation and the
    // VX4 mouse gives no reportWord, and list shows both of these as 0.
    const fs::path devices = dir.Write("devices.json", R"({"devices": [
        {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "DEMO-VX4"},
        {"pid": "2351", "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": 256, "generation": 4,
         "serial": "DEMO-LT1"},
        {"pid": "3031", "product": "Zel_Qor-MAT1", "kind": "pad", "reportWord": 1, "profile": 2,
         "serial": "DEMO-MAT1"},
        {"pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse", "generation": 0, "serial": "DEMO-VX0"}]})");
};

// "ADDR BYTE" lines of a range as the program reads it back through the bus.
std::string ReadThroughTheBus(testsupport::SimRun& run, const std::string& serial, int address, int n) {
    // The bytes are read in pieces of at most 32. For example, 40 bytes from 0x00FE give one read
    // of 32 bytes and one of 8. The buffer is zeroed first, so a short read leaves zeros rather
    // than stack garbage.
    FindDev channel{testsupport::CurrentProfile()};
    const hid::Handle h = hid::OpenInterface(run.WritePath(serial), hid::Access::Write);
    std::string lines;
    for (int at = address; at < address + n; at += 32) {
        const int count = std::min(32, address + n - at);
        std::uint8_t bytes[32] = {};
        EXPECT_TRUE(channel.ReadRegisters(h, at, bytes, count));
        for (int i = 0; i < count; ++i) {
            char line[16];
            // This is the same "ADDR BYTE" layout that the tool prints with --lines, so the two
            // texts can be compared whole.
            std::snprintf(line, sizeof line, "%04X %02X\n", at + i, bytes[i]);
            lines += line;
        }
    }
    hid::CloseHandle(h);
    return lines;
}

TEST_F(SimMemoryTest, PrintsTheBytesTheBusReadsForAMouseAKeyboardAndAPad) {
    struct Case {
        const char* serial;
        int address;
        Bytes bytes;
    };
    const Case cases[] = {
        {"DEMO-VX4", 0x0100, {0x00, 0x5A, 0x7F, 0x80, 0xFF, 0x41, 0x42, 0x0A, 0x09, 0x10, 0x20, 0x30}},
        {"DEMO-LT1", 0x0818, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"DEMO-MAT1", 0xFFF0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    std::vector<std::string> throughTheBus;
    {
        // The simulated program lives only inside this block. Leaving the block ends it before the
        // tool reads the state folder.
        testsupport::SimRun run(devices, State());
        FindDev channel{testsupport::CurrentProfile()};
        for (const Case& c : cases) {
            const hid::Handle h = hid::OpenInterface(run.WritePath(c.serial), hid::Access::Write);
            // Every write is followed by SaveConfig before the handle is closed and before the
            // same range is read back through the bus.
            ASSERT_TRUE(channel.WriteBlock(h, c.address, c.bytes.data(), static_cast<int>(c.bytes.size())));
            ASSERT_TRUE(channel.SaveConfig(h));
            hid::CloseHandle(h);
            // The read-back starts two bytes before the write and ends at its last byte, so bytes
            // that were never written are compared as well. For the pad this is 0xFFF0 - 2 =
            // 0xFFEE through 0xFFEE + 18 - 1 = 0xFFFF, the top of a four-digit address.
            throughTheBus.push_back(
                ReadThroughTheBus(run, c.serial, c.address - 2, static_cast<int>(c.bytes.size()) + 2));
        }
    } // the program has ended: the tool reads the files alone

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        char from[8], to[8];
        // --to is inclusive, so it is the address of the last written byte. For the mouse the
        // range is 0x00FE through 0x0100 + 12 - 1 = 0x010B.
        std::snprintf(from, sizeof from, "0x%04X", c.address - 2);
        std::snprintf(to, sizeof to, "0x%04X", c.address + static_cast<int>(c.bytes.size()) - 1);
        const Result r = Tool({"--state", State(), "show", c.serial, "--from", from, "--to", to, "--lines"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, throughTheBus[i]) << c.serial;
    }

    // The classic dump of the same mouse bytes.
    const Result dump = Tool({"--state", State(), "show", "DEMO-VX4", "--from", "256", "--to", "0x0112"});
    // --from accepts decimal as well: 256 is 0x0100. The range up to 0x0112 covers 19 bytes, so
    // one full row of 16 is followed by a row of 3. Bytes past the 12 that were written show as
    // 00. The ASCII column prints 0x20 as a space and every unprintable byte as a dot.
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(dump.out, "0100  00 5A 7F 80 FF 41 42 0A  09 10 20 30 00 00 00 00  |.Z...AB... 0....|\n"
                        "0110  00 00 00                                          |...|\n");

    // The rows come in serial order. DEMO-VX0 never saved, so it is not listed. The VID 30FA is
    // printed even though devices.json gives only the PID.
    const Result list = Tool({"--state", State(), "list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "SERIAL           VID:PID   KIND     GEN   WORD PROFILE  PRODUCT\n"
                        "DEMO-LT1         30FA:2351 keyboard   4 0x0100       0  Zel_Qor-LT1\n"
                        "DEMO-MAT1        30FA:3031 pad        0 0x0001       2  Zel_Qor-MAT1\n"
                        "DEMO-VX4         30FA:1441 mouse      4 0x0000       0  Zel_Qor-VX4\n");
}

// --fields names what each kind of device saved: the mouse's header, the
// keyboard's at its base address (its report word), the pad's lighting.
TEST_F(SimMemoryTest, FieldsNameTheSavedSettingsOfEachKindOfDevice) {
    struct Write {
        const char* serial;
        int address;
        Bytes bytes;
    };
    // The VX0 mouse also saves a byte, so a later refusal for it comes from its generation and not
    // from a missing state file.
    const Write writes[] = {
        // DPI codes 5, 7, 15, 12, 15, 18 and polling code 1; the random number.
        {"DEMO-VX4", 19, {0x20, 0x08, 0x57, 0xFC, 0xF2}},
        {"DEMO-VX4", 30, {1}},
        {"DEMO-VX4", 3968, {0xEF, 0xBE}},
        // Mode 6 at offset 17 of the keyboard's base 256; knobs 7 and 12.
        {"DEMO-LT1", 256 + 17, {6}},
        {"DEMO-LT1", 256 + 32, {0xC7}},
        // Pad mode 9, colour choice 5, symmetry.
        {"DEMO-MAT1", 305, {0xD9}},
        {"DEMO-VX0", 30, {1}},
    };
    {
        // One run performs all the writes. Each write is saved at once, as in the test above.
        testsupport::SimRun run(devices, State());
        FindDev channel{testsupport::CurrentProfile()};
        for (const Write& w : writes) {
            const hid::Handle h = hid::OpenInterface(run.WritePath(w.serial), hid::Access::Write);
            ASSERT_TRUE(channel.WriteBlock(h, w.address, w.bytes.data(), static_cast<int>(w.bytes.size())));
            ASSERT_TRUE(channel.SaveConfig(h));
            hid::CloseHandle(h);
        }
    }
    struct Case {
        const char* serial;
        std::vector<const char*> lines;
    };
    // Only the listed lines are checked, so the tool may print other fields too. The VX4 never
    // wrote its name, which prints as an empty string. The keyboard byte 0xC7 splits into a low
    // nibble of 7 and a high nibble of 0xC = 12. In the pad byte 0xD9, the low nibble is 9, bits 4
    // to 6 give 101 = 5 and bit 7 gives 1. The random number bytes EF BE are read low byte first
    // as 0xBEEF.
    const Case cases[] = {
        {"DEMO-VX4",
         {"DPI code bit 4 by level = 0x20\n", "DPI code levels 0 2 4 = 5 15 15\n",
          "DPI code levels 1 3 5 = 7 12 2\n", "polling code = 1\n", "random number = 0xBEEF\n",
          "device name = \"\"\n"}},
        {"DEMO-LT1", {"mode = 6\n", "scroll knob 0 = 7\n", "scroll knob 1 = 12\n"}},
        {"DEMO-MAT1", {"mode = 9\n", "colour choice = 5\n", "symmetry = 1\n"}},
    };
    // Each expected line is searched for as a substring of the output, and on a miss the whole
    // output is printed.
    for (const Case& c : cases) {
        const Result r = Tool({"--state", State(), "show", c.serial, "--fields"});
        EXPECT_EQ(r.code, 0) << r.err;
        for (const char* line : c.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << c.serial << " lacks " << line << r.out;
    }
    // A generation 0 mouse makes --fields fail with exit code 1. Nothing goes to standard output,
    // and the reason goes to standard error.
    const Result older = Tool({"--state", State(), "show", "DEMO-VX0", "--fields"});
    EXPECT_EQ(older.code, 1);
    EXPECT_TRUE(older.out.empty());
    EXPECT_NE(older.err.find("generation 0 mouse, which takes direct commands"), std::string::npos)
        << older.err;
}

TEST_F(SimMemoryTest, ACorruptStateFileIsReportedAndTheDeviceStartsFresh) {
    {
        testsupport::SimRun run(devices, State());
        FindDev channel{testsupport::CurrentProfile()};
        const hid::Handle h = hid::OpenInterface(run.WritePath("DEMO-LT1"), hid::Access::Write);
        const std::uint8_t bytes[] = {0x11, 0x22};
        ASSERT_TRUE(channel.WriteBlock(h, 0x40, bytes, 2));
        ASSERT_TRUE(channel.SaveConfig(h));
        hid::CloseHandle(h);
    }
    // Each device saves to a file named after its serial with a .state suffix, directly inside the
    // state folder.
    const fs::path file = dir.path() / "state" / "DEMO-LT1.state";
    std::string bytes = testsupport::ScopedTempDir::Read(file);
    // Flipping one bit ten bytes before the end of the file breaks its checksum. The file must be
    // at least ten bytes long for this index to be valid.
    bytes[bytes.size() - 10] ^= 0x01;
    dir.Write("state/DEMO-LT1.state", bytes);

    // list still prints a row for the damaged device, marked unreadable, and reports the problem
    // through exit code 1.
    const Result list = Tool({"--state", State(), "list"});
    EXPECT_EQ(list.code, 1);
    EXPECT_NE(list.out.find("DEMO-LT1  unreadable: "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("corrupt"), std::string::npos) << list.out;
    // show refuses the damaged file entirely: nothing goes to standard output, and the reason goes
    // to standard error.
    const Result show = Tool({"--state", State(), "show", "DEMO-LT1"});
    EXPECT_EQ(show.code, 1);
    EXPECT_TRUE(show.out.empty());
    EXPECT_NE(show.err.find("the checksum does not match"), std::string::npos) << show.err;

    // A new run over the same folder recovers from the damage. The device starts with zeroed
    // memory where 0x11 0x22 had been saved, and a warning naming the file and the checksum error
    // is recorded.
    testsupport::SimRun run(devices, State());
    EXPECT_EQ(run.Device("DEMO-LT1").Memory(0x40, 2), (Bytes{0, 0}));
    std::string warnings;
    for (const auto& w : run.warnings)
        warnings += w + "\n";
    EXPECT_NE(
        warnings.find("device DEMO-LT1 starts fresh: " + file.string() + ": the checksum does not match"),
        std::string::npos)
        << warnings;
}

TEST_F(SimMemoryTest, WrongUseIsExplained) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Exit code 2 marks arguments the tool rejects before reading any file. Exit code 1 marks a
    // well-formed request that fails: a serial containing a path step, or a device with no saved
    // state.
    const Case cases[] = {
        {{}, 2, "no command"},
        {{"show"}, 2, "wrong number"},
        {{"--state"}, 2, "--state needs a value"},
        {{"show", "X", "--from", "0x10000"}, 2, "not an address"},
        {{"show", "X", "--from", "12z"}, 2, "not an address"},
        {{"show", "X", "--from", "9", "--to", "8"}, 2, "past --to"},
        {{"list", "--verbose"}, 2, "unknown option"},
        {{"show", "X", "--fields", "--lines"}, 2, "--fields prints whole fields"},
        {{"show", "X", "--fields", "--from", "3"}, 2, "--fields prints whole fields"},
        {{"--state", "STATE", "show", "../etc"}, 1, "not a plain name"},
        {{"--state", "STATE", "show", "NOBODY"}, 1, "no saved state"},
    };
    for (const Case& c : cases) {
        // The word STATE in a case's arguments is replaced by this test's state folder.
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "STATE")
                a = State();
        const Result r = Tool(args);
        EXPECT_EQ(r.code, c.code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // An empty state folder is not an error for list. The tool says so on standard output.
    EXPECT_EQ(Tool({"--help"}).code, 0);
    EXPECT_NE(Tool({"--state", State(), "list"}).out.find("no device has saved a state"), std::string::npos);
}

// Without a folder named, the tool finds what either program saved:
// scripts/run.sh gives each program a state folder of its own.
TEST_F(SimMemoryTest, FindsWhatEitherProgramSaved) {
    // Both environment variables are saved here and put back at the end. A value that was set but
    // empty comes back unset.
    const char* held = std::getenv("HID_SIM_STATE");
    const std::string heldState = held ? held : "";
    const char* heldXdg = std::getenv("XDG_STATE_HOME");
    const std::string heldXdgValue = heldXdg ? heldXdg : "";
    unsetenv("HID_SIM_STATE");
    // With HID_SIM_STATE unset, the tool looks in the brisling/sim and wrenfold/sim folders under
    // XDG_STATE_HOME, which now points at the temporary folder.
    setenv("XDG_STATE_HOME", dir.path().string().c_str(), 1);
    const fs::path brisling = dir.path() / "brisling/sim", wrenfold = dir.path() / "wrenfold/sim";
    // Each save starts its own short run over the given folder and writes and saves a single byte
    // at 0x0100.
    const auto save = [&](const fs::path& folder, const char* serial, std::uint8_t value) {
        testsupport::SimRun run(devices, folder.string());
        FindDev channel{testsupport::CurrentProfile()};
        const hid::Handle h = hid::OpenInterface(run.WritePath(serial), hid::Access::Write);
        ASSERT_TRUE(channel.WriteBlock(h, 0x0100, &value, 1));
        ASSERT_TRUE(channel.SaveConfig(h));
        hid::CloseHandle(h);
    };
    // So far only wrenfold holds a state. list still shows both folders, the empty one with its
    // own message.
    save(wrenfold, "DEMO-LT1", 0x5A);

    const Result list = Tool({"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("brisling (" + brisling.string() + "):\nno device has saved a state"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("wrenfold (" + wrenfold.string() + "):\nSERIAL"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("DEMO-LT1 "), std::string::npos) << list.out;
    // No --program is needed while only one folder holds DEMO-LT1.
    const Result shown = Tool({"show", "DEMO-LT1", "--from", "0x0100", "--to", "0x0100", "--lines"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "0100 5A\n");

    // The same device saved by both programs: the tool asks which.
    save(brisling, "DEMO-LT1", 0x33);
    // Once both folders hold the same serial, show fails with exit code 1 and asks for --program.
    const Result both = Tool({"show", "DEMO-LT1"});
    EXPECT_EQ(both.code, 1);
    EXPECT_NE(both.err.find("choose one with --program"), std::string::npos) << both.err;
    // --program picks the folder, so each one returns the byte its own save wrote.
    const std::string args[][2] = {{"brisling", "0100 33\n"}, {"wrenfold", "0100 5A\n"}};
    for (const auto& [program, line] : args) {
        const Result r =
            Tool({"--program", program, "show", "DEMO-LT1", "--from", "256", "--to", "256", "--lines"});
        EXPECT_EQ(r.out, line) << program;
    }
    // A name other than the two programs is an argument error, exit code 2.
    EXPECT_EQ(Tool({"--program", "mouse", "list"}).code, 2);

    // HID_SIM_STATE names the one folder, as it does for the programs.
    setenv("HID_SIM_STATE", brisling.string().c_str(), 1);
    // With HID_SIM_STATE set, only that one folder is read, so wrenfold no longer appears.
    EXPECT_EQ(Tool({"list"}).out.find("wrenfold"), std::string::npos);

    heldState.empty() ? unsetenv("HID_SIM_STATE") : setenv("HID_SIM_STATE", heldState.c_str(), 1);
    heldXdgValue.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", heldXdgValue.c_str(), 1);
}

} // namespace
