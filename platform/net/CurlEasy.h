// One libcurl easy handle with the options every request of ours shares:
// timeouts, TLS verification, http/https only, bounded redirects, no
// signals, and cancellation through the progress callback. When libcurl
// cannot be loaded the handle is not valid and Perform says why.
#pragma once

#include "platform/net/CurlLibrary.h"
#include "platform/net/Http.h"

#include <memory>
#include <string>

namespace net {

class CurlEasy {
public:
    CurlEasy(const std::string& url, const RequestLimits& limits, const std::atomic<bool>* cancel);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    bool Valid() const { return m_curl != nullptr; }
    // Sets one more option on a valid handle.
    template <class Value> void SetOption(CURLoption option, Value value) {
        if (m_curl)
            m_api->easy_setopt(m_curl, option, value);
    }

    // Performs the transfer; the text of the failure in *error.
    bool Perform(std::string* error);
    long Status() const;
    std::string EffectiveUrl() const;
    double TotalSeconds() const;
    // The announced body length; -1 when the reply did not announce one.
    long long ContentLength() const;

private:
    const CurlApi* m_api = nullptr;
    std::string m_loadError; // why libcurl is not there
    CURL* m_curl = nullptr;
    char m_error[CURL_ERROR_SIZE]{};
};

} // namespace net
