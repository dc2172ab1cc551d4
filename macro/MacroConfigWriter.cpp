/*
 * Writes the macro configuration on one background thread that the whole process shares. Submit
 * puts a job in a single slot, replacing any job not yet taken, and starts the thread the first
 * time. Run takes the job out under the lock and writes it with the lock released, then stores the
 * result and wakes Flush. Write uses FormOf to choose compact or indented text by size, and
 * WriteText streams the pieces into an atomic write.
 */
#include "macro/MacroConfigWriter.h"

#include <utility>

#include "macro/CompactJsonIndenter.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonParse.h"

MacroConfigWriter& MacroConfigWriter::Instance() {
    static MacroConfigWriter writer;
    return writer;
}

MacroConfigWriter::~MacroConfigWriter() {
    {
        std::lock_guard lock(m_Lock);
        // Run checks m_Pending before m_Stop, so a job still waiting is written before the thread
        // returns.
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void MacroConfigWriter::Submit(Job job) {
    {
        std::lock_guard lock(m_Lock);
        m_Pending = std::move(job);
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
    }
    m_Wake.notify_all();
}

bool MacroConfigWriter::Flush() {
    std::unique_lock lock(m_Lock);
    // m_Busy is needed because a job that Run has taken is no longer pending while it is being
    // written.
    m_Idle.wait(lock, [this] { return !m_Pending && !m_Busy; });
    return m_LastWritten;
}

std::uint64_t MacroConfigWriter::WritesDone() const {
    std::lock_guard lock(m_Lock);
    return m_Writes;
}

void MacroConfigWriter::Run() {
    std::unique_lock lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Pending || m_Stop; });
        if (!m_Pending)
            return; // told to stop with nothing left
        Job job = std::move(*m_Pending);
        m_Pending.reset();
        m_Busy = true;
        // With the lock released during the write, Submit can queue the next job without waiting
        // for the disk.
        lock.unlock();
        const bool written = Write(job);
        job = Job{}; // the pieces go before the writer waits again
        lock.lock();
        m_LastWritten = written;
        m_Busy = false;
        // If a job arrived during the write, the loop goes on to it and Flush keeps waiting.
        if (!m_Pending)
            m_Idle.notify_all();
    }
}

bool MacroConfigWriter::Write(const Job& job) {
    const Form form = FormOf(job.pieces, job.indent, win::kMaxJsonBytes);
    const auto text = [&](const win::ByteSink& sink) { return WriteText(job.pieces, form.indented, sink); };
    std::string why;
    if (win::WriteFileAtomicIfChanged(job.file, form.size, text, &why)) {
        std::lock_guard lock(m_Lock);
        ++m_Writes;
        return true;
    }
    win::OutputDebugStringA(job.file.string() + " not written: " + why + "\n");
    if (job.onFailure)
        job.onFailure(why);
    return false;
}

MacroConfigWriter::Form MacroConfigWriter::FormOf(const MacroConfigPieces& pieces, bool indent,
                                                  std::size_t limit) {
    Form compact;
    for (const auto& piece : pieces)
        compact.size += piece->size();
    if (!indent)
        return compact;
    // The indented text is only counted (none of it is made), and only up
    // to the limit.
    CompactJsonIndenter counter(4, limit);
    bool fits = true;
    for (const auto& piece : pieces)
        if (!(fits = counter.Feed(*piece)))
            break;
    fits = fits && counter.Finish();
    // The compact form is the fallback, for example when the indented count passes the limit.
    return fits ? Form{true, counter.Size()} : compact;
}

bool MacroConfigWriter::WriteText(const MacroConfigPieces& pieces, bool indented, const win::ByteSink& sink) {
    if (!indented) {
        for (const auto& piece : pieces)
            if (!sink(*piece))
                return false;
        return true;
    }
    CompactJsonIndenter indenter(4, sink);
    for (const auto& piece : pieces)
        if (!indenter.Feed(*piece))
            return false;
    return indenter.Finish();
}

std::string MacroConfigWriter::TextOf(const MacroConfigPieces& pieces, bool indent, std::size_t limit) {
    const Form form = FormOf(pieces, indent, limit);
    std::string text;
    // The size reserved is exact, because FormOf counted the same form that WriteText produces.
    text.reserve(form.size);
    WriteText(pieces, form.indented, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}
