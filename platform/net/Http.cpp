/*
 * HttpGet collects the body and the headers into two BoundedText buffers through the same write
 * callback. The body is limited to maxBytes and the headers to 64 KiB. The reply is filled from
 * the handle whether or not the transfer finished.
 */
#include "platform/net/Http.h"

#include "platform/net/CurlEasy.h"

namespace net {

std::size_t CurlWriteToString(char* data, std::size_t size, std::size_t count, void* target) {
    auto* out = static_cast<BoundedText*>(target);
    const std::size_t bytes = size * count;
    // e.g. with a limit of 1048576, 1048000 bytes held and a 1000-byte chunk, it returns 0;
    // libcurl treats that as a write error and aborts, leaving what was kept.
    if (out->text.size() + bytes > out->limit)
        return 0;
    out->text.append(data, bytes);
    return bytes;
}

HttpReply HttpGet(const std::string& url, const RequestLimits& limits, const std::atomic<bool>* cancel) {
    HttpReply reply;
    CurlEasy curl(url, limits, cancel);
    BoundedText body{{}, limits.maxBytes};
    BoundedText headers{{}, 64 * 1024};
    if (curl.Valid()) {
        curl.SetOption(CURLOPT_WRITEFUNCTION, CurlWriteToString);
        curl.SetOption(CURLOPT_WRITEDATA, &body);
        curl.SetOption(CURLOPT_HEADERFUNCTION, CurlWriteToString);
        curl.SetOption(CURLOPT_HEADERDATA, &headers);
    }
    reply.transferred = curl.Perform(&reply.error);
    reply.status = curl.Status();
    reply.effectiveUrl = curl.EffectiveUrl();
    reply.totalSeconds = curl.TotalSeconds();
    reply.body = std::move(body.text);
    reply.headers = std::move(headers.text);
    return reply;
}

} // namespace net
