// The program's text log. Any thread formats a line and queues it; one
// writer thread (core::IoThread) does every file operation: opening,
// writing, flushing, reopening past the size limit, closing. Until
// setLogPath has opened a file (or when it cannot), lines go to standard
// output instead. From the process log's setLogPath on, debugger output
// (win::OutputDebugString) is written to its file too, in the order it was
// given; only when the file cannot be opened does it reach standard error.
//
// Line on disk: level, "[y-m-d h:m:s]" (local time, no zero padding),
// message, newline. Levels: "Info " and "Error ".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/IoThread.h"

class Log {
public:
    using Task = std::function<void()>;
    static constexpr long kDefaultSizeLimit = 2097152; // 2 MiB

    // The process-wide log; its writer is stopped (queued lines written,
    // file closed, thread joined) when the process exits.
    static Log& instance();

    // A log of its own (tests); the writer starts at once.
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens "<base>.txt" (or "<base>[y-m-d_h-m-s].txt" with timeStamp) in
    // the program folder for writing, closing the file open before. The
    // process log takes the debugger output from the call on.
    void setLogPath(const std::string& baseName, bool timeStamp);
    void log(const char* level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void pushTask(Task task);
    // Runs on the writer: one line to the file (if open) and the console.
    void writeLine(const std::string& level, const std::string& message);

    // A file grown past this many bytes is reopened empty.
    void setSizeLimit(long bytes);
    // Returns once every task queued before the call has run, together
    // with the lines those tasks queued in turn (the result line of an
    // open); lines other threads queue meanwhile are not waited for.
    void flush();
    // Ends the writer: queued lines are written, the file closed, the
    // thread joined. Lines logged afterwards go to the console only.
    void stop();

    // "[2024-3-9 9:5:7]" for a local time.
    static std::string TimeStamp(const std::tm& t);

private:
    // A queued task and whether the writer itself queued it (a line of a
    // task: it belongs to the task that queued it).
    struct Queued {
        Task task;
        bool fromWriter = false;
    };

    // Queues the task; false when the writer has stopped.
    bool queue(Task task);
    void enqueue(Task task); // mutex_ is held
    // One piece of debugger output: an "Info " line of the file, or
    // standard error while there is no file.
    void debugLine(std::string_view text);
    // Whether a line queued by a task is still to run: later in the batch
    // being run, or pending. Writer only, mutex_ held.
    bool writerLinesOutstanding() const;
    void run();
    void drain();
    // Moves the queued tasks to the writer's list; mutex_ is held.
    void takePending();
    // Runs the writer's list and empties it (outside the lock).
    void runWork();
    void openFile(const std::string& baseName, bool timeStamp);
    void closeFile();

    std::mutex mutex_; // guards pending_ and stopped_
    std::condition_variable wake_;
    std::vector<Queued> pending_;
    std::vector<Queued> work_; // writer only
    std::size_t next_ = 0;     // writer only: the task of work_ after the one running
    std::atomic<std::thread::id> writerId_{};
    bool stopped_ = false;
    std::atomic<bool> running_{true};
    std::atomic<long> sizeLimit_{kDefaultSizeLimit};

    // Writer only.
    std::FILE* file_ = nullptr;
    std::string baseName_;
    bool timeStamp_ = false;

    core::IoThread worker_;
};

// "Info " lines of the process log.
void LogInfo(const char* text);
void LogInfo(const wchar_t* text);
void LogInfo(const char* format, int a);
void LogInfo(const char* format, int a, int b);
void LogInfo(const char* format, int a, int b, int c, int d, int e, int f);
// "Error " line of the process log.
void LogError(const char* text);
