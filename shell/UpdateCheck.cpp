/*
 * Reads the updater's VersionInfo.json, builds the request address from it, sends one GET and
 * judges the reply. CheckUpdate chains these steps, and any failing step makes it return false.
 */
#include "shell/UpdateCheck.h"

#include "core/SettingsFile.h"
#include "platform/win/Debug.h"

#include <nlohmann/json.hpp>

std::optional<VersionInfo> ReadVersionInfo(const std::filesystem::path& file) {
    const auto document = settingsfile::ReadJsonFile(file);
    if (!document || !document->is_object())
        return std::nullopt;
    VersionInfo info;
    // Each pair points into info. The first key that is missing or not a string aborts the read.
    for (auto [key, target] : {std::pair{"product_name", &info.product_name},
                               {"version", &info.version},
                               {"update_url", &info.update_url}}) {
        const auto it = document->find(key);
        if (it == document->end() || !it->is_string())
            return std::nullopt;
        *target = it->get<std::string>();
    }
    return info;
}

std::string UpdateRequestUrl(const VersionInfo& info) {
    // Nothing is inserted between update_url and product_name: update_url "U/", product "P",
    // version "1.2" give "U/P/1.2".
    return info.update_url + info.product_name + "/" + info.version;
}

bool ReplyReportsUpdate(long status, const std::string& body) {
    if (status != 200)
        return false;
    // Parsed without exceptions; malformed text yields a discarded value.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        win::OutputDebugString(L"update reply: not a JSON object");
        return false;
    }
    const auto code = reply.find("code");
    // Compared as a double, so 200 and 200.0 both pass.
    if (code == reply.end() || !code->is_number() || code->get<double>() != 200)
        return false;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return false;
    const auto total = data->find("total");
    // total 0 or a non-number means no newer version.
    return total != data->end() && total->is_number() && total->get<double>() >= 1;
}

bool CheckUpdate(const net::RequestLimits& limits, const std::atomic<bool>* cancel,
                 const std::filesystem::path& versionInfo) {
    const auto info = ReadVersionInfo(versionInfo);
    if (!info)
        return false;
    const net::HttpReply reply = net::HttpGet(UpdateRequestUrl(*info), limits, cancel);
    // Without a transfer there is no status to judge.
    if (!reply.transferred)
        return false;
    return ReplyReportsUpdate(reply.status, reply.body);
}
