// libcrypto, loaded when a password-protected group file is first opened
// rather than with the program: mapping and relocating it cost every start
// several milliseconds before the first window, and only those files use
// it. Once loaded it stays for the rest of the process.
#pragma once

#include <openssl/evp.h>

#include <string>

// The entry points the decryptor uses, each named after its EVP_ function.
#define CRYPTO_ENTRY_POINTS(X)                                                                               \
    X(BytesToKey)                                                                                            \
    X(CIPHER_CTX_free)                                                                                       \
    X(CIPHER_CTX_new)                                                                                        \
    X(DecryptFinal_ex)                                                                                       \
    X(DecryptInit_ex)                                                                                        \
    X(DecryptUpdate)                                                                                         \
    X(aes_256_cbc)                                                                                           \
    X(sha256)

struct CryptoApi {
#define CRYPTO_ENTRY_POINT_MEMBER(name) decltype(&::EVP_##name) name = nullptr;
    CRYPTO_ENTRY_POINTS(CRYPTO_ENTRY_POINT_MEMBER)
#undef CRYPTO_ENTRY_POINT_MEMBER
};

// The loaded library; null with *error set ("libcrypto could not be loaded:
// …") when it cannot be loaded. Safe from any thread; the first call loads it.
const CryptoApi* LoadCrypto(std::string* error);
