/*
 * Decrypts a password-protected macro group file laid out as an IV followed by AES-256-CBC cipher
 * blocks. The key comes from the password through the crypto library's BytesToKey with SHA-256, no
 * salt and one round. DecryptFile checks the file's size, then decrypts it in chunks.
 * DecryptFileWithTypedPassword tries the typed password in a code page and then in UTF-8, stopping
 * at the first one that decrypts. The key lives in m_Key and is cleared by the destructor; buffers
 * holding passwords or plain text are cleared once used.
 */
#include "macro/PasswordDecryptor.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "macro/CryptoLibrary.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Text.h"

namespace {

void LogLine(const std::string& text) {
    std::cerr << text << '\n';
}

// Clears memory that held a key, a password or plain text; the compiler
// may not leave the clearing out.
void Cleanse(void* data, std::size_t size) {
    ::explicit_bzero(data, size);
}

// The deleter keeps the API pointer, so the context is freed through the loaded library on every
// return path.
struct CipherContextFree {
    const CryptoApi* crypto;
    void operator()(EVP_CIPHER_CTX* context) const { crypto->CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The library, or null after the reason was logged.
const CryptoApi* Crypto() {
    std::string error;
    const CryptoApi* crypto = LoadCrypto(&error);
    if (!crypto)
        LogLine(error);
    return crypto;
}

// A plain text larger than the JSON reader takes cannot be a group.
constexpr std::uintmax_t kMaxFileBytes =
    kEncryptedGroupIvBytes + win::kMaxJsonBytes + kEncryptedGroupBlockBytes;

} // namespace

PasswordDecryptor::~PasswordDecryptor() {
    Cleanse(m_Key.data(), m_Key.size());
}

void PasswordDecryptor::DeriveKey(std::string_view password) {
    const CryptoApi* crypto = Crypto();
    if (!crypto) {
        // The previous key is wiped so it cannot outlive a failed derivation.
        Cleanse(m_Key.data(), m_Key.size());
        return;
    }
    // The null salt and count 1 make the key depend only on the password; the IV output is null
    // because the IV is read from the file.
    crypto->BytesToKey(crypto->aes_256_cbc(), crypto->sha256(), nullptr,
                       reinterpret_cast<const unsigned char*>(password.data()),
                       static_cast<int>(password.size()), 1, m_Key.data(), nullptr);
}

bool IsEncryptedGroupFileSize(std::uintmax_t bytes) {
    // The size must hold the IV plus at least one block, must not exceed the limit, and the part
    // after the IV must be whole blocks; if both sizes were 16, 48 bytes would pass and 40 would
    // not.
    return bytes >= kEncryptedGroupIvBytes + kEncryptedGroupBlockBytes && bytes <= kMaxFileBytes &&
           (bytes - kEncryptedGroupIvBytes) % kEncryptedGroupBlockBytes == 0;
}

bool PasswordDecryptor::DecryptFile(const std::filesystem::path& file, std::string& result,
                                    std::string_view password) {
    const CryptoApi* crypto = Crypto();
    if (!crypto)
        return false;
    // The key is derived before any file check, so m_Key holds this password's key even when the
    // file then fails.
    DeriveKey(password);
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A directory or another non-regular path is refused here along with files that cannot be
    // opened.
    if (!in || ec || !std::filesystem::is_regular_file(file, ec)) {
        LogLine("\u65e0\u6cd5\u6253\u5f00\u8f93\u5165\u6587\u4ef6\uff1a" +
                file.string()); // cannot open the input file
        return false;
    }
    // The size is checked before reading, so an oversized file is never loaded; the reserve below
    // relies on this bound.
    if (size > kMaxFileBytes) {
        LogLine("\u65e0\u6cd5\u89e3\u5bc6\u8f93\u5165\u6570\u636e"); // cannot decrypt the input data
        return false;
    }
    unsigned char iv[kEncryptedGroupIvBytes] = {};
    in.read(reinterpret_cast<char*>(iv), sizeof iv);
    if (in.gcount() != static_cast<std::streamsize>(sizeof iv)) {
        // No IV, so no cipher text: the decryption cannot be completed.
        LogLine("\u65e0\u6cd5\u5b8c\u6210\u89e3\u5bc6"); // cannot complete the decryption
        return false;
    }
    CipherContext context(crypto->CIPHER_CTX_new(), CipherContextFree{crypto});
    if (!context) {
        LogLine("\u65e0\u6cd5\u521b\u5efa\u89e3\u5bc6\u4e0a\u4e0b\u6587"); // cannot create the context
        return false;
    }
    // Padding stays at the library default, so the final step checks the padding.
    if (crypto->DecryptInit_ex(context.get(), crypto->aes_256_cbc(), nullptr, m_Key.data(), iv) != 1) {
        LogLine("\u65e0\u6cd5\u8bbe\u7f6e\u89e3\u5bc6\u7b97\u6cd5\u548c\u5bc6\u94a5"); // cannot set cipher
                                                                                       // and key
        return false;
    }

    // An update may give out up to one block more than it was given.
    std::vector<unsigned char> input(m_InputChunk);
    std::vector<unsigned char> output(static_cast<std::size_t>(m_OutputChunk) + kEncryptedGroupBlockBytes);
    // An empty input buffer would make no progress; an output chunk smaller than the input chunk
    // could be overrun, since each update writes up to got plus one block.
    if (input.empty() || m_OutputChunk < m_InputChunk) {
        LogLine("\u65e0\u6cd5\u89e3\u5bc6\u8f93\u5165\u6570\u636e");
        return false;
    }
    std::string plain;
    plain.reserve(static_cast<std::size_t>(size));
    // A short final read sets eof but its bytes are still decrypted; a read of 0 bytes ends the
    // loop.
    while (in) {
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        const auto got = static_cast<int>(in.gcount());
        if (got <= 0)
            break;
        int produced = 0;
        if (crypto->DecryptUpdate(context.get(), output.data(), &produced, input.data(), got) != 1) {
            LogLine("\u65e0\u6cd5\u89e3\u5bc6\u8f93\u5165\u6570\u636e"); // cannot decrypt the input data
            Cleanse(plain.data(), plain.size());
            return false;
        }
        plain.append(reinterpret_cast<const char*>(output.data()), static_cast<std::size_t>(produced));
    }
    // Only bad() marks a read error; eof and fail are the normal end of the file.
    if (in.bad()) {
        LogLine("\u65e0\u6cd5\u89e3\u5bc6\u8f93\u5165\u6570\u636e");
        return false;
    }
    int last = 0;
    // A wrong password normally ends here, on the padding check.
    if (crypto->DecryptFinal_ex(context.get(), output.data(), &last) != 1) {
        LogLine("\u65e0\u6cd5\u5b8c\u6210\u89e3\u5bc6"); // cannot complete the decryption
        Cleanse(plain.data(), plain.size());
        return false;
    }
    plain.append(reinterpret_cast<const char*>(output.data()), static_cast<std::size_t>(last));
    // result is written only on success; every failure leaves it untouched.
    result = std::move(plain);
    return true;
}

std::optional<std::string> PasswordDecryptor::DecryptFileWithTypedPassword(const std::filesystem::path& file,
                                                                           std::string& result,
                                                                           std::wstring_view password,
                                                                           unsigned codePage) {
    struct Form {
        std::string name;
        std::string bytes;
    };
    std::vector<Form> forms;
    // A code page of 0 skips that form and tries UTF-8 alone.
    if (codePage != 0) {
        if (std::optional<std::string> bytes = win::WideToCodePage(password, codePage))
            forms.push_back({"code page " + std::to_string(codePage), std::move(*bytes)});
    }
    std::string utf8 = win::WideToUtf8(password);
    // UTF-8 is added only when its bytes differ from the code page's, so an ASCII password gets a
    // single attempt instead of two with the same key.
    if (forms.empty() || forms.front().bytes != utf8)
        forms.push_back({"UTF-8", std::move(utf8)});
    else
        Cleanse(utf8.data(), utf8.size());
    std::optional<std::string> opened;
    for (Form& form : forms) {
        // After a success the remaining forms are not tried, but their bytes are still cleared.
        if (!opened && DecryptFile(file, result, form.bytes))
            opened = form.name;
        Cleanse(form.bytes.data(), form.bytes.size());
    }
    // Only the name of the encoding is logged, not the password.
    if (opened)
        LogInfo(("protected macro group file opened with the password in " + *opened).c_str());
    return opened;
}
