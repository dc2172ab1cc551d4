// Extraction of the device-icon archive: open a password-protected zip
// archive, list its entries, extract one entry under a root folder, close.
// Every operation returns one of the result codes below; the code of the
// last open is also kept process-wide.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Result codes.
constexpr std::uint32_t kZipOk = 0;
constexpr std::uint32_t kZipCannotCreate = 0x200;      // output file cannot be created
constexpr std::uint32_t kZipWriteFailed = 0x400;       // writing the output file failed
constexpr std::uint32_t kZipBadLocalHeader = 0x700;    // the entry's local header is inconsistent
constexpr std::uint32_t kZipReadFailed = 0x800;        // reading the archive failed
constexpr std::uint32_t kZipBadPassword = 0x1000;      // wrong password
constexpr std::uint32_t kZipBadArgument = 0x10000;     // bad argument or handle
constexpr std::uint32_t kZipWrongKind = 0x80000;       // handle of the wrong kind
constexpr std::uint32_t kZipCannotOpen = 0x1000000;    // the archive cannot be opened
constexpr std::uint32_t kZipInflateFailed = 0x5000000; // decompression error

// Limits of one extracted entry: the archive holds the catalogue and small
// images. An entry announced larger than kZipMaxEntryBytes, or larger than
// kZipMaxRatio times its compressed size once past kZipRatioFreeBytes, is
// refused with kZipInflateFailed before anything is written; an entry that
// inflates to more than it announced is refused the same way.
constexpr std::uint64_t kZipMaxEntryBytes = std::uint64_t{8} << 20;
constexpr std::uint64_t kZipMaxRatio = 100;
constexpr std::uint64_t kZipRatioFreeBytes = std::uint64_t{1} << 20;

// Attribute bits of an entry (the FILE_ATTRIBUTE_* values).
constexpr std::uint32_t kZipAttrReadOnly = 0x01;
constexpr std::uint32_t kZipAttrHidden = 0x02;
constexpr std::uint32_t kZipAttrSystem = 0x04;
constexpr std::uint32_t kZipAttrDirectory = 0x10;
constexpr std::uint32_t kZipAttrArchive = 0x20;

// Information about one entry. Index -1 asks for the archive itself: the
// number of entries in `index`, everything else empty or zero.
struct ZipEntry {
    int index = 0;
    std::wstring name;       // as stored in the archive (UTF-8 there)
    std::uint32_t attr = 0;  // kZipAttr* bits
    std::uint64_t atime = 0; // FILETIME: 100 ns units since 1601, UTC
    std::uint64_t ctime = 0;
    std::uint64_t mtime = 0;
    std::int64_t comp_size = 0;
    std::int64_t unc_size = 0;
    std::uint32_t crc = 0; // CRC-32 of the uncompressed bytes
};

// An open archive. Only OpenZipFile creates one.
struct ZipHandle;
struct ZipHandleCloser {
    void operator()(ZipHandle* handle) const noexcept;
};
using HZIP = std::unique_ptr<ZipHandle, ZipHandleCloser>;

// Code of the last OpenZipFile: 0 after a successful open.
extern std::atomic<std::uint32_t> g_ZipLastOpenResult;

// Opens an archive for reading. Null when the file cannot be opened or is
// no zip archive, or when its central directory does not hold the number
// of entries the archive claims (checked once here, so that listing the
// entries never runs through a count the file cannot hold). The password
// decrypts encrypted entries; the extraction root starts as the current
// directory.
HZIP OpenZipFile(const std::filesystem::path& file, std::string_view password);

// Replaces the extraction root; a separator is appended when the folder
// ends in neither "/" nor "\". At most 260 characters.
std::uint32_t SetUnzipBaseDir(ZipHandle* handle, std::wstring_view folder);

// Fills `entry` for index -1 (archive information) or 0 to count-1.
std::uint32_t GetZipItem(ZipHandle* handle, int index, ZipEntry* entry);

// Extracts entry `index` to `name`, a relative path under the root ("/"
// or "\" as separators). Names that are absolute, carry a drive or contain
// a ".." component are refused with kZipBadArgument. A file is written to
// a temporary file beside its target and renamed into place only when the
// whole entry was read and checked, so a failure never leaves a truncated
// file where a good one stood.
std::uint32_t UnzipItem(ZipHandle* handle, int index, std::wstring_view name);

// True when `name` under the root already holds entry `index`: a regular
// file (no link) of the entry's size whose CRC-32 is the entry's. Nothing
// is decrypted or written; an unpacker may then leave the file as it is.
bool IsZipItemUnpacked(ZipHandle* handle, int index, std::wstring_view name);

// Closes the open entry and the archive and frees the handle.
std::uint32_t CloseZipFile(HZIP& handle);

// Creates every missing folder of root + path, outermost first.
bool EnsureDirectory(const std::filesystem::path& root, const std::filesystem::path& path);

// True when an entry name stays under the extraction root: not empty, not
// absolute, no drive, no ".." component (with either separator).
bool IsSafeZipEntryName(std::wstring_view name);
