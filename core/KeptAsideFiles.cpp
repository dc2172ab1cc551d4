/*
 * Moves a file that cannot be read to the first free "<name>.invalid" name and records a report in
 * one process-wide store, which every function here reaches through State() under its mutex.
 * KeepAside adds to the waiting reports and to the set of paths kept this run. TakeReports empties
 * the reports, KeptAsideThisRun checks the set, and SetListener chooses who is called after each
 * report.
 */
#include "core/KeptAsideFiles.h"

#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/win/Debug.h"

namespace keptaside {

namespace {

struct Reports {
    std::mutex lock;
    std::vector<KeptFile> waiting;
    std::set<std::filesystem::path> keptThisRun; // by Known()
    std::function<void()> listener;
};

// A file's name as the record of this run keeps it: made absolute and
// normal, so that "./res/x" and its full path are one file.
std::filesystem::path Known(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    // When absolute() fails, the path is normalised as it was given.
    return (ec ? file : full).lexically_normal();
}

Reports& State() {
    static Reports reports;
    return reports;
}

} // namespace

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, const std::string& why) {
    // Tries up to 100 names: "x.json.invalid", then "x.json.invalid.2" through
    // "x.json.invalid.100".
    for (int n = 1; n <= 100; ++n) {
        auto aside = file;
        aside += n == 1 ? std::string(".invalid") : ".invalid." + std::to_string(n);
        std::error_code ec;
        // Uses symlink_status, so a link, even a dangling one, counts as a taken name.
        const auto status = std::filesystem::symlink_status(aside, ec);
        if (status.type() != std::filesystem::file_type::not_found)
            continue; // taken, or it cannot be told
        ec.clear();
        std::filesystem::rename(file, aside, ec);
        // A failed rename ends the search; no other name is tried.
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
            reports.keptThisRun.insert(Known(file));
            // The listener is copied under the lock and called after it is released, so a listener
            // that takes the reports does not lock the mutex a second time.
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

bool KeptAsideThisRun(const std::filesystem::path& file) {
    const std::filesystem::path known = Known(file);
    Reports& reports = State();
    std::lock_guard guard(reports.lock);
    return reports.keptThisRun.count(known) != 0;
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
