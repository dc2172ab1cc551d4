/*
 * Splits arriving bytes into newline-ended lines, keeping any unfinished tail for later calls.
 */
#include "platform/win/RequestLines.h"

namespace win {

bool RequestLines::Take(std::string_view received,
                        const std::function<bool(const std::string& line)>& onLine) {
    m_pending.append(received);
    for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
        const std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!onLine(line))
            return false;
    }
    // The limit applies only to the leftover tail, after whole lines are removed.
    return m_pending.size() <= m_longest;
}

} // namespace win
