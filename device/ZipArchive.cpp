/*
 * Opens a zip archive through minizip and unpacks single entries into a base folder. OpenZipFile
 * checks the central directory's entry count against the file size and returns a handle that
 * tracks which entry minizip stands on. GetZipItem reads an entry's name, attributes, DOS and
 * extended times, sizes and CRC, and caches the last one read. UnzipItem opens the entry raw,
 * decrypts and inflates it with EntryDecoder, and writes it through an atomic file writer.
 * IsZipItemUnpacked compares a file on disk with an entry's size and CRC. Nothing locks a handle's
 * position, open entry or cache.
 */
#include "device/ZipArchive.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "device/ZipCrypto.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

// Every path through OpenZipFile sets this, so it always holds the outcome of the most recent
// open.
std::atomic<std::uint32_t> g_ZipLastOpenResult{0};

namespace {

// The only kind OpenZipFile makes; CheckHandle refuses a handle of any other kind.
constexpr int kArchiveFromFile = 1;
// Counted in wide characters, including the trailing separator SetUnzipBaseDir adds.
constexpr std::size_t kMaxRootLength = 260;
// The size of each read, inflate output and hashing step.
constexpr std::size_t kChunkSize = 16384;
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;
// A central directory entry takes at least this many bytes.
constexpr std::uint64_t kMinCentralEntryBytes = 46;

// Lets a unique_ptr to void close the minizip handle it holds.
struct UnzCloser {
    void operator()(void* uf) const noexcept { unzClose(static_cast<unzFile>(uf)); }
};

std::uint64_t UnixSecondsToFileTime(std::int64_t seconds) {
    // Times before 1970 become 0 and are never counted back from the epoch. One second after the
    // epoch gives 116444736010000000.
    if (seconds < 0)
        return 0;
    return static_cast<std::uint64_t>(seconds) * kFileTimeUnitsPerSecond + kUnixEpochAsFileTime;
}

// A file time (100 ns units since 1601) as a clock time; times before 1970
// become 1970.
std::chrono::system_clock::time_point FileTimeToClock(std::uint64_t fileTime) {
    using Units = std::chrono::duration<std::int64_t, std::ratio<1, kFileTimeUnitsPerSecond>>;
    // A time exactly at the epoch, or zero, gives the clock's epoch.
    if (fileTime <= kUnixEpochAsFileTime)
        return std::chrono::system_clock::time_point{};
    // Zip times end in 2107, far inside the clock's range; clamp anyway.
    constexpr auto kLatest = static_cast<std::uint64_t>(
        std::chrono::duration_cast<Units>(std::chrono::system_clock::time_point::max().time_since_epoch())
            .count());
    // The units counted from 1970, clamped so the conversion below cannot overflow.
    const std::uint64_t units = std::min(fileTime - kUnixEpochAsFileTime, kLatest);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            Units(static_cast<std::int64_t>(units))));
}

// True when the central directory holds as many entries as the archive
// claims: a count the file is too small for is refused at once, any other
// is walked entry by entry (each step reads one header of the file). The
// archive stands on its first entry afterwards.
bool CentralDirectoryHolds(unzFile uf, std::uint64_t claimed, std::uint64_t fileSize) {
    // An empty archive passes without walking anything.
    if (claimed == 0)
        return true;
    // A 1000-byte file has room for at most 21 entries (1000 / 46), so a claim of 22 is refused
    // without any walk. The walk stops at the first step that fails.
    if (claimed > fileSize / kMinCentralEntryBytes || unzGoToFirstFile(uf) != UNZ_OK)
        return false;
    std::uint64_t seen = 1;
    while (seen < claimed && unzGoToNextFile(uf) == UNZ_OK)
        ++seen;
    // Rewinding here makes minizip stand on entry 0, which matches ZipHandle's initial position.
    return unzGoToFirstFile(uf) == UNZ_OK && seen == claimed;
}

// The most an entry with this compressed size may inflate to.
std::uint64_t EntryLimit(std::uint64_t compressed) {
    // byRatio caps before multiplying so the product cannot overflow. The result is at least
    // kZipRatioFreeBytes, so small entries may reach that size whatever their ratio, and never
    // more than kZipMaxEntryBytes.
    const std::uint64_t byRatio =
        compressed > kZipMaxEntryBytes / kZipMaxRatio ? kZipMaxEntryBytes : compressed * kZipMaxRatio;
    return std::min(kZipMaxEntryBytes, std::max(kZipRatioFreeBytes, byRatio));
}

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Only an ASCII letter followed by a colon counts as a drive.
bool HasDrive(std::wstring_view name) {
    return name.size() >= 2 && name[1] == L':' &&
           ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

// The name with "\" turned into "/", as a narrow (UTF-8) relative path.
std::filesystem::path ToRelativePath(std::wstring_view name) {
    // The base folder also goes through here, and it stays absolute if it was given absolute.
    std::wstring slashes(name);
    for (auto& c : slashes)
        if (c == L'\\')
            c = L'/';
    return std::filesystem::path(win::WideToUtf8(slashes));
}

} // namespace

struct ZipHandle {
    int kind = kArchiveFromFile;
    std::unique_ptr<void, UnzCloser> uf;
    int count = 0;
    // MoveTo relies on this matching minizip's current entry.
    int position = 0;   // the entry minizip stands on
    int openEntry = -1; // entry open for reading, -1 none
    std::wstring root;  // always ends in a separator
    std::string password;
    // lastEntry, lastIndex and lastInfo always describe the same entry: ReadCurrentEntry sets them
    // together and only on success.
    ZipEntry lastEntry;
    int lastIndex = -1;
    unz_file_info64 lastInfo{};
    std::vector<char> buffer;   // read buffer, allocated on the first extraction
    std::vector<char> inflated; // inflater output, likewise

    unzFile File() const { return static_cast<unzFile>(uf.get()); }

    // Any call that moves minizip must close the open entry first.
    void CloseOpenEntry() {
        if (openEntry >= 0) {
            unzCloseCurrentFile(File());
            openEntry = -1;
        }
    }
};

// Closes an open entry first; the uf deleter then closes the archive.
void ZipHandleCloser::operator()(ZipHandle* handle) const noexcept {
    if (handle == nullptr)
        return;
    handle->CloseOpenEntry();
    delete handle;
}

namespace {

// Callers test the result as a truth value, so kZipOk must be zero.
std::uint32_t CheckHandle(const ZipHandle* handle) {
    if (handle == nullptr)
        return kZipBadArgument;
    if (handle->kind != kArchiveFromFile)
        return kZipWrongKind;
    return kZipOk;
}

// minizip steps only forward, so a lower index rewinds to the first entry and steps again: moving
// from 5 to 3 is one rewind and three steps.
std::uint32_t MoveTo(ZipHandle& h, int index) {
    if (index < h.position) {
        if (unzGoToFirstFile(h.File()) != UNZ_OK)
            return kZipReadFailed;
        h.position = 0;
    }
    while (h.position < index) {
        if (unzGoToNextFile(h.File()) != UNZ_OK)
            return kZipReadFailed;
        ++h.position;
    }
    return kZipOk;
}

std::uint32_t AttributesOf(const unz_file_info64& info) {
    // The high byte of the version-made-by field names the host system. For the listed host codes
    // the low byte of the external attributes holds the flags read below; any other host gets the
    // archive flag, plus directory and read-only taken from the upper bits.
    const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFFu;
    const std::uint32_t external = static_cast<std::uint32_t>(info.external_fa);
    std::uint32_t attr = 0;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        if (external & 0x01)
            attr |= kZipAttrReadOnly;
        if (external & 0x02)
            attr |= kZipAttrHidden;
        if (external & 0x04)
            attr |= kZipAttrSystem;
        if (external & 0x10)
            attr |= kZipAttrDirectory;
        if (external & 0x20)
            attr |= kZipAttrArchive;
    } else {
        attr |= kZipAttrArchive;
        if (external & 0x40000000u)
            attr |= kZipAttrDirectory;
        if ((external & 0x00800000u) == 0)
            attr |= kZipAttrReadOnly;
    }
    return attr;
}

// The DOS date and time of an entry are local time.
std::uint64_t DosTimeToFileTime(const tm_unz& t) {
    std::tm local{};
    local.tm_year = static_cast<int>(t.tm_year) - 1900;
    local.tm_mon = static_cast<int>(t.tm_mon);
    local.tm_mday = static_cast<int>(t.tm_mday);
    local.tm_hour = static_cast<int>(t.tm_hour);
    local.tm_min = static_cast<int>(t.tm_min);
    local.tm_sec = static_cast<int>(t.tm_sec);
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return seconds == static_cast<std::time_t>(-1) ? 0 : UnixSecondsToFileTime(seconds);
}

std::uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Applies the "UT" (extended timestamp) block of an extra field.
void ApplyExtendedTimes(const std::vector<unsigned char>& extra, ZipEntry& entry) {
    // The extra field is a run of blocks, each an id, a size and data. A block that runs past the
    // end stops the walk, and only the first UT block is applied. Flag bits 0..2 say which of
    // mtime, atime and ctime follow, in that order. For example, flags 0x01 with four data bytes
    // sets only mtime.
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const unsigned id = extra[pos] | (extra[pos + 1] << 8);
        const std::size_t size = extra[pos + 2] | (extra[pos + 3] << 8);
        const std::size_t data = pos + 4;
        if (data + size > extra.size())
            return;
        if (id == 0x5455 && size >= 1) {
            const unsigned flags = extra[data];
            std::size_t at = data + 1;
            std::uint64_t* targets[3] = {&entry.mtime, &entry.atime, &entry.ctime};
            for (int bit = 0; bit < 3; ++bit) {
                if ((flags & (1u << bit)) == 0)
                    continue;
                if (at + 4 > data + size)
                    break;
                *targets[bit] = UnixSecondsToFileTime(ReadLe32(&extra[at]));
                at += 4;
            }
            return;
        }
        pos = data + size;
    }
}

// Reads the entry minizip stands on into h.lastEntry / h.lastInfo.
std::uint32_t ReadCurrentEntry(ZipHandle& h, int index) {
    unz_file_info64 info{};
    // The first call only learns the length of the name so that the buffer can be sized.
    if (unzGetCurrentFileInfo64(h.File(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipReadFailed;
    std::vector<char> name(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(h.File(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return kZipReadFailed;

    // The local header (and its extra field) is reached by opening the
    // entry raw: no password, no decompression.
    int method = 0;
    int level = 0;
    const int opened = unzOpenCurrentFile2(h.File(), &method, &level, 1);
    if (opened != UNZ_OK)
        return opened == UNZ_BADZIPFILE ? kZipBadLocalHeader : kZipReadFailed;
    std::vector<unsigned char> extra;
    // Called with no buffer, this returns the size of the local extra field.
    const int extraSize = unzGetLocalExtrafield(h.File(), nullptr, 0);
    bool extraOk = extraSize >= 0;
    if (extraOk && extraSize > 0) {
        extra.resize(static_cast<std::size_t>(extraSize));
        extraOk =
            unzGetLocalExtrafield(h.File(), extra.data(), static_cast<unsigned>(extraSize)) == extraSize;
    }
    // The entry is closed again at once, so ReadCurrentEntry never leaves one open and openEntry
    // stays -1.
    unzCloseCurrentFile(h.File());
    if (!extraOk)
        return kZipReadFailed;

    ZipEntry entry;
    entry.index = index;
    // The name is read as UTF-8 whatever the entry's flags say.
    entry.name = win::Utf8ToWide(std::string_view(name.data(), info.size_filename));
    entry.attr = AttributesOf(info);
    const std::uint64_t dosTime = DosTimeToFileTime(info.tmu_date);
    // All three times start as the DOS time; a UT block then replaces the ones it carries.
    entry.atime = entry.ctime = entry.mtime = dosTime;
    ApplyExtendedTimes(extra, entry);
    entry.comp_size = static_cast<std::int64_t>(info.compressed_size);
    entry.unc_size = static_cast<std::int64_t>(info.uncompressed_size);
    entry.crc = static_cast<std::uint32_t>(info.crc);

    h.lastEntry = std::move(entry);
    h.lastInfo = info;
    h.lastIndex = index;
    return kZipOk;
}

// Streams the bytes of the entry minizip has open in raw mode: decrypts
// them when the entry is encrypted, inflates deflated data, and checks size
// and CRC at the end.
class EntryDecoder {
public:
    // info_ is a reference, so the info must outlive the decoder. UnzipItem passes
    // handle->lastInfo, which nothing reassigns while decoding runs.
    EntryDecoder(const unz_file_info64& info, int method) : info_(info), method_(method) {}
    // inflateEnd runs only when inflateInit2 succeeded.
    ~EntryDecoder() {
        if (inflating_)
            inflateEnd(&stream_);
    }
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // Reads and checks the 12-byte encryption header.
    std::uint32_t StartDecryption(unzFile uf, std::string_view password) {
        // Each decoded byte advances the keys, so the header must be decoded before the data and
        // in order.
        keys_.emplace(password);
        std::array<unsigned char, 12> header{};
        const int got = unzReadCurrentFile(uf, header.data(), static_cast<unsigned>(header.size()));
        if (got != static_cast<int>(header.size()))
            return got < 0 ? kZipReadFailed : kZipBadPassword;
        unsigned char check = 0;
        for (unsigned char c : header)
            check = keys_->Decode(c);
        // The last header byte repeats the CRC's high byte, or, for entries
        // written with a data descriptor, the high byte of the DOS time.
        const auto crcCheck = static_cast<unsigned char>((info_.crc >> 24) & 0xFFu);
        const auto timeCheck = static_cast<unsigned char>((info_.dosDate >> 8) & 0xFFu);
        const bool streamed = (info_.flag & 0x08u) != 0;
        // A wrong password can pass this one-byte check. The CRC comparison at the end of Run
        // still rejects what it produces.
        return check == crcCheck || (streamed && check == timeCheck) ? kZipOk : kZipBadPassword;
    }

    // Copies the whole entry through `write`, using the two buffers.
    template <class Write>
    std::uint32_t Run(unzFile uf, std::vector<char>& in, std::vector<char>& out, Write&& write) {
        // Method 0 is stored data. Z_DEFLATED is inflated raw, since negative window bits mean no
        // zlib header. Any other method is refused.
        if (method_ == Z_DEFLATED) {
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
                return kZipInflateFailed;
            inflating_ = true;
        } else if (method_ != 0) {
            return kZipInflateFailed;
        }
        // A stored entry starts as ended, so the flush loop below is skipped for it.
        bool ended = method_ == 0;
        for (;;) {
            const int n = unzReadCurrentFile(uf, in.data(), static_cast<unsigned>(in.size()));
            if (n < 0)
                return kZipReadFailed;
            if (n == 0)
                break;
            auto* bytes = reinterpret_cast<unsigned char*>(in.data());
            // Decryption happens in place, before inflation, because the encryption covers the
            // compressed bytes.
            if (keys_)
                for (int i = 0; i < n; ++i)
                    bytes[i] = keys_->Decode(bytes[i]);
            if (method_ == 0) {
                if (const auto rc = Emit(bytes, static_cast<std::size_t>(n), write))
                    return rc;
                continue;
            }
            // Raw bytes that arrive after the deflate stream has ended are refused.
            if (ended)
                return kZipInflateFailed; // data after the end of the stream
            stream_.next_in = bytes;
            stream_.avail_in = static_cast<uInt>(n);
            while (stream_.avail_in > 0 && !ended) {
                stream_.next_out = reinterpret_cast<Bytef*>(out.data());
                stream_.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&stream_, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END)
                    return kZipInflateFailed;
                ended = rc == Z_STREAM_END;
                const std::size_t produced = out.size() - stream_.avail_out;
                if (const auto err = Emit(reinterpret_cast<unsigned char*>(out.data()), produced, write))
                    return err;
                // An inflate step that consumes input but neither produces output nor ends the
                // stream is treated as a failure instead of looping on.
                if (rc == Z_OK && produced == 0 && stream_.avail_in > 0)
                    return kZipInflateFailed;
            }
        }
        // Flush what the inflater still holds.
        while (!ended && method_ == Z_DEFLATED) {
            stream_.next_in = nullptr;
            stream_.avail_in = 0;
            stream_.next_out = reinterpret_cast<Bytef*>(out.data());
            stream_.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&stream_, Z_FINISH);
            const std::size_t produced = out.size() - stream_.avail_out;
            if (const auto err = Emit(reinterpret_cast<unsigned char*>(out.data()), produced, write))
                return err;
            if (rc == Z_STREAM_END)
                ended = true;
            else if (produced == 0)
                return kZipInflateFailed;
        }
        // This catches both a stored entry that is shorter than announced and output that fails
        // its CRC.
        if (total_ != info_.uncompressed_size || crc_ != info_.crc)
            return kZipInflateFailed;
        return kZipOk;
    }

private:
    // The total is checked before hashing and writing, so the first chunk that passes the
    // announced size is never written.
    template <class Write> std::uint32_t Emit(const unsigned char* bytes, std::size_t n, Write& write) {
        if (n == 0)
            return kZipOk;
        total_ += n;
        if (total_ > info_.uncompressed_size)
            return kZipInflateFailed; // more than the header announced
        crc_ = crc32(crc_, bytes, static_cast<uInt>(n));
        return write(reinterpret_cast<const char*>(bytes), n) ? kZipOk : kZipWriteFailed;
    }

    const unz_file_info64& info_;
    int method_;
    std::optional<ZipCryptoKeys> keys_;
    z_stream stream_{};
    bool inflating_ = false;
    std::uint64_t total_ = 0;
    // The start value of a CRC-32 computation.
    uLong crc_ = crc32(0L, Z_NULL, 0);
};

} // namespace

// Refuses an empty name, a leading separator, a drive prefix and any ".." component, splitting on
// both separators. "a/../b" is refused, while "a/..b" is accepted.
bool IsSafeZipEntryName(std::wstring_view name) {
    if (name.empty() || IsSeparator(name.front()) || HasDrive(name))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.substr(start, end - start) == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

// Success is judged by whether the folder exists afterwards, so an existing folder counts. An
// empty path means the root itself.
bool EnsureDirectory(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code ec;
    const auto full = path.empty() ? root : root / path;
    std::filesystem::create_directories(full, ec);
    return std::filesystem::is_directory(full, ec);
}

// On failure this returns null, and the handle made so far is destroyed by HZIP's closer when it
// goes out of scope. The password is kept only for decrypting entries later.
HZIP OpenZipFile(const std::filesystem::path& file, std::string_view password) {
    unzFile uf = unzOpen64(file.c_str());
    if (uf == nullptr) {
        g_ZipLastOpenResult = kZipCannotOpen;
        return nullptr;
    }
    HZIP handle(new ZipHandle);
    handle->uf.reset(uf);
    unz_global_info64 global{};
    std::error_code sizeError;
    const std::uint64_t fileSize = std::filesystem::file_size(file, sizeError);
    // A count above the int range is refused because the handle stores the count as an int. A file
    // size that cannot be read is refused too.
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK || global.number_entry > 0x7FFFFFFF || sizeError ||
        !CentralDirectoryHolds(uf, global.number_entry, fileSize)) {
        g_ZipLastOpenResult = kZipCannotOpen;
        return nullptr;
    }
    handle->count = static_cast<int>(global.number_entry);
    handle->password.assign(password);
    std::error_code ec;
    // Until SetUnzipBaseDir is called, entries unpack under the current folder.
    handle->root = win::Utf8ToWide(std::filesystem::current_path(ec).string()) + L"/";
    g_ZipLastOpenResult = kZipOk;
    return handle;
}

std::uint32_t SetUnzipBaseDir(ZipHandle* handle, std::wstring_view folder) {
    if (const auto rc = CheckHandle(handle))
        return rc;
    std::wstring root(folder);
    // A separator is added when missing, so an empty folder becomes "/". The length is checked
    // after that.
    if (root.empty() || !IsSeparator(root.back()))
        root += L'/';
    if (root.size() > kMaxRootLength)
        return kZipBadArgument;
    handle->root = std::move(root);
    return kZipOk;
}

// Index -1 yields an empty entry whose index is the entry count. Any other index must lie below
// the count.
std::uint32_t GetZipItem(ZipHandle* handle, int index, ZipEntry* entry) {
    if (const auto rc = CheckHandle(handle))
        return rc;
    if (entry == nullptr || index < -1 || index >= handle->count)
        return kZipBadArgument;
    handle->CloseOpenEntry();
    if (index == -1) {
        *entry = ZipEntry{};
        entry->index = handle->count;
        return kZipOk;
    }
    // A cache hit returns without moving minizip, so the handle's position may differ from the
    // index asked for.
    if (index == handle->lastIndex) {
        *entry = handle->lastEntry;
        return kZipOk;
    }
    if (const auto rc = MoveTo(*handle, index))
        return rc;
    if (const auto rc = ReadCurrentEntry(*handle, index))
        return rc;
    *entry = handle->lastEntry;
    return kZipOk;
}

// The steps run in order: check the handle and index, refresh lastInfo through GetZipItem, check
// the name, handle directories, check the size limit, create the parent folder and writer, move
// minizip, decode, then set attributes and commit.
std::uint32_t UnzipItem(ZipHandle* handle, int index, std::wstring_view name) {
    if (const auto rc = CheckHandle(handle))
        return rc;
    handle->CloseOpenEntry();
    if (index < 0 || index >= handle->count)
        return kZipBadArgument;
    ZipEntry entry;
    if (const auto rc = GetZipItem(handle, index, &entry))
        return rc;
    if (!IsSafeZipEntryName(name))
        return kZipBadArgument;

    const std::filesystem::path root = ToRelativePath(handle->root);
    const std::filesystem::path relative = ToRelativePath(name);
    // An entry counts as a directory when its attributes say so or when the name ends in a
    // separator; it is created and never written.
    if ((entry.attr & kZipAttrDirectory) || IsSeparator(name.back()))
        return EnsureDirectory(root, relative) ? kZipOk : kZipCannotCreate;
    // This compares the sizes the header announces. Emit then keeps the real output within the
    // announced size, so the two checks together bound what is written.
    if (handle->lastInfo.uncompressed_size > EntryLimit(handle->lastInfo.compressed_size))
        return kZipInflateFailed; // a catalogue or an image is never this large

    if (!relative.has_filename())
        return kZipBadArgument;
    if (!EnsureDirectory(root, relative.parent_path()))
        return kZipCannotCreate;
    // The unpacked entries are a copy: every start checks them against the
    // archive and unpacks again what is missing or differs, so they are not
    // flushed to disk one by one.
    win::AtomicFileWriter out(root / relative, win::Durability::Remade);
    if (!out.ok())
        return kZipCannotCreate;

    // Needed even after GetZipItem, which may have answered from its cache without moving minizip.
    if (const auto rc = MoveTo(*handle, index))
        return rc;
    // Debian's minizip reads without decryption: the entry is opened raw
    // and decrypted and inflated here.
    int method = 0;
    int level = 0;
    const int opened = unzOpenCurrentFile2(handle->File(), &method, &level, 1);
    if (opened != UNZ_OK)
        return opened == UNZ_BADZIPFILE ? kZipBadLocalHeader : kZipReadFailed;
    // Recording the open entry lets the CloseOpenEntry below, or the handle's closer, close it.
    handle->openEntry = index;

    // Both buffers are allocated once per handle and reused for every later entry.
    if (handle->buffer.empty()) {
        handle->buffer.resize(kChunkSize);
        handle->inflated.resize(kChunkSize);
    }
    std::uint32_t result = kZipOk;
    {
        // The inner scope ends the decoder, and with it the inflater, before the entry is closed.
        EntryDecoder decoder(handle->lastInfo, method);
        // Bit 0 of the general-purpose flags marks an encrypted entry.
        if ((handle->lastInfo.flag & 0x01u) != 0)
            result = decoder.StartDecryption(handle->File(), handle->password);
        if (result == kZipOk)
            result = decoder.Run(handle->File(), handle->buffer, handle->inflated,
                                 [&out](const char* data, std::size_t n) { return out.Write(data, n); });
    }
    handle->CloseOpenEntry();
    if (result != kZipOk)
        return result;

    namespace fs = std::filesystem;
    constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const bool readOnly = (entry.attr & kZipAttrReadOnly) != 0;
    // A read-only entry becomes readable by all and writable by no one; any other entry also gets
    // owner write.
    out.SetPermissions(readOnly ? kReadable : kReadable | fs::perms::owner_write);
    // The times come from the entry, with any UT times already applied.
    out.SetTimes(FileTimeToClock(entry.atime), FileTimeToClock(entry.mtime));
    if (!out.Commit())
        return kZipCannotCreate;
    return kZipOk;
}

// Any failure gives false. symlink_status keeps a link from being followed, so a link at the path
// counts as not unpacked. The size check comes before the file is read.
bool IsZipItemUnpacked(ZipHandle* handle, int index, std::wstring_view name) {
    ZipEntry entry;
    if (CheckHandle(handle) || GetZipItem(handle, index, &entry) != kZipOk || !IsSafeZipEntryName(name) ||
        (entry.attr & kZipAttrDirectory) || IsSeparator(name.back()))
        return false;
    const std::filesystem::path file = ToRelativePath(handle->root) / ToRelativePath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)) ||
        std::filesystem::file_size(file, ec) != static_cast<std::uintmax_t>(entry.unc_size) || ec)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> chunk(kChunkSize);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uintmax_t total = 0;
    // The last, partial read still counts, through gcount.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(got));
        total += got;
    }
    return !in.bad() && total == static_cast<std::uintmax_t>(entry.unc_size) && crc == entry.crc;
}

// Resetting runs the closer, which closes any open entry and the archive, and leaves the caller's
// handle null; a null handle returns kZipBadArgument.
std::uint32_t CloseZipFile(HZIP& handle) {
    if (const auto rc = CheckHandle(handle.get()))
        return rc;
    handle.reset();
    return kZipOk;
}
