#include "core/Log.h"

#include <cstdarg>
#include <cstdlib>
#include <future>

#include "platform/win/Debug.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::string Formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

void Echo(const std::string& level, const std::string& message) {
    const std::string line = level + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Debugger output without a log file goes where it went before the log
// took it: standard error.
void EchoDebug(const std::string& message) {
    const std::string line = message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

Log& Log::instance() {
    // Never destroyed: threads that outlive the exit hook may still log
    // (their lines then go to the console only).
    static Log* const log = [] {
        auto* created = new Log();
        std::atexit([] { Log::instance().stop(); });
        return created;
    }();
    return *log;
}

Log::Log() {
    worker_.start(
        nullptr, [this] { run(); }, [this] { closeFile(); });
}

Log::~Log() {
    stop();
}

std::string Log::TimeStamp(const std::tm& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%d-%d-%d %d:%d:%d]", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

void Log::setLogPath(const std::string& baseName, bool timeStamp) {
    pushTask([this, baseName, timeStamp] { openFile(baseName, timeStamp); });
    // Debugger output belongs to the process log from now on: what a
    // caller prints after this call is queued behind the open above, so it
    // reaches the file however soon it comes (the console only when the
    // file cannot be opened).
    if (this == &instance())
        win::SetDebugOutputSink([](std::string_view text) { Log::instance().debugLine(text); });
}

void Log::debugLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const std::string message(text);
    const bool queued = queue([this, message] {
        if (file_)
            writeLine("Info ", message);
        else
            EchoDebug(message);
    });
    if (!queued)
        Echo("Info ", message); // writer gone: the console, as every late line
}

void Log::log(const char* level, const char* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::string message = Formatted(format, args);
    va_end(args);
    const std::string lvl = level ? level : "";
    if (!queue([this, lvl, message] { writeLine(lvl, message); }))
        Echo(lvl, message); // writer gone: console only
}

void Log::pushTask(Task task) {
    queue(std::move(task));
}

bool Log::queue(Task task) {
    std::lock_guard lock(mutex_);
    if (stopped_)
        return false;
    enqueue(std::move(task));
    return true;
}

void Log::enqueue(Task task) {
    pending_.push_back(Queued{std::move(task), std::this_thread::get_id() == writerId_.load()});
    wake_.notify_one();
}

bool Log::writerLinesOutstanding() const {
    for (std::size_t i = next_; i < work_.size(); ++i)
        if (work_[i].fromWriter)
            return true;
    for (const Queued& queued : pending_)
        if (queued.fromWriter)
            return true;
    return false;
}

void Log::writeLine(const std::string& level, const std::string& message) {
    if (file_) {
        const long position = std::ftell(file_);
        if (position > sizeLimit_.load()) {
            std::fclose(file_);
            file_ = nullptr;
            openFile(baseName_, timeStamp_);
        }
    }
    if (file_) {
        const std::string line = level + TimeStamp(LocalNow()) + message + "\n";
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
        return;
    }
    // Without a file the console is the only place the line can go.
    Echo(level, message);
}

void Log::setSizeLimit(long bytes) {
    sizeLimit_ = bytes;
}

void Log::flush() {
    // A marker runs after everything queued before it. Lines those tasks
    // queued in turn may still sit behind it (a task that was running when
    // the marker was queued adds its line after the marker): then another
    // marker goes behind them, until a marker finds none left.
    for (;;) {
        auto done = std::make_shared<std::promise<bool>>();
        auto future = done->get_future();
        {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return;
            enqueue([this, done] {
                std::lock_guard inner(mutex_);
                done->set_value(!writerLinesOutstanding());
            });
        }
        if (future.get())
            return;
    }
}

void Log::stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        wake_.notify_one();
    }
    worker_.join();
}

void Log::run() {
    writerId_ = std::this_thread::get_id();
    while (running_) {
        {
            std::unique_lock lock(mutex_);
            // Every queued line and the stop notify: the writer sleeps until then.
            wake_.wait(lock, [this] { return !pending_.empty() || !running_; });
            takePending();
        }
        runWork();
    }
    drain();
}

void Log::takePending() {
    for (Queued& queued : pending_)
        work_.push_back(std::move(queued));
    pending_.clear();
}

void Log::runWork() {
    for (next_ = 0; next_ < work_.size();) {
        Task task = std::move(work_[next_].task);
        ++next_;
        task();
    }
    work_.clear();
    next_ = 0;
}

// Runs whatever is still queued, including lines queued by those tasks.
void Log::drain() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                stopped_ = true; // from now on lines go to the console directly
                return;
            }
            takePending();
        }
        runWork();
    }
}

void Log::openFile(const std::string& baseName, bool timeStamp) {
    if (file_) {
        log("Info ", "%s", "Log::setLogPath _logFile != nullptr");
        std::fclose(file_);
        file_ = nullptr;
    }
    baseName_ = baseName;
    timeStamp_ = timeStamp;
    char name[512];
    if (timeStamp) {
        const std::tm t = LocalNow();
        std::snprintf(name, sizeof name, "%s[%d-%d-%d_%d-%d-%d].txt", baseName.c_str(), t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    } else {
        std::snprintf(name, sizeof name, "%s.txt", baseName.c_str());
    }
    file_ = std::fopen(win::ProgramPath(name).c_str(), "w");
    if (file_)
        log("Info ", "Log::setLogPath success,<%s,%s>", name, "w");
    else
        log("Info ", "Log::setLogPath failed,<%s,%s>", name, "w");
}

void Log::closeFile() {
    if (!file_)
        return;
    writeLine("Info ", "Log fclose(_logFile)");
    std::fclose(file_);
    file_ = nullptr;
}

void LogInfo(const char* text) {
    Log::instance().log("Info ", "%s", text ? text : "");
}

void LogInfo(const wchar_t* text) {
    const std::string utf8 = win::WideToUtf8(text ? std::wstring_view(text) : std::wstring_view());
    Log::instance().log("Info ", "%s", utf8.c_str());
}

// The format strings of these entry points are the program's own constants.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void LogInfo(const char* format, int a) {
    Log::instance().log("Info ", format, a);
}
void LogInfo(const char* format, int a, int b) {
    Log::instance().log("Info ", format, a, b);
}
void LogInfo(const char* format, int a, int b, int c, int d, int e, int f) {
    Log::instance().log("Info ", format, a, b, c, d, e, f);
}
#pragma GCC diagnostic pop

void LogError(const char* text) {
    Log::instance().log("Error ", "%s", text ? text : "");
}
