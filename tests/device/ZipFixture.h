// Zip archives written by the tests themselves. The entries are written
// raw through minizip's zip API: the test deflates and, with a password,
// encrypts them (traditional PKWARE encryption, check byte from the CRC),
// so names and contents are entirely the test's choice.
#pragma once

#include <zip.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/ZipCrypto.h"

namespace testsupport {

// One archive entry as MakeZip writes it: data is the uncompressed content whose CRC and size the
// entry records. A directory entry is neither compressed nor encrypted, whatever stored says.
struct ZipItem {
    std::string name;
    std::string data;
    bool directory = false;
    bool stored = false;                         // no compression
    std::optional<std::uint32_t> unixMtime = {}; // written as an extended-timestamp block
    bool readOnly = false;                       // MS-DOS read-only bit
};

namespace zipfixture {

// Compresses in one Z_FINISH call into raw deflate: the negative window bits drop the zlib header
// and trailer, giving the form a zip entry holds when written raw.
inline std::string RawDeflate(const std::string& data) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus slack leaves room for the single call to finish the stream; the string is
    // then cut to total_out.
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace zipfixture

// Writes the items in order; file entries are encrypted with `password`
// when it is not null.
inline bool MakeZip(const std::filesystem::path& file, const std::vector<ZipItem>& items,
                    const char* password = nullptr) {
    zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (zf == nullptr)
        return false;
    bool ok = true;
    for (const ZipItem& item : items) {
        // Every entry gets the same fixed DOS time, so only unixMtime varies the timestamps a
        // reader sees.
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mon = 2; // March
        info.tmz_date.tm_mday = 9;
        info.tmz_date.tm_hour = 9;
        info.tmz_date.tm_min = 5;
        info.tmz_date.tm_sec = 6;
        if (item.directory)
            info.external_fa = 0x10; // MS-DOS directory bit
        if (item.readOnly)
            info.external_fa |= 0x01;
        std::vector<unsigned char> extra;
        if (item.unixMtime) {
            const std::uint32_t t = *item.unixMtime;
            // Extended-timestamp extra field: tag 0x5455 little-endian, data size 5, flag 1 for
            // modification time only, then the time as four little-endian bytes. It goes into the
            // local header only.
            extra = {0x55,
                     0x54,
                     5,
                     0,
                     1,
                     static_cast<unsigned char>(t),
                     static_cast<unsigned char>(t >> 8),
                     static_cast<unsigned char>(t >> 16),
                     static_cast<unsigned char>(t >> 24)};
        }
        const uLong crc =
            crc32(0L, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()));
        const bool deflated = !item.stored && !item.directory;
        std::string payload = deflated ? zipfixture::RawDeflate(item.data) : item.data;
        // Stored items are still encrypted, just not compressed; directories get neither, and
        // their empty data means nothing is written for them below.
        const bool encrypted = password != nullptr && !item.directory;
        if (encrypted) {
            ZipCryptoKeys enc(password);
            std::string sealed;
            // The twelve-byte encryption header is ten fixed bytes, then the CRC's two high bytes;
            // a reader checks the last one after decrypting to detect a wrong password. It passes
            // through the same keys before the payload, in that order.
            const unsigned char header[12] = {1,
                                              2,
                                              3,
                                              4,
                                              5,
                                              6,
                                              7,
                                              8,
                                              9,
                                              10,
                                              static_cast<unsigned char>(crc >> 16),
                                              static_cast<unsigned char>(crc >> 24)};
            for (unsigned char c : header)
                sealed.push_back(static_cast<char>(enc.Encode(c)));
            for (char c : payload)
                sealed.push_back(static_cast<char>(enc.Encode(static_cast<unsigned char>(c))));
            payload = std::move(sealed);
        }
        // Raw mode (the 1 after the level) makes minizip store payload as given. flagBase 1 sets
        // the encrypted bit, and the password stays null so minizip adds no encryption of its own.
        ok = zipOpenNewFileInZip4_64(zf, item.name.c_str(), &info, extra.empty() ? nullptr : extra.data(),
                                     static_cast<uInt>(extra.size()), nullptr, 0, nullptr,
                                     deflated ? Z_DEFLATED : 0, deflated ? Z_BEST_COMPRESSION : 0, 1,
                                     -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypted ? 1 : 0,
                                     0) == ZIP_OK;
        if (ok && !payload.empty())
            ok = zipWriteInFileInZip(zf, payload.data(), static_cast<unsigned>(payload.size())) == ZIP_OK;
        if (ok)
            ok = zipCloseFileInZipRaw64(zf, item.data.size(), crc) == ZIP_OK;
        if (!ok)
            break;
    }
    // The archive is closed even after a failed entry; the result is false if either the entry or
    // the close failed.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

} // namespace testsupport
