// Password-protected macro group files for the tests, made with libcrypto
// as their makers do: a 16-byte IV, then the AES-256-CBC cipher text under
// the key EVP_BytesToKey derives from the password (SHA-256, no salt, one
// round).
#pragma once

#include <string>
#include <vector>

#include <openssl/evp.h>

namespace macrotest {

inline std::string Encrypt(const std::string& plain, const std::string& password) {
    unsigned char key[32];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr,
                   reinterpret_cast<const unsigned char*>(password.data()), static_cast<int>(password.size()),
                   1, key, nullptr);
    unsigned char iv[16];
    for (int i = 0; i < 16; ++i)
        iv[i] = static_cast<unsigned char>(i * 7 + 3);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
    std::string out(reinterpret_cast<const char*>(iv), 16);
    std::vector<unsigned char> buffer(plain.size() + 32);
    int n = 0, last = 0;
    EVP_EncryptUpdate(context, buffer.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, buffer.data() + n, &last);
    EVP_CIPHER_CTX_free(context);
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n + last));
    return out;
}

} // namespace macrotest
