#include "core/KeptAsideFiles.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "platform/win/Debug.h"

namespace keptaside {

namespace {

struct Reports {
    std::mutex lock;
    std::vector<KeptFile> waiting;
    std::function<void()> listener;
};

Reports& State() {
    static Reports reports;
    return reports;
}

} // namespace

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, const std::string& why) {
    for (int n = 1; n <= 100; ++n) {
        auto aside = file;
        aside += n == 1 ? std::string(".invalid") : ".invalid." + std::to_string(n);
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(aside, ec);
        if (status.type() != std::filesystem::file_type::not_found)
            continue; // taken, or it cannot be told
        ec.clear();
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            win::OutputDebugStringA(file.string() + " could not be read (" + why +
                                    ") nor moved aside: " + ec.message() + "\n");
            return std::nullopt;
        }
        win::OutputDebugStringA(file.string() + " could not be read (" + why + "); kept as " +
                                aside.string() + "\n");
        std::function<void()> listener;
        {
            Reports& reports = State();
            std::lock_guard guard(reports.lock);
            reports.waiting.push_back({file, aside, why});
            listener = reports.listener;
        }
        if (listener)
            listener();
        return aside;
    }
    win::OutputDebugStringA(file.string() + " could not be read (" + why +
                            ") nor moved aside: no free name\n");
    return std::nullopt;
}

std::vector<KeptFile> TakeReports() {
    Reports& reports = State();
    std::lock_guard guard(reports.lock);
    return std::exchange(reports.waiting, {});
}

void SetListener(std::function<void()> listener) {
    Reports& reports = State();
    std::lock_guard guard(reports.lock);
    reports.listener = std::move(listener);
}

} // namespace keptaside
