/*
 * Wraps one easy handle from the lazily loaded libcurl. The constructor loads the library, creates
 * the handle and applies the shared options. Perform runs the transfer, and the getters read its
 * results afterwards. When loading or easy_init fails, m_curl stays null: each getter then returns
 * 0, -1 or an empty URL, and Perform reports the reason.
 */
#include "platform/net/CurlEasy.h"

namespace net {

namespace {

// Returning nonzero makes libcurl abort the transfer, so a raised cancel flag ends it at the next
// progress call; a null flag never cancels.
int OnProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    return flag && flag->load() ? 1 : 0;
}

} // namespace

CurlEasy::CurlEasy(const std::string& url, const RequestLimits& limits, const std::atomic<bool>* cancel) {
    m_api = Curl(&m_loadError);
    if (!m_api)
        return;
    m_curl = m_api->easy_init();
    if (!m_curl)
        return;
    m_api->easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    // libcurl writes its detailed message into m_error, which lives exactly as long as the handle.
    m_api->easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    m_api->easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    m_api->easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    m_api->easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    m_api->easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    m_api->easy_setopt(m_curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    m_api->easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    m_api->easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    m_api->easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
    m_api->easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    m_api->easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
    m_api->easy_setopt(m_curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    // Progress callbacks are off by default; turning them on is what lets OnProgress see the
    // cancel flag.
    m_api->easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    m_api->easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    m_api->easy_setopt(m_curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
}

CurlEasy::~CurlEasy() {
    if (m_curl)
        m_api->easy_cleanup(m_curl);
}

bool CurlEasy::Perform(std::string* error) {
    if (!m_curl) {
        if (error)
            *error = m_api ? "no libcurl handle" : m_loadError;
        return false;
    }
    const CURLcode code = m_api->easy_perform(m_curl);
    if (code == CURLE_OK)
        return true;
    if (error)
        *error = m_error[0] ? m_error : m_api->easy_strerror(code);
    return false;
}

long CurlEasy::Status() const {
    long status = 0;
    if (m_curl)
        m_api->easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::string CurlEasy::EffectiveUrl() const {
    char* url = nullptr;
    if (m_curl)
        m_api->easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &url);
    return url ? url : "";
}

double CurlEasy::TotalSeconds() const {
    double seconds = 0;
    if (m_curl)
        m_api->easy_getinfo(m_curl, CURLINFO_TOTAL_TIME, &seconds);
    return seconds;
}

long long CurlEasy::ContentLength() const {
    // Stays -1 when there is no handle or when libcurl reports no announced length.
    curl_off_t length = -1;
    if (m_curl)
        m_api->easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

} // namespace net
