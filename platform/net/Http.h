// HTTP GET requests on libcurl. Every request has a connection timeout and
// a whole-transfer timeout, verifies TLS peers and host names, speaks only
// http and https (redirects included), follows at most `maxRedirects`
// redirects, keeps at most `maxBytes` of the body and can be cancelled from
// another thread. Requests block the calling thread: run them on a
// BackgroundTask, never on the UI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

struct RequestLimits {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{30000}; // the whole transfer
    long maxRedirects = 50;
    std::uint64_t maxBytes = 1u << 20;
};

// A text that a write callback fills up to a limit.
struct BoundedText {
    std::string text;
    std::uint64_t limit = 1u << 20;
};

// libcurl write callback: appends size * count bytes to the BoundedText at
// `target` and returns size * count; returns 0 (which ends the transfer)
// when the text would grow beyond its limit.
std::size_t CurlWriteToString(char* data, std::size_t size, std::size_t count, void* target);

struct HttpReply {
    bool transferred = false; // the transfer finished (whatever the status)
    long status = 0;          // the HTTP status of the last response; 0 without one
    std::string body;
    std::string headers;
    std::string effectiveUrl;
    double totalSeconds = 0;
    std::string error; // why the transfer did not finish
};

HttpReply HttpGet(const std::string& url, const RequestLimits& limits = {},
                  const std::atomic<bool>* cancel = nullptr);

} // namespace net
