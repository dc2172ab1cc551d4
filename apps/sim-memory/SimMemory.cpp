#include "apps/sim-memory/SimMemory.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "device/CommandCodes.h"
#include "device/VirtualDeviceState.h"
#include "platform/win/Text.h"

namespace {

constexpr const char* kUsage =
    "usage: sim-memory [--state FOLDER] list\n"
    "       sim-memory [--state FOLDER] show SERIAL [--from ADDR] [--to ADDR] [--lines]\n"
    "Prints what the virtual devices saved, from their state files. ADDR is decimal or 0x hex,\n"
    "0 to 0xFFFF; --lines prints one \"ADDR BYTE\" line per byte instead of a hex dump.\n";

struct Options {
    std::filesystem::path folder = DefaultStateFolder();
    std::string command;
    std::string serial;
    unsigned from = 0;
    unsigned to = protocol::kRegisterSpace - 1;
    bool lines = false;
};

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
    if (value >= protocol::kRegisterSpace)
        return std::nullopt;
    return value;
}

// Options from the arguments, or the reason they are wrong.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string* why) {
    Options o;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--lines") {
            o.lines = true;
        } else if (a == "--state" || a == "--from" || a == "--to") {
            if (!hasValue) {
                *why = a + " needs a value";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            if (a == "--state") {
                o.folder = value;
                continue;
            }
            const auto address = ParseAddress(value);
            if (!address) {
                *why = "\"" + value + "\" is not an address from 0 to 0xFFFF";
                return std::nullopt;
            }
            (a == "--from" ? o.from : o.to) = *address;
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
    if (o.command == "list" && words.size() == 1)
        return o;
    if (o.command == "show" && words.size() == 2) {
        o.serial = words[1];
        if (o.from > o.to) {
            *why = "--from is past --to";
            return std::nullopt;
        }
        return o;
    }
    *why = "unknown command or wrong number of words: " + o.command;
    return std::nullopt;
}

std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

int List(const Options& o, std::ostream& out) {
    const auto serials = StateSerials(o.folder);
    if (serials.empty()) {
        out << "no device has saved a state in " << o.folder.string() << "\n";
        return 0;
    }
    int result = 0;
    char line[256];
    std::snprintf(line, sizeof line, "%-16s %-9s %-8s %3s %6s %7s  %s\n", "SERIAL", "VID:PID", "KIND", "GEN",
                  "WORD", "PROFILE", "PRODUCT");
    out << line;
    for (const std::string& serial : serials) {
        const StateRead read = ReadDeviceState(o.folder, serial);
        if (!read.device) {
            out << serial << "  unreadable: " << read.problem << "\n";
            result = 1;
            continue;
        }
        const RegisterDeviceSpec& id = read.device->identity;
        std::snprintf(line, sizeof line, "%-16s %04X:%04X %-8s %3u 0x%04X %7d  %s\n", serial.c_str(),
                      id.vendorId, id.productId, KindName(id.ordinary), static_cast<unsigned>(id.generation),
                      id.reportWord, id.profile, win::WideToUtf8(id.product).c_str());
        out << line;
    }
    return result;
}

void Dump(const std::vector<std::uint8_t>& memory, unsigned from, unsigned to, std::ostream& out) {
    for (unsigned start = from; start <= to; start += 16) {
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

int Show(const Options& o, std::ostream& out, std::ostream& err) {
    const StateRead read = ReadDeviceState(o.folder, o.serial);
    if (!read.device) {
        err << "sim-memory: " << read.problem << "\n";
        return 1;
    }
    const std::vector<std::uint8_t>& memory = read.device->memory;
    if (o.lines) {
        for (unsigned a = o.from; a <= o.to; ++a)
            out << Format("%04X %02X\n", a, memory[a]);
    } else {
        Dump(memory, o.from, o.to, out);
    }
    return 0;
}

} // namespace

std::filesystem::path DefaultStateFolder() {
    if (const char* state = std::getenv("HID_SIM_STATE"); state && *state)
        return state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brisling" / "sim";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "state" / "brisling" / "sim";
}

int RunSimMemory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    std::string why;
    const auto options = Parse(args, &why);
    if (!options) {
        err << "sim-memory: " << why << "\n" << kUsage;
        return 2;
    }
    return options->command == "list" ? List(*options, out) : Show(*options, out, err);
}
