// libcurl, loaded the first time a request is made rather than with the
// program: the library and the thirty it needs (TLS, SSH, LDAP, Kerberos…)
// would otherwise be mapped and relocated before the first window appears,
// although the programs only ask the network well after it. The library
// stays loaded for the rest of the process, as its global set-up requires.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// The entry points of libcurl that the requests use.
struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    void (*easy_cleanup)(CURL* handle);
};

// The loaded and globally set-up library; null with *error set (the
// loader's or libcurl's reason) when it cannot be loaded. Safe from any
// thread; the first call loads it.
const CurlApi* Curl(std::string* error);

} // namespace net
