#include "platform/net/CurlLibrary.h"

#include "platform/win/SharedLibrary.h"

namespace net {

namespace {

// The run-time name of the library the headers describe (ABI 4 since
// libcurl 7.16).
constexpr const char* kLibraryName = "libcurl.so.4";

struct LoadedCurl {
    win::SharedLibrary library;
    CurlApi api{};
    std::string error; // why it is not usable; empty when it is
};

template <class Fn> bool Bind(const win::SharedLibrary& library, const char* name, Fn& target, std::string& error) {
    target = library.Function<Fn>(name);
    if (!target && error.empty())
        error = std::string(kLibraryName) + " has no " + name;
    return target != nullptr;
}

LoadedCurl Load() {
    LoadedCurl loaded;
    loaded.library = win::SharedLibrary::Open(kLibraryName);
    if (!loaded.library) {
        loaded.error = "libcurl could not be loaded: " + loaded.library.GetError();
        return loaded;
    }
    CurlApi& api = loaded.api;
    std::string& error = loaded.error;
    const bool bound = Bind(loaded.library, "curl_global_init", api.global_init, error) &&
                       Bind(loaded.library, "curl_easy_init", api.easy_init, error) &&
                       Bind(loaded.library, "curl_easy_setopt", api.easy_setopt, error) &&
                       Bind(loaded.library, "curl_easy_perform", api.easy_perform, error) &&
                       Bind(loaded.library, "curl_easy_getinfo", api.easy_getinfo, error) &&
                       Bind(loaded.library, "curl_easy_strerror", api.easy_strerror, error) &&
                       Bind(loaded.library, "curl_easy_cleanup", api.easy_cleanup, error);
    if (!bound)
        return loaded;
    // Process-wide set-up once; it is never undone while threads may use
    // libcurl.
    if (const CURLcode code = api.global_init(CURL_GLOBAL_ALL); code != CURLE_OK)
        error = std::string("libcurl could not be set up: ") + api.easy_strerror(code);
    return loaded;
}

} // namespace

const CurlApi* Curl(std::string* error) {
    // Never unloaded: libcurl's global state lives until the process ends.
    static LoadedCurl* const loaded = new LoadedCurl(Load());
    if (!loaded->error.empty()) {
        if (error)
            *error = loaded->error;
        return nullptr;
    }
    return &loaded->api;
}

} // namespace net
