// Writes macroConfig.json on a thread of its own, so that a change of one
// macro does not hold up the UI thread while a file of thousands of macros
// goes to disk. One writer serves the whole process: every text reaches the
// file in the order it was handed over, each write is atomic (a temporary
// file flushed to disk and renamed over the old one), and a text handed
// over while an older one still waits replaces that one (the file then
// skips a state nobody will read). What is waiting is written before the
// writer ends, at the latest when the process ends.
//
// The text goes to the file (and is compared with what the file holds) in
// blocks, never made whole: a store of thousands of macros would otherwise
// leave the writer's thread holding memory of several times the file's size.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/AtomicFile.h"

// The whole text of the file in its compact form, as a list of pieces that
// the store keeps (the text of one macro is made once and reused until the
// macro changes).
using MacroConfigPieces = std::vector<std::shared_ptr<const std::string>>;

class MacroConfigWriter {
public:
    struct Job {
        std::filesystem::path file;
        MacroConfigPieces pieces;
        // Written indented by four blanks when that text stays within the
        // size the readers take; compact otherwise.
        bool indent = true;
        // Called on the writer's thread when this text could not be written
        // (the old file then stays); the reason is given.
        std::function<void(const std::string&)> onFailure;
    };

    // The writer of the process (its thread starts with the first job).
    static MacroConfigWriter& Instance();

    MacroConfigWriter() = default;
    // Writes what is waiting, then ends the thread.
    ~MacroConfigWriter();
    MacroConfigWriter(const MacroConfigWriter&) = delete;
    MacroConfigWriter& operator=(const MacroConfigWriter&) = delete;

    void Submit(Job job);
    // Waits until every job handed over before is written (or replaced by
    // a later one); false when the last write failed.
    bool Flush();
    // Texts written since the writer was made (a text equal to what the
    // file holds already counts, though the file is left as it is).
    std::uint64_t WritesDone() const;

    // The text of the pieces: compact, or indented when `indent` and the
    // indented text is at most `limit` bytes.
    static std::string TextOf(const MacroConfigPieces& pieces, bool indent, std::size_t limit);

private:
    // Whether the pieces are written indented, and the size of their text.
    struct Form {
        bool indented = false;
        std::size_t size = 0;
    };
    static Form FormOf(const MacroConfigPieces& pieces, bool indent, std::size_t limit);
    // Hands the text of the pieces in that form to `sink`; false when the
    // sink refused a piece.
    static bool WriteText(const MacroConfigPieces& pieces, bool indented, const win::ByteSink& sink);
    void Run();
    bool Write(const Job& job);

    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::optional<Job> m_Pending;
    bool m_Busy = false;
    bool m_Stop = false;
    bool m_LastWritten = true;
    std::uint64_t m_Writes = 0;
    std::thread m_Thread;
};
