// Password-protected macro group files: 16 bytes of initialisation vector,
// then the AES-256-CBC ciphertext (PKCS#7 padding) of a group exchange text.
// The key is OpenSSL's EVP_BytesToKey with AES-256-CBC, SHA-256, no salt,
// one round, over the password's bytes (no terminator); only the key is
// taken from it. Files made on Windows hold the password in the system's
// code page, newer ones in UTF-8: a typed password is tried in both.
//
// Failures are written as one line each to standard error (the program's
// console, which no window shows); the password never is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kEncryptedGroupIvBytes = 16;
inline constexpr std::size_t kEncryptedGroupBlockBytes = 16;

class PasswordDecryptor {
public:
    PasswordDecryptor() = default;
    ~PasswordDecryptor(); // the key does not outlive the decryptor
    PasswordDecryptor(const PasswordDecryptor&) = delete;
    PasswordDecryptor& operator=(const PasswordDecryptor&) = delete;

    // Derives the key from the password.
    void DeriveKey(std::string_view password);

    // Derives the key and decrypts the file. True on success, and only then
    // is `result` set (to the plain text). A file that cannot be read, is
    // shorter than the IV and one block, or larger than a group text can be,
    // a wrong password or bad padding give false.
    bool DecryptFile(const std::filesystem::path& file, std::string& result, std::string_view password);
    // Decrypts the file with a typed password: first in the code page (when
    // it is not 0 and holds every character of the password), then in UTF-8
    // (when that gives other bytes). The log says which form opened the
    // file, never the password. The form's name ("code page 936", "UTF-8")
    // on success, and only then is `result` set; nothing otherwise.
    std::optional<std::string> DecryptFileWithTypedPassword(const std::filesystem::path& file,
                                                            std::string& result, std::wstring_view password,
                                                            unsigned codePage);

    std::array<unsigned char, 32> m_Key{};
    std::uint32_t m_InputChunk = 40960;  // bytes read and deciphered at a time
    std::uint32_t m_OutputChunk = 40960; // its output buffer holds this plus one block
};

// Whether a file can hold a password-protected group by its size alone:
// the IV, then whole blocks (at least one), within the size a group text may
// have. Files that fail this are refused before a password is asked for.
bool IsEncryptedGroupFileSize(std::uintmax_t bytes);
