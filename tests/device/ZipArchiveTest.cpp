/*
 * Tests the archive reader against ZIP files built by MakeZip in a temporary folder. Each fixture
 * test opens an archive, sets root as the extraction base, walks the entries with GetZipItem and
 * extracts them with UnzipItem. It checks the bytes, mode and time on disk, and that a failed
 * extraction keeps the old file and leaves no stray files. IsZipItemUnpacked is checked against
 * files changed on disk after extraction. The open tests rewrite a made archive's end record to
 * claim other entry counts, then check OpenZipFile's handle and the outcome left in
 * g_ZipLastOpenResult.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ZipFixture.h"
#include "device/ZipArchive.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MakeZip;
using testsupport::ScopedTempDir;
using testsupport::ZipItem;

constexpr const char* kPassword = "Zip-Test-Password";

// The fixed seed gives the same bytes on every run; random bytes barely compress, unlike the runs
// of spaces used elsewhere.
std::string RandomBytes(std::size_t n) {
    std::mt19937 gen(1234);
    std::string bytes(n, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Appends the low bytes of value, least significant first, which is the byte order ZIP headers
// use.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads four bytes starting at at as a little-endian value, beginning with the most significant
// byte so that each shift makes room for the next lower one.
std::uint32_t GetLe32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

// The archive with its end record rewritten to claim `entries` entries;
// counts beyond 16 bits go into a ZIP64 end record, as in a hand-made file.
std::string ClaimingEntries(const std::string& zip, std::uint64_t entries) {
    // The end of central directory record is 22 bytes when there is no comment; its bytes 12 and
    // 16 hold the central directory's size and offset.
    const std::size_t end = zip.size() - 22; // no archive comment
    const std::uint32_t cdSize = GetLe32(zip, end + 12);
    const std::uint32_t cdOffset = GetLe32(zip, end + 16);
    std::string out = zip.substr(0, end);
    // 0xFFFF in the end record means the count lives in a ZIP64 record, so every count from 0xFFFF
    // upward, 0xFFFF included, takes this path.
    const bool zip64 = entries > 0xFFFE;
    if (zip64) {
        // The ZIP64 end record starts where the old end record began, and the locator that follows
        // points to this offset.
        const std::size_t record = out.size();
        PutLe(out, 0x06064b50, 4);
        // The size of the rest of the record, 44 bytes, then version made by and version needed,
        // both 45, then two disk numbers of zero.
        PutLe(out, 44, 8);
        PutLe(out, 45, 2);
        PutLe(out, 45, 2);
        PutLe(out, 0, 4);
        PutLe(out, 0, 4);
        // Entries on this disk and in total, then the central directory's size and offset widened
        // to 64 bits.
        PutLe(out, entries, 8);
        PutLe(out, entries, 8);
        PutLe(out, cdSize, 8);
        PutLe(out, cdOffset, 8);
        // The locator: its signature, the disk holding the ZIP64 record, that record's offset, and
        // one disk in total.
        PutLe(out, 0x07064b50, 4);
        PutLe(out, 0, 4);
        PutLe(out, record, 8);
        PutLe(out, 1, 4);
    }
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 2);
    PutLe(out, 0, 2);
    // In ZIP64 mode the counts, size and offset hold all-ones markers, so a reader takes the real
    // values from the ZIP64 record.
    PutLe(out, zip64 ? 0xFFFF : entries, 2);
    PutLe(out, zip64 ? 0xFFFF : entries, 2);
    PutLe(out, zip64 ? 0xFFFFFFFF : cdSize, 4);
    PutLe(out, zip64 ? 0xFFFFFFFF : cdOffset, 4);
    PutLe(out, 0, 2);
    return out;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // Makes test.zip from items with makePassword, opens it with openPassword and sets root as the
    // extraction base. Returns an empty handle if opening fails.
    HZIP Open(const std::vector<ZipItem>& items, const char* makePassword, const char* openPassword) {
        const fs::path archive = dir.path() / "test.zip";
        EXPECT_TRUE(MakeZip(archive, items, makePassword));
        HZIP zip = OpenZipFile(archive, openPassword);
        EXPECT_TRUE(zip);
        if (zip) {
            EXPECT_EQ(SetUnzipBaseDir(zip.get(), win_root()), kZipOk);
        }
        return zip;
    }
    // The base folder as a wide string, the form that SetUnzipBaseDir takes.
    std::wstring win_root() const { return (dir.path() / "root").wstring(); }
    fs::path root() const { return dir.path() / "root"; }

    ScopedTempDir dir;
};

TEST_F(ZipArchiveTest, GoodArchiveExtractsByteForByte) {
    const std::string big = RandomBytes(50000); // several read chunks
    // Fields run name and data, then optional flags: a folder entry, a stored rather than
    // compressed entry, and a modification time in Unix seconds.
    const std::vector<ZipItem> items = {
        {"Ndevice.json", "{\"NDevice\": []}", false, false, 1700000000u},
        {"empty/", "", true},
        {"sub/big.bin", big},
        {"stored.bin", "plain bytes", false, true},
    };
    HZIP zip = Open(items, kPassword, kPassword);
    ASSERT_TRUE(zip);
    EXPECT_EQ(g_ZipLastOpenResult.load(), kZipOk);

    ZipEntry info;
    // Index -1 describes the whole archive: its index field holds the entry count, 4, and its name
    // is empty. Indices 4 and -2 are out of range.
    ASSERT_EQ(GetZipItem(zip.get(), -1, &info), kZipOk);
    EXPECT_EQ(info.index, 4);
    EXPECT_TRUE(info.name.empty());
    EXPECT_EQ(GetZipItem(zip.get(), 4, &info), kZipBadArgument);
    EXPECT_EQ(GetZipItem(zip.get(), -2, &info), kZipBadArgument);
    EXPECT_EQ(UnzipItem(zip.get(), 4, L"x"), kZipBadArgument);

    // Backwards and forwards through the entries.
    for (int i : {3, 0, 1, 2}) {
        ZipEntry entry;
        ASSERT_EQ(GetZipItem(zip.get(), i, &entry), kZipOk) << i;
        EXPECT_EQ(entry.index, i);
        EXPECT_EQ(entry.unc_size, static_cast<std::int64_t>(items[static_cast<std::size_t>(i)].data.size()));
        ASSERT_EQ(UnzipItem(zip.get(), i, entry.name), kZipOk) << i;
    }
    ZipEntry directory;
    ASSERT_EQ(GetZipItem(zip.get(), 1, &directory), kZipOk);
    EXPECT_NE(directory.attr & kZipAttrDirectory, 0u);

    EXPECT_EQ(ScopedTempDir::Read(root() / "Ndevice.json"), items[0].data);
    EXPECT_TRUE(fs::is_directory(root() / "empty"));
    EXPECT_EQ(ScopedTempDir::Read(root() / "sub" / "big.bin"), big);
    EXPECT_EQ(ScopedTempDir::Read(root() / "stored.bin"), "plain bytes");

    // The extended timestamp gives the modification time.
    ZipEntry json;
    ASSERT_EQ(GetZipItem(zip.get(), 0, &json), kZipOk);
    // mtime counts 100-nanosecond ticks from 1601: the Unix seconds times 10,000,000, plus the
    // 116444736000000000 ticks between 1601 and 1970.
    EXPECT_EQ(json.mtime, 1700000000ull * 10000000ull + 116444736000000000ull);
    const auto written = fs::last_write_time(root() / "Ndevice.json");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    EXPECT_EQ(seconds.count(), 1700000000);

    // No temporary files are left beside the targets.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root()))
        files += e.is_regular_file() ? 1 : 0;
    // Exactly three regular files are expected, Ndevice.json, sub/big.bin and stored.bin; any more
    // would be a leftover temporary file.
    EXPECT_EQ(files, 3);
    EXPECT_EQ(CloseZipFile(zip), kZipOk);
    // CloseZipFile also empties the handle it is given.
    EXPECT_FALSE(zip);
}

TEST_F(ZipArchiveTest, AnEntryCountsAsUnpackedOnlyWhenTheFileHoldsItsExactBytes) {
    const std::string big = RandomBytes(50000);
    const std::vector<ZipItem> items = {
        {"Ndevice.json", "{\"NDevice\": []}"},
        {"sub/big.bin", big},
        {"empty/", "", true},
    };
    HZIP zip = Open(items, kPassword, kPassword);
    ASSERT_TRUE(zip);
    for (int i = 0; i < 3; ++i) {
        ZipEntry entry;
        ASSERT_EQ(GetZipItem(zip.get(), i, &entry), kZipOk);
        EXPECT_FALSE(IsZipItemUnpacked(zip.get(), i, entry.name)) << i; // nothing on disk yet
        ASSERT_EQ(UnzipItem(zip.get(), i, entry.name), kZipOk);
    }
    EXPECT_TRUE(IsZipItemUnpacked(zip.get(), 0, L"Ndevice.json"));
    EXPECT_TRUE(IsZipItemUnpacked(zip.get(), 1, L"sub/big.bin"));
    EXPECT_FALSE(IsZipItemUnpacked(zip.get(), 2, L"empty/")); // a folder is always made

    struct Case {
        const char* what;
        std::function<void()> change;
        bool unpacked;
    };
    // Flipping one bit deep inside keeps the file's size, so only a check of the content catches
    // it.
    std::string flipped = big;
    flipped[40000] = static_cast<char>(flipped[40000] ^ 1);
    // Only a regular file at the path holding exactly the entry's bytes counts. A changed byte, a
    // shorter or longer file, no file, a symbolic link to the right bytes and a folder all fail.
    const Case cases[] = {
        {"one byte changed, same size", [&] { dir.Write("root/sub/big.bin", flipped); }, false},
        {"cut short", [&] { dir.Write("root/sub/big.bin", big.substr(0, 1000)); }, false},
        {"grown", [&] { dir.Write("root/sub/big.bin", big + "x"); }, false},
        {"gone", [&] { fs::remove(root() / "sub/big.bin"); }, false},
        {"a link to the right bytes",
         [&] {
             dir.Write("elsewhere.bin", big);
             fs::create_symlink(dir.path() / "elsewhere.bin", root() / "sub/big.bin");
         },
         false},
        {"a folder of that name", [&] { fs::create_directories(root() / "sub/big.bin"); }, false},
        {"the right bytes again", [&] { dir.Write("root/sub/big.bin", big); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing at that path; remove_all also clears the folder a previous
        // case may have made.
        fs::remove_all(root() / "sub/big.bin");
        c.change();
        EXPECT_EQ(IsZipItemUnpacked(zip.get(), 1, L"sub/big.bin"), c.unpacked);
    }
    // Names that would leave the root and indices out of range are never unpacked.
    EXPECT_FALSE(IsZipItemUnpacked(zip.get(), 0, L"../Ndevice.json"));
    // Index 3 is past the three entries, and a null handle is refused too.
    EXPECT_FALSE(IsZipItemUnpacked(zip.get(), 3, L"Ndevice.json"));
    EXPECT_FALSE(IsZipItemUnpacked(nullptr, 0, L"Ndevice.json"));
}

TEST_F(ZipArchiveTest, ExtractedFilesTakeTheirEntrysModeAndTime) {
    fs::create_directories(root());
    // A file already at old.bin, which the entry must replace.
    std::ofstream(root() / "old.bin") << "replaced";
    // The sixth field marks locked.json read-only, which shows on disk as read bits for everyone
    // and no write bit.
    const std::vector<ZipItem> items = {
        {"locked.json", "{}", false, false, 1600000000u, true},
        {"old.bin", "new bytes", false, false, 1700000000u},
    };
    HZIP zip = Open(items, kPassword, kPassword);
    ASSERT_TRUE(zip);
    for (int i : {0, 1}) {
        ZipEntry entry;
        ASSERT_EQ(GetZipItem(zip.get(), i, &entry), kZipOk);
        ASSERT_EQ(UnzipItem(zip.get(), i, entry.name), kZipOk) << i;
    }
    struct Expected {
        const char* name;
        fs::perms perms;
        long long seconds;
    };
    // Expected modes are read for owner, group and others, plus owner write for the entry not
    // marked read-only; times are the entries' Unix seconds.
    constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const Expected& e : {Expected{"locked.json", kReadable, 1600000000},
                              Expected{"old.bin", kReadable | fs::perms::owner_write, 1700000000}}) {
        EXPECT_EQ(fs::status(root() / e.name).permissions(), e.perms) << e.name;
        const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(root() / e.name));
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(),
                  e.seconds)
            << e.name;
    }
    EXPECT_EQ(ScopedTempDir::Read(root() / "old.bin"), "new bytes");
    // A read-only file is replaced like any other by the next extraction.
    ZipEntry entry;
    ASSERT_EQ(GetZipItem(zip.get(), 0, &entry), kZipOk);
    // Extracting over the read-only file still succeeds.
    EXPECT_EQ(UnzipItem(zip.get(), 0, entry.name), kZipOk);
    EXPECT_EQ(CloseZipFile(zip), kZipOk);
}

TEST_F(ZipArchiveTest, WrongPasswordIsReportedAndKeepsTheOldFile) {
    dir.Write("root/Ndevice.json", "good old catalogue");
    // Opening succeeds with the wrong password; the failure shows only when an entry is extracted.
    HZIP zip = Open({{"Ndevice.json", "new catalogue"}}, kPassword, "not the password");
    ASSERT_TRUE(zip);
    ZipEntry entry;
    ASSERT_EQ(GetZipItem(zip.get(), 0, &entry), kZipOk);
    EXPECT_EQ(UnzipItem(zip.get(), 0, entry.name), kZipBadPassword);
    EXPECT_EQ(ScopedTempDir::Read(root() / "Ndevice.json"), "good old catalogue");
    // Exactly one entry remains in root, so no temporary file from the failed extraction is left
    // beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}

TEST_F(ZipArchiveTest, CorruptDataKeepsTheOldFile) {
    const fs::path archive = dir.path() / "corrupt.zip";
    const std::string data(4000, 'A');
    // Stored and without a password, so the data lies in the archive byte for byte and can be
    // found and altered.
    ASSERT_TRUE(MakeZip(archive, {{"a.bin", data, false, true}}));
    std::string bytes = ScopedTempDir::Read(archive);
    const auto at = bytes.find(data);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3000] = 'B'; // the CRC no longer matches
    dir.Write("corrupt.zip", bytes);
    dir.Write("root/a.bin", "previous");

    // An empty password opens an archive made without one.
    HZIP zip = OpenZipFile(archive, "");
    ASSERT_TRUE(zip);
    ASSERT_EQ(SetUnzipBaseDir(zip.get(), win_root()), kZipOk);
    // The CRC mismatch is found during extraction and reported as kZipInflateFailed, and the old
    // file keeps its bytes.
    EXPECT_EQ(UnzipItem(zip.get(), 0, L"a.bin"), kZipInflateFailed);
    EXPECT_EQ(ScopedTempDir::Read(root() / "a.bin"), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}

TEST_F(ZipArchiveTest, EscapingEntryNamesAreRefused) {
    // The process id keeps this escape target's name apart from other runs.
    const std::string outside = "brisling-zip-escape-" + std::to_string(::getpid()) + ".json";
    // Parent steps with either kind of slash, absolute paths, drive-letter paths and bare .. are
    // all refused.
    const std::vector<std::string> names = {
        "../" + outside,
        "..\\" + outside,
        "sub/../../" + outside,
        "sub\\..\\..\\" + outside,
        "sub/..\\../" + outside,
        "/tmp/" + outside,
        "\\tmp\\" + outside,
        "C:\\tmp\\" + outside,
        "c:" + outside,
        "..",
        "sub/..",
    };
    std::vector<ZipItem> items;
    for (const auto& name : names)
        items.push_back({name, "escaped"});
    fs::create_directories(root() / "sub");
    HZIP zip = Open(items, kPassword, kPassword);
    ASSERT_TRUE(zip);
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        ZipEntry entry;
        ASSERT_EQ(GetZipItem(zip.get(), i, &entry), kZipOk);
        EXPECT_FALSE(IsSafeZipEntryName(entry.name)) << names[static_cast<std::size_t>(i)];
        // UnzipItem refuses each of these names with kZipBadArgument before writing anything.
        EXPECT_EQ(UnzipItem(zip.get(), i, entry.name), kZipBadArgument) << names[static_cast<std::size_t>(i)];
    }
    // Nothing was written anywhere: not under the root, not beside it,
    // not at the absolute targets.
    EXPECT_TRUE(fs::is_empty(root() / "sub"));
    // Exactly three entries under the temporary folder: test.zip, root and root/sub.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path()), fs::recursive_directory_iterator()),
              3);
    EXPECT_FALSE(fs::exists(fs::path("/tmp") / outside));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / outside));

    // Names that only contain dots inside a part, such as ..a or b.., and a leading ./ stay inside
    // the root and are allowed.
    for (const wchar_t* safe : {L"a.png", L"sub/a.png", L"sub\\a.png", L"..a/b..", L"./x"})
        EXPECT_TRUE(IsSafeZipEntryName(safe)) << safe;
}

// An entry announced larger than a catalogue or an image can be (or
// expanding far beyond its compressed size) is refused before anything is
// written; the old file stays.
TEST_F(ZipArchiveTest, OversizedEntriesAreRefusedAndKeepTheOldFile) {
    struct Case {
        std::string data;
        bool stored;
        std::uint32_t result;
    };
    // kZipRatioFreeBytes spaces pass whatever their compression ratio. One more space, which
    // compresses about a thousandfold, is refused. Random bytes that barely compress pass, and a
    // stored entry one byte over kZipMaxEntryBytes is refused.
    const Case cases[] = {
        {std::string(kZipRatioFreeBytes, ' '), false, kZipOk},                // ratio free up to here
        {std::string(kZipRatioFreeBytes + 1, ' '), false, kZipInflateFailed}, // zeros: ratio ~1000
        {RandomBytes(300000), false, kZipOk},
        {std::string(kZipMaxEntryBytes + 1, ' '), true, kZipInflateFailed}, // stored: ratio 1
    };
    for (const Case& c : cases) {
        dir.Write("root/Ndevice.json", "good old catalogue");
        HZIP zip = Open({{"Ndevice.json", c.data, false, c.stored}}, kPassword, kPassword);
        ASSERT_TRUE(zip);
        EXPECT_EQ(UnzipItem(zip.get(), 0, L"Ndevice.json"), c.result) << c.data.size();
        // On refusal the old 18-byte text remains; on success the file holds exactly the entry's
        // bytes.
        EXPECT_EQ(fs::file_size(root() / "Ndevice.json"), c.result == kZipOk ? c.data.size() : 18u);
        EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
    }
}

TEST(ZipArchiveOpenTest, ArchivesClaimingMoreEntriesThanTheyHoldAreRefused) {
    ScopedTempDir dir;
    const auto made = dir.path() / "made.zip";
    // A one-entry archive, so only a claim of 1 matches what its central directory holds.
    ASSERT_TRUE(MakeZip(made, {{"Ndevice.json", "{}"}}));
    const std::string zip = ScopedTempDir::Read(made);
    // Every claim from 2 up is refused, including 0xFFFF and a ZIP64 count of 2^40.
    for (const std::uint64_t claimed :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{0xFFFF},
          std::uint64_t{0x7FFFFFFF}, std::uint64_t{1} << 40}) {
        const auto file = dir.Write("claims.zip", ClaimingEntries(zip, claimed));
        HZIP handle = OpenZipFile(file, "");
        EXPECT_EQ(static_cast<bool>(handle), claimed == 1) << claimed;
        // g_ZipLastOpenResult keeps the outcome of the latest open, kZipCannotOpen for each
        // refused claim.
        EXPECT_EQ(g_ZipLastOpenResult.load(), claimed == 1 ? kZipOk : kZipCannotOpen) << claimed;
    }
}

TEST(ZipArchiveOpenTest, MissingOrInvalidArchiveCannotBeOpened) {
    ScopedTempDir dir;
    EXPECT_FALSE(OpenZipFile(dir.path() / "missing.zip", ""));
    EXPECT_EQ(g_ZipLastOpenResult.load(), kZipCannotOpen);
    const auto notZip = dir.Write("not.zip", "this is no archive");
    EXPECT_FALSE(OpenZipFile(notZip, ""));
    EXPECT_EQ(g_ZipLastOpenResult.load(), kZipCannotOpen);

    ZipEntry entry;
    // Null handles are refused with kZipBadArgument.
    EXPECT_EQ(GetZipItem(nullptr, -1, &entry), kZipBadArgument);
    EXPECT_EQ(UnzipItem(nullptr, 0, L"a"), kZipBadArgument);
}

} // namespace
