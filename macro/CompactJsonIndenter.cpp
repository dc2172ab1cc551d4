#include "macro/CompactJsonIndenter.h"

#include <array>
#include <utility>

namespace {

// Indented text is handed over in blocks of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

using CharSet = std::array<bool, 256>;

constexpr CharSet SetOf(std::string_view chars) {
    CharSet set{};
    for (char c : chars)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

// What shapes the text outside a string, and what ends a run inside one.
constexpr CharSet kShaping = SetOf("{}[],:\"");
constexpr CharSet kStringEnd = SetOf("\"\\");

// The place of the first character of the set from `from` on (the end when none).
std::size_t FindFirstOf(std::string_view text, std::size_t from, const CharSet& set) {
    while (from < text.size() && !set[static_cast<unsigned char>(text[from])])
        ++from;
    return from;
}

} // namespace

CompactJsonIndenter::CompactJsonIndenter(int indent, win::ByteSink sink)
    : m_Indent(static_cast<std::size_t>(indent)), m_Sink(std::move(sink)) {
    m_Block.reserve(kBlockBytes + 256);
}

CompactJsonIndenter::CompactJsonIndenter(int indent, std::size_t limit)
    : m_Indent(static_cast<std::size_t>(indent)), m_Limit(limit) {}

bool CompactJsonIndenter::Feed(std::string_view compact) {
    std::size_t i = 0;
    while (i < compact.size() && m_Ok) {
        // Characters that are copied as they stand go over in runs: inside
        // a string up to a quote or an escape, outside up to the next
        // character that shapes the text.
        if (!m_Escaped && !m_Open) {
            const std::size_t stop = FindFirstOf(compact, i, m_InString ? kStringEnd : kShaping);
            Append(compact.substr(i, stop - i));
            i = stop;
            if (i == compact.size())
                break;
        }
        Take(compact[i++]);
        if (m_Limit)
            m_Ok = m_Size <= *m_Limit;
        else if (m_Block.size() >= kBlockBytes)
            Flush();
    }
    if (m_Limit)
        return m_Ok = m_Ok && m_Size <= *m_Limit;
    if (m_Block.size() >= kBlockBytes)
        Flush();
    return m_Ok;
}

bool CompactJsonIndenter::Finish() {
    if (m_Open) {
        // The text ended right after an opening bracket.
        Put(std::exchange(m_Open, 0));
        Newline(++m_Depth);
    }
    Flush();
    return m_Ok;
}

void CompactJsonIndenter::Take(char c) {
    if (m_InString) {
        // A string as it stands, escapes and all.
        Put(c);
        if (m_Escaped)
            m_Escaped = false;
        else if (c == '\\')
            m_Escaped = true;
        else if (c == '"')
            m_InString = false;
        return;
    }
    if (m_Open) {
        const char open = std::exchange(m_Open, 0);
        Put(open);
        if (c == (open == '{' ? '}' : ']')) {
            Put(c); // an empty object or array stays on its line
            return;
        }
        Newline(++m_Depth);
    }
    switch (c) {
    case '{':
    case '[':
        m_Open = c;
        break;
    case '}':
    case ']':
        Newline(m_Depth > 0 ? --m_Depth : 0);
        Put(c);
        break;
    case ',':
        Put(',');
        Newline(m_Depth);
        break;
    case ':':
        Put(':');
        Put(' ');
        break;
    case '"':
        Put(c);
        m_InString = true;
        break;
    default:
        Put(c);
    }
}

void CompactJsonIndenter::Append(std::string_view run) {
    m_Size += run.size();
    if (!m_Limit)
        m_Block.append(run);
}

void CompactJsonIndenter::Put(char c) {
    ++m_Size;
    if (!m_Limit)
        m_Block += c;
}

void CompactJsonIndenter::Newline(std::size_t level) {
    m_Size += 1 + level * m_Indent;
    if (m_Limit)
        return;
    m_Block += '\n';
    m_Block.append(level * m_Indent, ' ');
}

void CompactJsonIndenter::Flush() {
    if (m_Limit) {
        m_Ok = m_Ok && m_Size <= *m_Limit;
        return;
    }
    if (m_Ok && !m_Block.empty())
        m_Ok = m_Sink(m_Block);
    m_Block.clear();
}
