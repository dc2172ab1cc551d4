// The one request a client of a host's window-tree inspector (the GTK
// host's, gtk/GtkInspector.h) sends: the line "tree", read as it arrives in
// pieces.
#pragma once

#include <string_view>

#include "platform/win/RequestLines.h"

namespace DuiLib {

class CInspectRequest {
public:
    enum class State {
        Pending, // the line is still on its way
        Tree,    // the line "tree" is in: the window tree is the answer
        Refused, // another line came, or too much without a line end: no answer
    };

    // Takes what arrived from the client; once the answer is Tree or
    // Refused the client is done with.
    State Take(std::string_view received);

private:
    win::RequestLines m_lines{256};
    State m_state = State::Pending;
};

} // namespace DuiLib
