// Downloads into a folder. The file is named by the last path segment of
// the address, which must be a single safe file name (no separator, not
// "." or "..", no control characters, no leading dot). The body goes to a
// temporary file beside the target; only a complete transfer with status
// 200, of the announced length and accepted by the caller's check, is
// renamed into place. Anything else is reported and leaves no file behind
// (an older file of the same name stays as it was). Downloaded files are
// never marked executable.
#pragma once

#include "platform/net/Http.h"

#include <filesystem>
#include <functional>
#include <string>

namespace net {

// The file name for an address: its last "/" segment without query or
// fragment; empty when that is not a safe single file name.
std::string DownloadFileName(const std::string& url);

struct DownloadResult {
    bool ok = false;
    long status = 0;
    std::filesystem::path file; // the stored file when ok
    std::uint64_t size = 0;
    std::string error;
};

// Checks a complete download (its temporary path) before it is kept.
using DownloadCheck = std::function<bool(const std::filesystem::path& file, std::string* why)>;

// Downloads `url` into the file `target` (its folder must exist).
DownloadResult DownloadFileAs(const std::string& url, const std::filesystem::path& target,
                              const RequestLimits& limits = {}, const DownloadCheck& check = {},
                              const std::atomic<bool>* cancel = nullptr);

// Downloads `url` into `folder` (created when missing, one level), named by
// DownloadFileName.
DownloadResult DownloadFile(const std::string& url, const std::filesystem::path& folder,
                            const RequestLimits& limits = {}, const DownloadCheck& check = {},
                            const std::atomic<bool>* cancel = nullptr);

} // namespace net
