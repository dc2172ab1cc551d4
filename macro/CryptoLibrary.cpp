#include "macro/CryptoLibrary.h"

#include "platform/win/ProcessLibrary.h"

#include <openssl/opensslv.h>

const CryptoApi* LoadCrypto(std::string* error) {
    // The run-time name of the library the headers describe.
    static const std::string file = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    return win::LoadForProcess<CryptoApi>(
        file.c_str(), "libcrypto",
        [](const win::SharedLibrary& library, CryptoApi& api, std::string& why) {
#define CRYPTO_ENTRY_POINT_BIND(name) library.Bind("EVP_" #name, api.name, why);
            CRYPTO_ENTRY_POINTS(CRYPTO_ENTRY_POINT_BIND)
#undef CRYPTO_ENTRY_POINT_BIND
        },
        error);
}
