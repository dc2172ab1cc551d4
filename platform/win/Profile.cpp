/*
 * Reads and edits INI profile files while every untouched line keeps its exact bytes. Parse turns
 * the bytes into a Document of Lines, each with its stored bytes, stored line end and decoded
 * text. Lookups (FindSection, FindKey, ParseEntry) work on the text only, while Serialize writes
 * back the stored bytes and ends. ProfileSnapshot keeps one parsed Document for many reads, and
 * the free Get functions build one snapshot per call. WritePrivateProfileStrings checks every
 * write, then under one process-wide mutex reads the file, applies each write with Apply, and
 * rewrites it only when a line changed.
 */
#include "platform/win/Profile.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace win {
namespace {

// The encoding found in the file decides how new lines are encoded and which mark Serialize puts
// back.
enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

// One line of the file: its bytes as stored (without the line end), its
// line end as stored, and its text.
struct Line {
    // The bytes in the file's encoding, so a UTF-16 line holds two bytes per unit.
    std::string raw;
    std::string eol;
    std::wstring text;
};

struct Document {
    Encoding encoding = Encoding::Utf8;
    std::vector<Line> lines;
    std::string tail; // an odd last byte of a UTF-16 file, kept as it is
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\r' || c == L'\n';
}

// Strips only the characters IsBlank accepts; the view is narrowed, nothing is copied.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Each unit is written low byte first: unit 0x0041 becomes bytes 0x41, 0x00.
std::string EncodeUtf16Le(std::u16string_view units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string Encode(Encoding encoding, std::wstring_view text) {
    return encoding == Encoding::Utf16LeBom ? EncodeUtf16Le(WideToUtf16(text)) : WideToUtf8(text);
}

// Splits a sequence of code units (bytes or UTF-16 units) into lines at CRLF,
// LF or CR.
template <typename Unit, typename Emit> void SplitLines(std::basic_string_view<Unit> units, Emit emit) {
    // CR followed by LF is one line end of two units, and a lone CR or LF is one. For example
    // "a\r\nb\rc" emits ("a","\r\n"), ("b","\r") and ("c",""). The last line without an end gets
    // an empty end, and a file that ends with a line end gets no extra empty line.
    std::size_t start = 0;
    const std::size_t n = units.size();
    std::size_t i = 0;
    while (i < n) {
        if (units[i] == Unit('\r') || units[i] == Unit('\n')) {
            std::size_t end =
                i + ((units[i] == Unit('\r') && i + 1 < n && units[i + 1] == Unit('\n')) ? 2 : 1);
            emit(units.substr(start, i - start), units.substr(i, end - i));
            start = i = end;
        } else {
            ++i;
        }
    }
    if (start < n)
        emit(units.substr(start), std::basic_string_view<Unit>());
}

Document Parse(std::string_view bytes) {
    Document doc;
    if (bytes.substr(0, 2) == kUtf16LeBom) {
        doc.encoding = Encoding::Utf16LeBom;
        bytes.remove_prefix(2);
        std::u16string units;
        units.reserve(bytes.size() / 2);
        // Units are assembled low byte first; the loop stops before an odd last byte, which goes
        // to tail.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (bytes.size() % 2)
            doc.tail.assign(1, bytes.back()); // (assigning the one-byte view trips GCC 12's -Wrestrict)
        SplitLines<char16_t>(units, [&](std::u16string_view line, std::u16string_view eol) {
            doc.lines.push_back({EncodeUtf16Le(line), EncodeUtf16Le(eol), Utf16ToWide(line)});
        });
        return doc;
    }
    // Any file without the UTF-16 mark is read as UTF-8, with the UTF-8 mark removed when present.
    if (bytes.substr(0, 3) == kUtf8Bom) {
        doc.encoding = Encoding::Utf8Bom;
        bytes.remove_prefix(3);
    }
    SplitLines<char>(bytes, [&](std::string_view line, std::string_view eol) {
        doc.lines.push_back({std::string(line), std::string(eol), Utf8ToWide(line)});
    });
    return doc;
}

std::string Serialize(const Document& doc) {
    std::string out;
    if (doc.encoding == Encoding::Utf8Bom)
        out += kUtf8Bom;
    else if (doc.encoding == Encoding::Utf16LeBom)
        out += kUtf16LeBom;
    // Each line writes back its stored bytes and end, so a document with no edits serializes to
    // the bytes it was parsed from, marks and odd tail included.
    for (const auto& line : doc.lines)
        out += line.raw + line.eol;
    out += doc.tail;
    return out;
}

// The line end new lines get: the file's first one, CRLF for a new file.
std::string NewLineEnd(const Document& doc) {
    // A file whose first ended line uses LF gives LF to every new line; a one-line file without an
    // end falls back to CRLF.
    for (const auto& line : doc.lines)
        if (!line.eol.empty())
            return line.eol;
    // Encoded, so a UTF-16 file gets a two-byte-per-unit CRLF.
    return Encode(doc.encoding, L"\r\n");
}

// The name of a section header line, or nullopt for any other line.
std::optional<std::wstring_view> SectionName(std::wstring_view text) {
    // "[ Name ] ; x" gives "Name"; a header without "]" takes the rest of the line, so "[Name"
    // also gives "Name".
    text = Trim(text);
    if (text.empty() || text.front() != L'[')
        return std::nullopt;
    text.remove_prefix(1);
    const auto close = text.find(L']');
    return Trim(close == std::wstring_view::npos ? text : text.substr(0, close));
}

struct Entry {
    std::wstring_view key;
    std::optional<std::wstring_view> value; // nullopt: no "=" on the line
};

// A key line, or nullopt for blank and comment lines.
std::optional<Entry> ParseEntry(std::wstring_view text) {
    text = Trim(text);
    // Trimming comes first, so "  ; x" is still a comment.
    if (text.empty() || text.front() == L';')
        return std::nullopt;
    const auto eq = text.find(L'=');
    if (eq == std::wstring_view::npos)
        return Entry{text, std::nullopt};
    // The line splits at its first "=": "a=b=c" gives key "a" and value "b=c".
    return Entry{Trim(text.substr(0, eq)), Trim(text.substr(eq + 1))};
}

// Line range [first, end) of the body of the first section of that name;
// nullopt when there is none.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Document& doc,
                                                               std::wstring_view section) {
    std::size_t i = 0;
    // The first header of the name wins; later sections of that name are neither read nor written.
    for (; i < doc.lines.size(); ++i) {
        auto name = SectionName(doc.lines[i].text);
        if (name && EqualsNoCase(*name, section))
            break;
    }
    if (i == doc.lines.size())
        return std::nullopt;
    std::size_t end = i + 1;
    // The body runs to the next header or the end of the file.
    while (end < doc.lines.size() && !SectionName(doc.lines[end].text))
        ++end;
    // Lines "[A]", "x=1", "[B]" looked up as "a" give the range [1, 2).
    return std::make_pair(i + 1, end);
}

std::optional<std::size_t> FindKey(const Document& doc, std::pair<std::size_t, std::size_t> range,
                                   std::wstring_view key) {
    // The first key of the name in the range wins.
    for (std::size_t i = range.first; i < range.second; ++i) {
        auto entry = ParseEntry(doc.lines[i].text);
        if (entry && EqualsNoCase(entry->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<Document> Load(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes)
        return std::nullopt;
    return Parse(*bytes);
}

// The stored value of a key, or nullopt when the file, section, key or "="
// is missing.
std::optional<std::wstring> Lookup(std::wstring_view section, std::wstring_view key, const Document* doc) {
    // A null document stands for a missing or unreadable file.
    if (!doc)
        return std::nullopt;
    auto range = FindSection(*doc, Trim(section));
    if (!range)
        return std::nullopt;
    auto line = FindKey(*doc, *range, Trim(key));
    if (!line)
        return std::nullopt;
    // FindKey matched an entry on this line, so ParseEntry gives one again; its value is nullopt
    // only for a key line without "=".
    auto entry = ParseEntry(doc->lines[*line].text);
    if (!entry->value)
        return std::nullopt;
    return std::wstring(*entry->value);
}

std::wstring StripQuotes(std::wstring_view value) {
    // Only a matching pair is removed: "\"a'" stays as it is, "\"\"" becomes empty, and a lone
    // quote stays because the size must be at least 2.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front())
        return std::wstring(value.substr(1, value.size() - 2));
    return std::wstring(value);
}

bool HasLineBreak(std::wstring_view s) {
    return s.find_first_of(L"\r\n") != std::wstring_view::npos;
}

std::mutex& WriteLock() {
    // A function-local static, built on first use; it orders writes only among threads of this
    // process.
    static std::mutex lock;
    return lock;
}

// GetPrivateProfileInt's reading of a value.
int LeadingInt(const std::wstring& value, int defaultValue) {
    // Only an empty value gives the default; "abc" gives 0.
    if (value.empty())
        return defaultValue;
    std::size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    bool negative = false;
    // Only one sign is taken, so "+-5" gives 0.
    if (i < value.size() && (value[i] == L'-' || value[i] == L'+'))
        negative = value[i++] == L'-';
    // Like Windows, digits accumulate modulo 2^32.
    std::uint32_t result = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i)
        result = result * 10u + static_cast<std::uint32_t>(value[i] - L'0');
    // For "-5": result 5, then 0u - 5 is 4294967291, which converts to -5.
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

} // namespace

// Wraps the parsed document so the header needs no knowledge of its layout.
struct ProfileSnapshot::Document {
    win::Document parsed;
};

ProfileSnapshot::ProfileSnapshot(const std::filesystem::path& file) {
    std::string error;
    // A failed read covers both missing and unreadable files; the exists check below tells the two
    // apart.
    if (auto bytes = ReadFileBytes(file, kMaxReadFileBytes, &error)) {
        exists_ = true;
        doc_ = std::make_unique<Document>(Document{Parse(*bytes)});
        return;
    }
    std::error_code ec;
    // An error from exists counts as existing, so the read error is kept and readable() gives
    // false, rather than the file reading as missing.
    exists_ = std::filesystem::exists(file, ec) || ec;
    if (exists_)
        error_ = error;
}

ProfileSnapshot::~ProfileSnapshot() = default;
ProfileSnapshot::ProfileSnapshot(ProfileSnapshot&&) noexcept = default;
ProfileSnapshot& ProfileSnapshot::operator=(ProfileSnapshot&&) noexcept = default;

std::wstring ProfileSnapshot::GetString(std::wstring_view section, std::wstring_view key,
                                        std::wstring_view defaultValue) const {
    // Without a document, every lookup gives its default.
    auto value = Lookup(section, key, doc_ ? &doc_->parsed : nullptr);
    return value ? StripQuotes(*value) : std::wstring(defaultValue);
}

int ProfileSnapshot::GetInt(std::wstring_view section, std::wstring_view key, int defaultValue) const {
    // The empty default sends a missing value and an empty one alike to LeadingInt's default;
    // quotes are removed first, so "\"12\"" gives 12.
    return LeadingInt(GetString(section, key, L""), defaultValue);
}

// Hands every key line of the section to `take`, in file order.
void ProfileSnapshot::ForEachEntry(
    std::wstring_view section,
    const std::function<void(std::wstring_view key, std::optional<std::wstring_view> value)>& take) const {
    if (!doc_)
        return;
    const win::Document& doc = doc_->parsed;
    auto range = FindSection(doc, Trim(section));
    if (!range)
        return;
    for (std::size_t i = range->first; i < range->second; ++i)
        if (auto entry = ParseEntry(doc.lines[i].text))
            take(entry->key, entry->value);
}

std::vector<std::pair<std::wstring, std::wstring>>
ProfileSnapshot::GetSection(std::wstring_view section) const {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    ForEachEntry(section, [&](std::wstring_view key, std::optional<std::wstring_view> value) {
        // A key line without "=" gives an empty value.
        entries.emplace_back(std::wstring(key), std::wstring(value.value_or(L"")));
    });
    return entries;
}

std::map<std::wstring, std::wstring> ProfileSnapshot::GetSectionValues(std::wstring_view section) const {
    std::map<std::wstring, std::wstring> values;
    ForEachEntry(section, [&](std::wstring_view key, std::optional<std::wstring_view> value) {
        // emplace keeps the first of two keys that differ only in case; lines without "=" are left
        // out.
        if (value)
            values.emplace(ToLower(key), StripQuotes(*value));
    });
    return values;
}

std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key,
                                     std::wstring_view defaultValue, const std::filesystem::path& file) {
    // Each call reads and parses the file anew.
    return ProfileSnapshot(file).GetString(section, key, defaultValue);
}

int GetPrivateProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue,
                         const std::filesystem::path& file) {
    return ProfileSnapshot(file).GetInt(section, key, defaultValue);
}

std::vector<std::pair<std::wstring, std::wstring>>
GetPrivateProfileSection(std::wstring_view section, const std::filesystem::path& file) {
    return ProfileSnapshot(file).GetSection(section);
}

std::vector<std::wstring> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
    std::vector<std::wstring> names;
    // A missing or unreadable file gives no names.
    auto doc = Load(file);
    if (!doc)
        return names;
    for (const auto& line : doc->lines) {
        auto name = SectionName(line.text);
        if (!name)
            continue;
        bool seen = false;
        // Names compare without case, and the first spelling met is the one kept.
        for (const auto& n : names)
            seen = seen || EqualsNoCase(n, *name);
        if (!seen)
            names.emplace_back(*name);
    }
    return names;
}

namespace {

// Whether a write of the key may go into a file without breaking its
// structure (the names trimmed as they are stored).
bool Writable(std::wstring_view section, std::wstring_view key, std::optional<std::wstring_view> value) {
    // Each rule keeps a written line from reading back differently: "=" in a key would split it, a
    // leading ";" would make a comment, a leading "[" a header, and "]" in a section name would
    // end the header early.
    return !section.empty() && !key.empty() && !HasLineBreak(section) && !HasLineBreak(key) &&
           section.find(L']') == std::wstring_view::npos && key.find(L'=') == std::wstring_view::npos &&
           key.front() != L';' && key.front() != L'[' && !(value && HasLineBreak(*value));
}

// Sets or deletes one key in the document; false when it stays as it was.
bool Apply(Document& doc, std::wstring_view section, std::wstring_view key,
           std::optional<std::wstring_view> value) {
    // Computed once before any line is added, so every line added in this call gets the same end.
    const std::string eol = NewLineEnd(doc);
    auto makeLine = [&](std::wstring text) {
        Line line{Encode(doc.encoding, text), eol, std::move(text)};
        return line;
    };
    // A line inserted after the last line of the file needs that line ended.
    auto endLineBefore = [&](std::size_t at) {
        // In a file ending "x=1" without a line end, that line gets one, so the new line does not
        // join it.
        if (at > 0 && doc.lines[at - 1].eol.empty())
            doc.lines[at - 1].eol = eol;
    };

    auto range = FindSection(doc, section);
    if (!range) {
        if (!value)
            return false; // nothing to delete
        endLineBefore(doc.lines.size());
        // A missing section is appended at the end of the file together with the key.
        doc.lines.push_back(makeLine(L"[" + std::wstring(section) + L"]"));
        doc.lines.push_back(makeLine(std::wstring(key) + L"=" + std::wstring(*value)));
    } else if (auto at = FindKey(doc, *range, key)) {
        if (!value) {
            // Deleting the last key of a section leaves its header in place.
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*at));
        } else {
            // Keep the key as it is spelt in the file and the line's own end.
            const std::wstring stored(ParseEntry(doc.lines[*at].text)->key);
            Line replaced = makeLine(stored + L"=" + std::wstring(*value));
            replaced.eol = doc.lines[*at].eol;
            // Identical bytes count as no change, so the caller can skip the rewrite.
            if (replaced.raw == doc.lines[*at].raw)
                return false;
            doc.lines[*at] = std::move(replaced);
        }
    } else {
        if (!value)
            return false;
        // After the section's last non-blank line.
        std::size_t pos = range->second;
        // With "[A]", "x=1", "", "" before "[B]", pos moves back to just after "x=1", so the blank
        // lines stay before "[B]"; a body of only blanks puts the key right after the header.
        while (pos > range->first && Trim(doc.lines[pos - 1].text).empty())
            --pos;
        endLineBefore(pos);
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(pos),
                         makeLine(std::wstring(key) + L"=" + std::wstring(*value)));
    }
    return true;
}

} // namespace

bool WritePrivateProfileString(std::wstring_view section, std::wstring_view key,
                               std::optional<std::wstring_view> value, const std::filesystem::path& file,
                               std::string* error) {
    // A single key takes the batch path.
    ProfileWrite write{std::wstring(section), std::wstring(key), std::nullopt};
    if (value)
        write.value.emplace(*value);
    return WritePrivateProfileStrings({write}, file, error);
}

bool WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const std::filesystem::path& file,
                                std::string* error) {
    const auto refuse = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Every write is checked before the file is read, so one bad write leaves the file untouched.
    for (const ProfileWrite& w : writes)
        if (!Writable(Trim(w.section), Trim(w.key), w.value))
            return refuse("the section, key or value does not fit in a line of " + file.string());

    // Held across read, apply and write, so two threads cannot interleave their read-modify-write
    // cycles.
    std::lock_guard<std::mutex> guard(WriteLock());
    Document doc;
    std::error_code ec;
    // A missing file starts as an empty UTF-8 document without a mark, whose new lines end in
    // CRLF.
    const bool exists = std::filesystem::exists(file, ec);
    if (ec)
        return refuse(file.string() + ": " + ec.message());
    if (exists) {
        std::string readError;
        auto bytes = ReadFileBytes(file, kMaxReadFileBytes, &readError);
        if (!bytes)
            return refuse(readError);
        // A file that cannot be read is refused rather than overwritten.
        doc = Parse(*bytes);
    }
    bool changed = false;
    for (const ProfileWrite& w : writes) {
        std::optional<std::wstring_view> value;
        if (w.value)
            value = *w.value;
        // Apply comes first in the "||" so every write runs even after an earlier one changed a
        // line; writes apply in order, so a later write to the same key wins.
        changed = Apply(doc, Trim(w.section), Trim(w.key), value) || changed;
    }
    // Lines that stay byte for byte leave the file as it is: no rewrite, no
    // flush to the disk.
    if (!changed)
        return true;
    return WriteFileAtomic(file, Serialize(doc), error);
}

} // namespace win
