// The update check: the updater's own VersionInfo.json names the server,
// the product and the installed version; the server answers whether newer
// versions exist. No address is built into the program. The check blocks
// while it asks: run it on a background task.
#pragma once

#include "platform/net/Http.h"
#include "platform/win/ProgramPaths.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

// Relative to the program folder.
inline const std::filesystem::path kVersionInfoFile = "./AutoUpdate/res/version/VersionInfo.json";

struct VersionInfo {
    std::string product_name;
    std::string version;
    std::string update_url;
};

// The three strings of VersionInfo.json; nothing when the file cannot be
// read, is not JSON or lacks one of them.
std::optional<VersionInfo>
ReadVersionInfo(const std::filesystem::path& file = win::ProgramPath(kVersionInfoFile));

// update_url + product_name + "/" + version.
std::string UpdateRequestUrl(const VersionInfo& info);

// The server's judgement: status 200, "code" 200 and "data"."total" >= 1.
bool ReplyReportsUpdate(long status, const std::string& body);

// True only when the server reports at least one newer version; a missing
// file, a network error, another status or a malformed reply give false.
bool CheckUpdate(const net::RequestLimits& limits = {}, const std::atomic<bool>* cancel = nullptr,
                 const std::filesystem::path& versionInfo = win::ProgramPath(kVersionInfoFile));
