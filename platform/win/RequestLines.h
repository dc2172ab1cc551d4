// The request lines a client of one of our local sockets sends, gathered
// from what arrives in pieces: each whole line (without its line end) in the
// order sent, while the rest waits for more. A client whose unfinished line
// grows longer than a request can be is not one of ours.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace win {

class RequestLines {
public:
    explicit RequestLines(std::size_t longestPending) : m_longest(longestPending) {}

    // Takes what arrived and hands each line it completes to `onLine`, in
    // order, until `onLine` returns false. False when the client is done
    // with: `onLine` said so, or more than `longestPending` bytes wait for
    // their line end.
    bool Take(std::string_view received, const std::function<bool(const std::string& line)>& onLine);

private:
    std::size_t m_longest;
    std::string m_pending;
};

} // namespace win
