#include "macro/MacroConfigWriter.h"

#include <algorithm>
#include <utility>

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
        lock.unlock();
        const bool written = Write(job);
        job = Job{}; // the pieces go before the writer waits again
        lock.lock();
        m_LastWritten = written;
        m_Busy = false;
        if (!m_Pending)
            m_Idle.notify_all();
    }
}

bool MacroConfigWriter::Write(const Job& job) {
    const std::string text = TextOf(job.pieces, job.indent, win::kMaxJsonBytes);
    std::string why;
    if (win::WriteFileAtomicIfChanged(job.file, text, &why)) {
        std::lock_guard lock(m_Lock);
        ++m_Writes;
        return true;
    }
    win::OutputDebugStringA(job.file.string() + " not written: " + why + "\n");
    if (job.onFailure)
        job.onFailure(why);
    return false;
}

std::string MacroConfigWriter::TextOf(const MacroConfigPieces& pieces, bool indent, std::size_t limit) {
    std::string compact;
    std::size_t size = 0;
    for (const auto& piece : pieces)
        size += piece->size();
    compact.reserve(size);
    for (const auto& piece : pieces)
        compact += *piece;
    if (indent)
        if (std::optional<std::string> indented = IndentCompactJson(compact, 4, limit))
            return std::move(*indented);
    return compact;
}

std::optional<std::string> IndentCompactJson(std::string_view compact, int indent, std::size_t limit) {
    std::string out;
    out.reserve(std::min(limit, compact.size() * 4));
    std::size_t depth = 0;
    const auto newline = [&](std::size_t level) {
        out += '\n';
        out.append(level * static_cast<std::size_t>(indent), ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        switch (c) {
        case '{':
        case '[':
            if (i + 1 < compact.size() && compact[i + 1] == (c == '{' ? '}' : ']')) {
                out += c;
                out += compact[++i];
            } else {
                out += c;
                newline(++depth);
            }
            break;
        case '}':
        case ']':
            newline(depth > 0 ? --depth : 0);
            out += c;
            break;
        case ',':
            out += ',';
            newline(depth);
            break;
        case ':':
            out += ": ";
            break;
        case '"': {
            // A string as it stands, escapes and all.
            const std::size_t start = i++;
            while (i < compact.size() && compact[i] != '"')
                i += compact[i] == '\\' ? 2 : 1;
            out.append(compact.substr(start, std::min(i, compact.size() - 1) - start + 1));
            break;
        }
        default:
            out += c;
        }
        if (out.size() > limit)
            return std::nullopt;
    }
    return out;
}
