/*
 * Builds, reads and removes XDG autostart entries. AutostartEntryPath turns a value name into a
 * file under the config home. SetAutoStart writes the entry atomically, with an Exec line from
 * AutostartExec and an owner line, and refuses to touch an existing entry that lacks the owner
 * line. AutostartCommand reads the Exec value back as written, still escaped. A name that could
 * reach outside the autostart folder gets an empty path, which SetAutoStart and AutostartCommand
 * both check first.
 */
#include "platform/win/Autostart.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

namespace win {

namespace {

// Rejects names that are empty, are a dot folder, or hold a separator or control character, so
// that name plus ".desktop" stays one file directly inside the autostart folder; L"../x", for
// example, is refused.
bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20)
            return false;
    return true;
}

// XDG_CONFIG_HOME counts only when it is set, non-empty and absolute. Otherwise the folder is
// HOME/.config, or /tmp/.config when HOME is unset or empty.
fs::path ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && *config && fs::path(config).is_absolute())
        return config;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config";
}

} // namespace

// Two passes: the first quotes the path for the command line, the second escapes that result as a
// string value. /opt/x$y becomes "/opt/x\$y" after the first pass and "/opt/x\\$y" after the
// second; /a%b becomes "/a%%b".
std::optional<std::string> AutostartExec(const fs::path& program, bool hidden) {
    const std::string path = program.string();
    std::string quoted = "\"";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass through unchanged, so UTF-8 paths are kept.
        if (byte < 0x20 || byte == 0x7F)
            return std::nullopt; // no line or quoting rule carries these
        // Inside the quotes ", `, $ and \ take a backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The value is a string: its backslashes are escaped once more; a
    // literal % is doubled (the field codes use it).
    std::string exec;
    for (char c : quoted) {
        if (c == '\\')
            exec += '\\';
        else if (c == '%')
            exec += '%';
        exec += c;
    }
    if (hidden)
        exec += " -silent";
    return exec;
}

namespace {

// The line that marks an entry as written here. An entry without it
// belongs to another program (or to the user) and is never replaced or
// removed.
constexpr const char* kOwnerKey = "X-Run-Value=";

// An entry that cannot be read counts as not ours, so SetAutoStart refuses it rather than
// overwrite it. The owner key counts only at the start of a line.
bool IsOurEntry(const fs::path& entry) {
    const auto bytes = ReadFileBytes(entry);
    if (!bytes)
        return false;
    std::istringstream lines(*bytes);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kOwnerKey, 0) == 0)
            return true;
    return false;
}

} // namespace

fs::path AutostartEntryPath(const std::wstring& name) {
    if (!IsPlainFileName(name))
        return {};
    return ConfigHome() / "autostart" / (WideToUtf8(name) + ".desktop");
}

// Ownership is checked before either action, so disabling never deletes another program's entry
// and enabling never overwrites one.
int SetAutoStart(bool enable, const std::wstring& name, bool hidden, const fs::path& program,
                 std::string* error) {
    const auto refuse = [&](const std::string& why) {
        if (error)
            *error = why;
        return 0;
    };
    const fs::path entry = AutostartEntryPath(name);
    if (entry.empty())
        return refuse("\"" + WideToUtf8(name) + "\" is not a plain file name");
    std::error_code ec;
    // An error from exists counts as missing: enabling then writes a new entry, and disabling
    // returns -1.
    const bool exists = fs::exists(entry, ec);
    if (exists && !IsOurEntry(entry))
        return refuse(entry.string() + " belongs to another program");
    if (!enable) {
        if (!exists)
            return -1;
        if (!fs::remove(entry, ec))
            return refuse("cannot remove " + entry.string() + ": " + ec.message());
        return 1;
    }
    const std::optional<std::string> exec = AutostartExec(program, hidden);
    if (!exec)
        return refuse("the program's path has a control character: " + program.string());
    std::ostringstream text;
    // The owner line carries the name, but IsOurEntry does not compare it; any X-Run-Value line
    // marks the entry as ours.
    text << "[Desktop Entry]\nType=Application\nName=" << WideToUtf8(name) << "\nExec=" << *exec
         << "\nX-GNOME-Autostart-enabled=true\n"
         << kOwnerKey << WideToUtf8(name) << "\n";
    fs::create_directories(entry.parent_path(), ec);
    if (ec)
        return refuse("cannot create " + entry.parent_path().string() + ": " + ec.message());
    std::string written;
    // Uses the default Flushed durability, so an ended process never leaves half an entry;
    // WriteFileAtomic's error text is passed on as it is.
    if (!WriteFileAtomic(entry, text.str(), &written))
        return refuse(written);
    return 1;
}

// Returns the Exec value still escaped, such as "/opt/x\\$y" -silent, and not the bare program
// path. The first line that starts with Exec= is the one returned.
std::wstring AutostartCommand(const std::wstring& name) {
    const fs::path entry = AutostartEntryPath(name);
    if (entry.empty())
        return L"";
    const auto bytes = ReadFileBytes(entry);
    if (!bytes)
        return L"";
    std::istringstream lines(*bytes);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0)
            return Utf8ToWide(line.substr(5));
    return L"";
}

// An empty path when the link cannot be read, since read_symlink with an error_code returns an
// empty path on failure.
fs::path CurrentProgramPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

} // namespace win
