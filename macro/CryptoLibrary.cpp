#include "macro/CryptoLibrary.h"

#include "platform/win/ProcessLibrary.h"

#include <openssl/opensslv.h>

const CryptoApi* LoadCrypto(std::string* error) {
    // The run-time name of the library the headers describe.
    static const std::string file = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    return WIN_LOAD_ENTRY_POINTS(CryptoApi, CRYPTO_ENTRY_POINTS, "EVP_", file.c_str(), "libcrypto", error);
}
