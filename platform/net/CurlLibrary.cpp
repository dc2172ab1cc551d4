#include "platform/net/CurlLibrary.h"

#include "platform/win/ProcessLibrary.h"

namespace net {

const CurlApi* Curl(std::string* error) {
    // The run-time name of the library the headers describe (ABI 4 since
    // libcurl 7.16).
    return win::LoadForProcess<CurlApi>(
        "libcurl.so.4", "libcurl",
        [](const win::SharedLibrary& library, CurlApi& api, std::string& why) {
            const bool bound = library.Bind("curl_global_init", api.global_init, why) &&
                               library.Bind("curl_easy_init", api.easy_init, why) &&
                               library.Bind("curl_easy_setopt", api.easy_setopt, why) &&
                               library.Bind("curl_easy_perform", api.easy_perform, why) &&
                               library.Bind("curl_easy_getinfo", api.easy_getinfo, why) &&
                               library.Bind("curl_easy_strerror", api.easy_strerror, why) &&
                               library.Bind("curl_easy_cleanup", api.easy_cleanup, why);
            if (!bound)
                return;
            // Process-wide set-up once; it is never undone while threads
            // may use libcurl.
            if (const CURLcode code = api.global_init(CURL_GLOBAL_ALL); code != CURLE_OK)
                why = std::string("libcurl could not be set up: ") + api.easy_strerror(code);
        },
        error);
}

} // namespace net
