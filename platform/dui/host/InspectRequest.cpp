/*
 * Collects the client's pieces until a line is complete: "tree" yields Tree, any other line
 * Refused; after that, input is ignored and the decided state returned.
 */
#include "platform/dui/host/InspectRequest.h"

#include <string>

namespace DuiLib {

CInspectRequest::State CInspectRequest::Take(std::string_view received) {
    if (m_state != State::Pending)
        return m_state;
    const bool goesOn = m_lines.Take(received, [this](const std::string& line) {
        m_state = line == "tree" ? State::Tree : State::Refused;
        return false; // one request a connection
    });
    // The reader stopped without handing over a line, such as too much without a line end; that
    // counts as Refused.
    if (!goesOn && m_state == State::Pending)
        m_state = State::Refused;
    return m_state;
}

} // namespace DuiLib
