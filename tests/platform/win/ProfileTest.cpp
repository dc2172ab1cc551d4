/*
 * Tests the INI reader and writer in win against one sample file and small per-case files. The
 * tests cover string and integer lookups, the listing of sections and entries, a snapshot made
 * from one reading, several text encodings, and writes. For writes they check that other bytes are
 * kept, that the file is replaced only when a byte changes, that values which would break the file
 * are refused, and that several keys can go into one rewrite. Each test makes its own
 * ScopedTempDir and puts bytes in it with Write. It then calls the profile functions and checks
 * the raw bytes with ScopedTempDir::Read, or checks the file's inode through stat.
 */
#include "platform/win/Profile.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

namespace {

using testsupport::ScopedTempDir;

// Writes each char16_t unit as two bytes, low byte first, after an optional FF FE byte-order mark.
// For example, u"[" (unit 0x005B) becomes the bytes 5B 00. Units are copied one by one, so text
// outside the basic plane passes through as the surrogate units it already holds.
std::string Utf16Le(std::u16string_view text, bool bom = true) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// The sample shared by the read tests uses CRLF line ends, and each line tests one rule. The lines
// include a trailing space after 3, a value holding a second "=", double and single quotes, and an
// unmatched quote. There is also an empty value, a line with no "=", and a repeated Language key.
// The numbers include one with a suffix, a sign, a leading space and 2^32 + 1. Finally, a later
// "[set]" header differs from "[Set]" only in case.
const char* const kSetIni = "; user options\r\n"
                            "[Set]\r\n"
                            "Language = 3 \r\n"
                            "link_home=https://example.com/a=b\r\n"
                            "Quoted=\"  padded  \"\r\n"
                            "Single='x'\r\n"
                            "Half=\"open\r\n"
                            "Empty=\r\n"
                            "NoEquals\r\n"
                            "Language=99\r\n"
                            "[Device]\r\n"
                            "0_10=7\r\n"
                            "0_2=12abc\r\n"
                            "neg=-5\r\n"
                            "plus= +8\r\n"
                            "word=abc\r\n"
                            "big=4294967297\r\n"
                            "[set]\r\n"
                            "Language=55\r\n";

TEST(Profile, ReadsStringsLikeWindows) {
    ScopedTempDir dir;
    const auto ini = dir.Write("Set.ini", kSetIni);
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    } cases[] = {
        {L"Set", L"Language", L"3"},                        // trimmed; first key wins
        {L"SET", L"LANGUAGE", L"3"},                        // names compare without case
        {L"Set", L"link_home", L"https://example.com/a=b"}, // split at the first "="
        {L"Set", L"Quoted", L"  padded  "},                 // quotes removed, inside kept
        {L"Set", L"Single", L"x"},
        {L"Set", L"Half", L"\"open"},   // unmatched quote stays
        {L"Set", L"Empty", L""},        // present but empty: no default
        {L"Set", L"NoEquals", L"dflt"}, // a line without "=" is no value
        {L"Set", L"Missing", L"dflt"},
        {L"Nowhere", L"Language", L"dflt"},
        {L"Device", L"0_2", L"12abc"},
    };
    // The << c.key puts the key into a failure message, so the failing case can be seen. Language
    // gives 3 although "Language=99" follows in [Set] and "Language=55" sits in the later "[set]":
    // neither later line replaces the first match.
    for (const auto& c : cases)
        EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, L"dflt", ini), c.expected) << c.key;
    // A path that does not exist is not an error; the default comes back as for a missing key.
    EXPECT_EQ(win::GetPrivateProfileString(L"Set", L"Language", L"dflt", dir.path() / "none.ini"), L"dflt");
}

// Integers are read as an optional sign and digits, and reading stops at the first other
// character. So "12abc" gives 12, " +8" gives 8 and "abc" gives 0 rather than the default. The
// default -9 comes back only when the value is empty or the key, section or file is missing.
// "4294967297" is 2^32 + 1 and comes back as 1, so the result wraps at 32 bits instead of
// clamping.
TEST(Profile, ReadsIntegersLikeWindows) {
    ScopedTempDir dir;
    const auto ini = dir.Write("Set.ini", kSetIni);
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        int expected;
    } cases[] = {
        {L"Set", L"Language", 3}, {L"Device", L"0_10", 7}, {L"Device", L"0_2", 12}, {L"Device", L"neg", -5},
        {L"Device", L"plus", 8},  {L"Device", L"word", 0}, {L"Device", L"big", 1},  {L"Set", L"Empty", -9},
        {L"Set", L"missing", -9}, {L"Gone", L"x", -9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::GetPrivateProfileInt(c.section, c.key, -9, ini), c.expected) << c.key;
    EXPECT_EQ(win::GetPrivateProfileInt(L"Set", L"Language", 4, dir.path() / "none.ini"), 4);
}

// Section names come back once each, in order of first appearance, compared without case, so the
// later "[set]" adds no name. Entries come back trimmed but otherwise raw.
TEST(Profile, ListsSectionsAndEntriesInFileOrder) {
    ScopedTempDir dir;
    const auto ini = dir.Write("Set.ini", kSetIni);
    const std::vector<std::wstring> names = {L"Set", L"Device"}; // "[set]" repeats "Set"
    EXPECT_EQ(win::GetPrivateProfileSectionNames(ini), names);

    const std::vector<std::pair<std::wstring, std::wstring>> device = {
        {L"0_10", L"7"},  {L"0_2", L"12abc"}, {L"neg", L"-5"},
        {L"plus", L"+8"}, {L"word", L"abc"},  {L"big", L"4294967297"}};
    // The section is asked for as "device"; it is matched without case.
    EXPECT_EQ(win::GetPrivateProfileSection(L"device", ini), device);
    const auto set = win::GetPrivateProfileSection(L"Set", ini);
    // There are eight entries: the seven distinct keys of [Set] plus its repeated Language=99,
    // with the comment line left out. The Language=55 of the later "[set]" is not merged in, or
    // there would be nine.
    ASSERT_EQ(set.size(), 8u);
    EXPECT_EQ(set[3], std::make_pair(std::wstring(L"Single"), std::wstring(L"'x'"))); // no quote removal here
    // A line with no "=" is listed with an empty value, although GetPrivateProfileString treats
    // that key as absent.
    EXPECT_EQ(set[6], std::make_pair(std::wstring(L"NoEquals"), std::wstring()));
    // A missing file gives empty lists for both calls, not an error.
    EXPECT_TRUE(win::GetPrivateProfileSection(L"Set", dir.path() / "none.ini").empty());
    EXPECT_TRUE(win::GetPrivateProfileSectionNames(dir.path() / "none.ini").empty());
}

// One reading of the file answers every lookup the way the single-key
// functions do; a file that exists but cannot be read is told apart from a
// missing one.
TEST(Profile, SnapshotAnswersLikeTheFileFunctions) {
    ScopedTempDir dir;
    const auto file = dir.Write("Set.ini", kSetIni);
    // exists() and readable() report what the construction found; the same object then answers
    // every lookup below.
    const win::ProfileSnapshot ini(file);
    EXPECT_TRUE(ini.exists());
    EXPECT_TRUE(ini.readable());
    // The section is asked for as "set" so the snapshot must match names without case, just as the
    // file functions do.
    for (const wchar_t* key :
         {L"Language", L"link_home", L"Quoted", L"Single", L"Half", L"Empty", L"NoEquals"})
        EXPECT_EQ(ini.GetString(L"set", key, L"def"), win::GetPrivateProfileString(L"set", key, L"def", file))
            << key;
    for (const wchar_t* key : {L"0_10", L"0_2", L"neg", L"plus", L"word", L"big", L"none"})
        EXPECT_EQ(ini.GetInt(L"Device", key, -7), win::GetPrivateProfileInt(L"Device", key, -7, file)) << key;
    EXPECT_EQ(ini.GetSection(L"Device"), win::GetPrivateProfileSection(L"Device", file));
    // Keys come back in lower case. Values are processed as GetString does, with quotes removed
    // and ends trimmed. The first of the two Language entries wins, and NoEquals is absent because
    // it has no value.
    const std::map<std::wstring, std::wstring> values = {
        {L"language", L"3"},        {L"link_home", L"https://example.com/a=b"},
        {L"quoted", L"  padded  "}, {L"single", L"x"},
        {L"half", L"\"open"},       {L"empty", L""}};
    EXPECT_EQ(ini.GetSectionValues(L"SET"), values);

    const auto fifo = dir.path() / "fifo.ini";
    // A named pipe exists but is not a readable file. The test can only finish if the snapshot
    // does not block waiting for a writer on it. Mode 0600 keeps the pipe to its owner.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        bool exists, readable;
    };
    // A missing file counts as readable with an empty error, as if it were empty. A FIFO and a
    // directory both exist but are unreadable, so error() carries a message. Every case answers
    // lookups with defaults and empty sections.
    for (const Case& c : {Case{dir.path() / "missing.ini", false, true}, Case{fifo, true, false},
                          Case{dir.path(), true, false}}) {
        const win::ProfileSnapshot other(c.file);
        EXPECT_EQ(other.exists(), c.exists) << c.file;
        EXPECT_EQ(other.readable(), c.readable) << c.file;
        EXPECT_EQ(other.error().empty(), c.readable) << c.file;
        EXPECT_EQ(other.GetString(L"Set", L"Language", L"def"), L"def");
        EXPECT_TRUE(other.GetSection(L"Set").empty());
    }
}

// Four encodings must give the same value with section and key asked for in lower case: plain
// UTF-8, UTF-8 with a BOM and no final newline, UTF-16LE with a BOM, and bare CR line ends.
TEST(Profile, ReadsEveryEncoding) {
    ScopedTempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8.ini", "[Lan]\nName=中文\n"},
        {"bom.ini", "\xEF\xBB\xBF[Lan]\r\nName=中文"},
        {"utf16.ini", Utf16Le(u"[Lan]\r\nName=中文\r\n")},
        {"cr.ini", "[Lan]\rName=中文\r"},
    };
    for (const auto& c : cases) {
        const auto ini = dir.Write(c.name, c.bytes);
        EXPECT_EQ(win::GetPrivateProfileString(L"lan", L"name", L"", ini), L"中文") << c.name;
    }
}

// utf8.ini: the existing key keeps its spelling "language" but loses the spaces around "=".
// bom.ini: a new key goes after the section's last entry, before the blank line that precedes
// [Next]. utf16.ini: the file stays UTF-16LE with its BOM. noeol.ini: the missing final newline is
// added using the file's own LF. newsection.ini: the section is appended under the name as passed,
// with CRLF.
TEST(Profile, WriteKeepsEncodingAndOtherLines) {
    ScopedTempDir dir;
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        // Replace a value: the key keeps its spelling, other lines stay byte for byte
        // (also bytes that are not valid UTF-8).
        {"utf8.ini", "[Set]\r\n; note \xFF\r\nlanguage = 1\r\nOther=2\r\n",
         "[Set]\r\n; note \xFF\r\nlanguage=7\r\nOther=2\r\n"},
        {"bom.ini", "\xEF\xBB\xBF[Set]\nOther=2\n\n[Next]\n",
         "\xEF\xBB\xBF[Set]\nOther=2\nLanguage=7\n\n[Next]\n"},
        {"utf16.ini", Utf16Le(u"[Set]\r\nOther=\x4E2D\r\n"),
         Utf16Le(u"[Set]\r\nOther=\x4E2D\r\nLanguage=7\r\n")},
        {"noeol.ini", "[Set]\nOther=2", "[Set]\nOther=2\nLanguage=7\n"},
        {"newsection.ini", "[Device]\r\nx=1", "[Device]\r\nx=1\r\n[SET]\r\nLanguage=7\r\n"},
    };
    for (const auto& c : cases) {
        const auto ini = dir.Write(c.name, c.before);
        // The section is passed as "SET". It is matched without case where it exists, and written
        // as spelt here where it has to be created.
        EXPECT_TRUE(win::WritePrivateProfileString(L"SET", L"Language", L"7", ini)) << c.name;
        EXPECT_EQ(ScopedTempDir::Read(ini), c.after) << c.name;
        // The value is read back through the integer reader, so each rewritten file must still
        // parse in its own encoding.
        EXPECT_EQ(win::GetPrivateProfileInt(L"Set", L"Language", 0, ini), 7) << c.name;
    }
}

// Writing to a missing file creates it with CRLF line ends, and keys and sections appear in the
// order they were written. std::nullopt as the value deletes the key, which is matched without
// case. Deleting from a section that does not exist still reports success.
TEST(Profile, WriteCreatesFileAndDeletesKeys) {
    ScopedTempDir dir;
    const auto ini = dir.path() / "Set.ini";
    EXPECT_TRUE(win::WritePrivateProfileString(L"Set", L"Language", L"1", ini));
    EXPECT_TRUE(win::WritePrivateProfileString(L"Set", L"isCheckMouseBk", L"0", ini));
    EXPECT_TRUE(win::WritePrivateProfileString(L"Macro", L"UseRandomDelay", L"1", ini));
    EXPECT_EQ(ScopedTempDir::Read(ini),
              "[Set]\r\nLanguage=1\r\nisCheckMouseBk=0\r\n[Macro]\r\nUseRandomDelay=1\r\n");

    EXPECT_TRUE(win::WritePrivateProfileString(L"set", L"LANGUAGE", std::nullopt, ini));
    EXPECT_TRUE(win::WritePrivateProfileString(L"Gone", L"x", std::nullopt, ini)); // nothing to delete
    EXPECT_EQ(ScopedTempDir::Read(ini), "[Set]\r\nisCheckMouseBk=0\r\n[Macro]\r\nUseRandomDelay=1\r\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"Set", L"Language", L"gone", ini), L"gone");
}

// A changed inode shows that the path now names a new file rather than the old one changed in
// place. The first two cases leave the inode alone: the bytes already say the value, even with the
// key in another case or no final newline. The empty value writes "Language=" instead of deleting
// the key.
TEST(Profile, AWriteThatChangesNoByteLeavesTheFileInPlace) {
    ScopedTempDir dir;
    const auto inode = [](const std::filesystem::path& file) {
        struct stat st {};
        // The lambda returns 0 when stat fails, so a missing file compares unequal to the inode of
        // any existing one.
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    struct Case {
        const char* before;
        const wchar_t* value;
        bool rewritten;
        const char* after;
    } cases[] = {
        {"[Set]\r\nLanguage=1\r\n", L"1", false, "[Set]\r\nLanguage=1\r\n"},
        {"[Set]\nlanguage=1", L"1", false, "[Set]\nlanguage=1"},
        // The same value spelt otherwise in the file is written in the usual form.
        {"[Set]\r\nLanguage = 1\r\n", L"1", true, "[Set]\r\nLanguage=1\r\n"},
        {"[Set]\r\nLanguage=1\r\n", L"2", true, "[Set]\r\nLanguage=2\r\n"},
        {"[Set]\r\nLanguage=1\r\n", L"", true, "[Set]\r\nLanguage=\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const auto ini = dir.Write("Set.ini", c.before);
        const auto before = inode(ini);
        EXPECT_TRUE(win::WritePrivateProfileString(L"Set", L"Language", c.value, ini));
        EXPECT_EQ(ScopedTempDir::Read(ini), c.after);
        EXPECT_EQ(inode(ini) != before, c.rewritten);
    }
}

// Each refused case could put a line into the file that reads back as something else. These are a
// value with a line break, a key holding "=" or starting with "[", a section holding "]", and an
// empty section or key. Every one returns false, and the file keeps all its bytes.
TEST(Profile, RefusedWritesChangeNothing) {
    ScopedTempDir dir;
    const std::string before = "[Set]\nLanguage=1\n";
    const auto ini = dir.Write("Set.ini", before);
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"Set", L"Language", L"1\r\n[Evil]"},
        {L"Set", L"a=b", L"1"},
        {L"Se]t", L"k", L"1"},
        {L"Set", L"", L"1"},
        {L"", L"k", L"1"},
        {L"Set", L"[k", L"1"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(win::WritePrivateProfileString(c.section, c.key, c.value, ini)) << c.key;
    EXPECT_EQ(ScopedTempDir::Read(ini), before);

    // A folder that does not exist is not created (and the failure is reported).
    EXPECT_FALSE(win::WritePrivateProfileString(L"Set", L"k", L"1", dir.path() / "missing" / "Set.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// One call applies the writes in order. New keys go after the last entry of their section and
// before its trailing blank line. A section not yet in the file is appended once, and any later
// keys for it would join it. Deleting x leaves [Macro] as a bare header.
TEST(Profile, SeveralKeysGoInOneRewriteAndOneRefusedKeyWritesNone) {
    ScopedTempDir dir;
    const auto inode = [](const std::filesystem::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const auto ini = dir.Write("Set.ini", "[Set]\r\nLanguage=1\r\n[Device]\r\n\r\n[Macro]\r\nx=1\r\n");
    // A new key in an empty section, a key of a section that is still to
    // come, a later key that sees the earlier ones and a deletion.
    const std::vector<win::ProfileWrite> writes = {
        {L"Device", L"ZQ-VX4", L"0"},      {L"Device", L"ZQ-VX4En", L"1"}, {L"PublicLed", L"Zel VX4", L"257"},
        {L"Device", L"curDeviceID", L"0"}, {L"Macro", L"x", std::nullopt},
    };
    ASSERT_TRUE(win::WritePrivateProfileStrings(writes, ini));
    const std::string after = "[Set]\r\nLanguage=1\r\n[Device]\r\nZQ-VX4=0\r\nZQ-VX4En=1\r\ncurDeviceID=0\r\n"
                              "\r\n[Macro]\r\n[PublicLed]\r\nZel VX4=257\r\n";
    EXPECT_EQ(ScopedTempDir::Read(ini), after);

    // The same keys again change no byte: the file stays in place.
    const auto written = inode(ini);
    // A second identical batch finds every value already in place, so no byte changes and the
    // inode is the same.
    ASSERT_TRUE(win::WritePrivateProfileStrings(writes, ini));
    EXPECT_EQ(inode(ini), written);
    EXPECT_EQ(ScopedTempDir::Read(ini), after);

    // One key that would break the file refuses the whole write.
    EXPECT_FALSE(win::WritePrivateProfileStrings({{L"Set", L"Language", L"2"}, {L"Set", L"a=b", L"1"}}, ini));
    EXPECT_EQ(ScopedTempDir::Read(ini), after);
}

} // namespace
