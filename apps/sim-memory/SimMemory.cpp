/*
 * Reads the virtual devices' saved state files from the command line: RunSimMemory parses the
 * arguments into Options, then either lists every saved device of each chosen folder as a table,
 * or shows one device's memory as a hex dump, as address-byte lines or, decoded by the device's
 * kind, as named fields. The folders come from --state, --program or HID_SIM_STATE, or else both
 * programs' default folders. The exit code is 0 on success, 1 when a state cannot be read, chosen
 * or decoded, and 2 when the arguments are wrong.
 */
#include "apps/sim-memory/SimMemory.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "device/CommandCodes.h"
#include "device/VirtualDeviceState.h"
#include "keyboard/KeyboardImageLayout.h"
#include "mouse/MouseImageLayout.h"
#include "mouse/MouseWriter.h"
#include "multidevice/PadImageLayout.h"
#include "platform/win/Text.h"

namespace {

// Printed for --help and after every argument error.
constexpr const char* kUsage =
    "usage: sim-memory [--state FOLDER | --program brisling|wrenfold] list\n"
    "       sim-memory [--state FOLDER | --program brisling|wrenfold] show SERIAL [--from ADDR] [--to ADDR] "
    "[--lines]\n"
    "       sim-memory [--state FOLDER | --program brisling|wrenfold] show SERIAL --fields\n"
    "Prints what the virtual devices saved, from their state files. ADDR is decimal or 0x hex,\n"
    "0 to 0xFFFF; --lines prints one \"ADDR BYTE\" line per byte instead of a hex dump;\n"
    "--fields prints the saved settings of the device's register image by field name.\n"
    "Without --state or --program: HID_SIM_STATE, else both programs' folders.\n";

// Starts as the default folders and the whole register space; Parse overwrites fields as their
// options appear.
struct Options {
    std::vector<StateFolder> folders = DefaultStateFolders();
    std::string command;
    std::string serial;
    unsigned from = 0;
    // The last valid address, so a show without --from or --to covers every register.
    unsigned to = protocol::kRegisterSpace - 1;
    bool lines = false;
    bool fields = false;
    bool range = false; // --from or --to given
};

// Takes decimal, or 0x/0X hex, with one to five digits: "0x1F" gives 1*16+15 = 31. "0x" alone is
// not taken as hex, since hex needs a digit after the prefix, and it then fails as decimal on the
// 'x'.
std::optional<unsigned> ParseAddress(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
    }
    // Five hex digits can go past the register space, so the range is checked here and not only by
    // the digit count.
    if (value >= protocol::kRegisterSpace)
        return std::nullopt;
    return value;
}

// Options from the arguments, or the reason they are wrong.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string* why) {
    Options o;
    std::vector<std::string> words;
    // Options may appear anywhere among the words; anything not starting with "--" is a word, the
    // first being the command and the second the serial.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--lines") {
            o.lines = true;
        } else if (a == "--fields") {
            o.fields = true;
        } else if (a == "--state" || a == "--program" || a == "--from" || a == "--to") {
            if (!hasValue) {
                *why = a + " needs a value";
                return std::nullopt;
            }
            // The value is consumed here, so it is never read as a word or an option itself.
            const std::string& value = args[++i];
            if (a == "--state") {
                // A later --state or --program replaces the folders of an earlier one rather than
                // adding to them; --state names no program.
                o.folders = {StateFolder{"", value}};
                continue;
            }
            if (a == "--program") {
                if (value != "brisling" && value != "wrenfold") {
                    *why = "--program is brisling or wrenfold, not \"" + value + "\"";
                    return std::nullopt;
                }
                o.folders = {StateFolder{value, ProgramStateFolder(value)}};
                continue;
            }
            // Only --from and --to reach this point.
            const auto address = ParseAddress(value);
            if (!address) {
                *why = "\"" + value + "\" is not an address from 0 to 0xFFFF";
                return std::nullopt;
            }
            (a == "--from" ? o.from : o.to) = *address;
            // Recorded so that --fields refuses an explicit range even when it equals the default.
            o.range = true;
        } else if (a.rfind("--", 0) == 0) {
            *why = "unknown option " + a;
            return std::nullopt;
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) {
        *why = "no command";
        return std::nullopt;
    }
    o.command = words[0];
    // list takes no serial; --lines, --fields and a range are accepted with it, but List never
    // reads them.
    if (o.command == "list" && words.size() == 1)
        return o;
    if (o.command == "show" && words.size() == 2) {
        o.serial = words[1];
        if (o.fields && (o.lines || o.range)) {
            *why = "--fields prints whole fields: it takes no --from, --to or --lines";
            return std::nullopt;
        }
        // --from 0x20 --to 0x10 is refused; equal bounds show a single byte.
        if (o.from > o.to) {
            *why = "--from is past --to";
            return std::nullopt;
        }
        return o;
    }
    *why = "unknown command or wrong number of words: " + o.command;
    return std::nullopt;
}

// Both numbers are always passed, and a format that names only one leaves the second unused; each
// format used here fits well inside the 32 characters.
std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// One folder's devices as a table; false when a state file is unreadable.
bool ListFolder(const std::filesystem::path& folder, const std::vector<std::string>& serials,
                std::ostream& out) {
    // One unreadable state does not stop the table: its row names the problem, the remaining
    // serials are still listed, and the result becomes false.
    bool readable = true;
    char line[256];
    std::snprintf(line, sizeof line, "%-16s %-9s %-8s %3s %6s %7s  %s\n", "SERIAL", "VID:PID", "KIND", "GEN",
                  "WORD", "PROFILE", "PRODUCT");
    out << line;
    for (const std::string& serial : serials) {
        const StateRead read = ReadDeviceState(folder, serial);
        if (!read.device) {
            out << serial << "  unreadable: " << read.problem << "\n";
            readable = false;
            continue;
        }
        const RegisterDeviceSpec& id = read.device->identity;
        // Vendor and product ids as four hex digits, the report word as 0x-prefixed hex, and the
        // product name converted from wide text to UTF-8.
        std::snprintf(line, sizeof line, "%-16s %04X:%04X %-8s %3u 0x%04X %7d  %s\n", serial.c_str(),
                      id.vendorId, id.productId, KindName(id.ordinary), static_cast<unsigned>(id.generation),
                      id.reportWord, id.profile, win::WideToUtf8(id.product).c_str());
        out << line;
    }
    return readable;
}

// Each folder's table, headed by its program when there are several.
int List(const Options& o, std::ostream& out) {
    // An empty folder is reported but is not a failure; only an unreadable state makes the result
    // 1.
    int result = 0;
    for (const StateFolder& f : o.folders) {
        const auto serials = StateSerials(f.path);
        // The program heading appears only when several folders are listed, so a single --state
        // folder prints a bare table.
        if (o.folders.size() > 1)
            out << f.program << " (" << f.path.string() << "):\n";
        if (serials.empty())
            out << "no device has saved a state in " << f.path.string() << "\n";
        else if (!ListFolder(f.path, serials, out))
            result = 1;
    }
    return result;
}

// Each row of 16 bytes starts at `from` itself, not at a multiple of 16, with an extra space after
// the eighth byte. A short last row is padded with three spaces per missing byte so the text
// column lines up: from 0x10 to 0x14 gives one row of five bytes and eleven pads. The text column
// shows only printable ASCII (0x20 to 0x7E); every other byte shows as '.'.
void Dump(const std::vector<std::uint8_t>& memory, unsigned from, unsigned to, std::ostream& out) {
    for (unsigned start = from; start <= to; start += 16) {
        // Clips the last row at `to`, while the inner loop still walks all 16 positions for
        // padding.
        const unsigned end = std::min(to, start + 15);
        std::string hex, text;
        for (unsigned a = start; a < start + 16; ++a) {
            if (a == start + 8)
                hex += ' ';
            if (a <= end) {
                hex += Format("%02X ", memory[a]);
                text += memory[a] >= 0x20 && memory[a] < 0x7F ? static_cast<char>(memory[a]) : '.';
            } else {
                hex += "   ";
            }
        }
        out << Format("%04X  ", start) << hex << " |" << text << "|\n";
    }
}

// The saved settings by field name, decoded by the device's kind: a mouse's
// image (generation 4; the older generations take direct commands and keep
// no image), a keyboard's at its base address (the report word), a pad's.
int ShowFields(const SavedDevice& device, const std::string& serial, std::ostream& out, std::ostream& err) {
    const RegisterDeviceSpec& id = device.identity;
    // A device that is neither a mouse nor a keyboard is decoded as a pad.
    const bool mouse = id.ordinary == OrdinaryCollection::Mouse;
    if (mouse && id.generation != kRegisterImageGeneration) {
        err << "sim-memory: " << serial << " is a generation " << static_cast<unsigned>(id.generation)
            << " mouse, which takes direct commands and keeps no register image\n";
        return 1;
    }
    RegisterImage image;
    // Bytes past the register space are left out, and a shorter memory leaves the rest of the
    // image untouched by this copy.
    for (std::size_t a = 0; a < device.memory.size() && a < protocol::kRegisterSpace; ++a)
        image.Put(static_cast<int>(a), device.memory[a]);
    const DecodedFields fields = mouse ? DecodeMouseImage(image)
                                 : id.ordinary == OrdinaryCollection::Keyboard
                                     ? DecodeKeyboardImage(image, id.reportWord)
                                     : DecodePadImage(image);
    out << FormatFields(fields);
    return 0;
}

int Show(const Options& o, std::ostream& out, std::ostream& err) {
    // Without a folder named, the device's state is looked for in each
    // program's folder; a device that saved in both must be told apart.
    const StateFolder* where = &o.folders.front();
    // With a single folder (from --state, --program or HID_SIM_STATE), that folder is read without
    // first checking that the file exists.
    if (o.folders.size() > 1) {
        std::vector<const StateFolder*> holding;
        // A serial that IsStateSerial rejects is never looked up on disk, so no folder holds it
        // and the first folder's read reports the problem.
        for (const StateFolder& f : o.folders)
            if (IsStateSerial(o.serial) && std::filesystem::exists(StateFileOf(f.path, o.serial)))
                holding.push_back(&f);
        if (holding.size() > 1) {
            err << "sim-memory: " << o.serial << " saved a state for more than one program ("
                << holding[0]->program << ", " << holding[1]->program << "): choose one with --program\n";
            return 1;
        }
        // When no folder holds the file, the first folder stays chosen and ReadDeviceState's
        // problem tells why.
        if (holding.size() == 1)
            where = holding.front();
    }
    const StateRead read = ReadDeviceState(where->path, o.serial);
    if (!read.device) {
        err << "sim-memory: " << read.problem << "\n";
        return 1;
    }
    if (o.fields)
        return ShowFields(*read.device, o.serial, out, err);
    const std::vector<std::uint8_t>& memory = read.device->memory;
    // One "ADDR BYTE" line per address, with both bounds included.
    if (o.lines) {
        for (unsigned a = o.from; a <= o.to; ++a)
            out << Format("%04X %02X\n", a, memory[a]);
    } else {
        Dump(memory, o.from, o.to, out);
    }
    return 0;
}

} // namespace

// Uses XDG_STATE_HOME when it is set and non-empty, else HOME/.local/state, else .local/state
// relative to the working directory; the program's sim folder lies below whichever is chosen.
std::filesystem::path ProgramStateFolder(const std::string& program) {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / program / "sim";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "state" / program / "sim";
}

std::vector<StateFolder> DefaultStateFolders() {
    // HID_SIM_STATE names a single folder with no program, so List prints no heading for it.
    if (const char* state = std::getenv("HID_SIM_STATE"); state && *state)
        return {StateFolder{"", state}};
    return {StateFolder{"brisling", ProgramStateFolder("brisling")},
            StateFolder{"wrenfold", ProgramStateFolder("wrenfold")}};
}

int RunSimMemory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is given only when it is the sole argument; anywhere else --help is an unknown option
    // and -h counts as a word.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    std::string why;
    const auto options = Parse(args, &why);
    if (!options) {
        err << "sim-memory: " << why << "\n" << kUsage;
        // 2 marks bad arguments, apart from the 1 that List and Show return when a state cannot be
        // used.
        return 2;
    }
    // Parse lets only list and show through, so any command other than list is show.
    return options->command == "list" ? List(*options, out) : Show(*options, out, err);
}
