/*
 * Downloads an address into a file through a temporary part file made beside the target. The
 * libcurl write callback feeds a Sink that appends to the part file and stops the transfer before
 * maxBytes would be exceeded. After the transfer, DownloadFileAs checks status 200, the announced
 * length, the flush, and the caller's check in that order. Only then does it rename the part file
 * over the target. Any earlier return destroys the PartFile, which unlinks the temporary file, so
 * an older target stays untouched.
 */
#include "platform/net/Download.h"

#include "platform/net/CurlEasy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace net {

namespace {

// The open temporary file of a download; removed unless kept.
class PartFile {
public:
    explicit PartFile(const fs::path& folder, const std::string& name) {
        // mkstemp replaces the six Xs, e.g. name report.csv gives a hidden .report.csv.part-XXXXXX
        // with random letters in the same folder, so the final rename stays on one file system.
        std::string pattern = (folder / ("." + name + ".part-XXXXXX")).string();
        m_fd = mkstemp(pattern.data());
        if (m_fd >= 0) {
            m_path = pattern;
            // mkstemp creates the file with mode 0600; 0644 lets others read the kept file and
            // never makes it executable.
            fchmod(m_fd, 0644);
        }
    }
    ~PartFile() {
        Close();
        // Removed unless KeepAs renamed it; a failed mkstemp leaves m_path empty, so nothing is
        // unlinked.
        if (!m_kept && !m_path.empty())
            ::unlink(m_path.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool Valid() const { return m_fd >= 0; }
    const fs::path& Path() const { return m_path; }
    std::uint64_t Size() const { return m_size; }

    bool Write(const char* data, std::size_t bytes) {
        while (bytes > 0) {
            // Loops over short writes and retries on EINTR; a zero or failed write returns false.
            const ssize_t n = ::write(m_fd, data, bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            bytes -= static_cast<std::size_t>(n);
            m_size += static_cast<std::uint64_t>(n);
        }
        return true;
    }
    bool Finish() {
        // Data is flushed to disk before the rename makes it visible; both the flush and the close
        // must succeed.
        const bool synced = ::fsync(m_fd) == 0;
        return Close() && synced;
    }
    bool KeepAs(const fs::path& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_kept = true;
        return true;
    }

private:
    bool Close() {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }
    int m_fd = -1;
    fs::path m_path;
    std::uint64_t m_size = 0;
    bool m_kept = false;
};

struct Sink {
    PartFile* file;
    std::uint64_t limit;
    bool tooLarge = false;
    bool writeFailed = false;
};

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    const std::size_t bytes = size * count;
    // Checked before writing, so the part file never exceeds the limit; returning a count other
    // than bytes makes libcurl stop with a write error, which DownloadFileAs tells apart by these
    // flags.
    if (sink->file->Size() + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    if (!sink->file->Write(data, bytes)) {
        sink->writeFailed = true;
        return 0;
    }
    return bytes;
}

} // namespace

std::string DownloadFileName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = path.find("://");
    if (scheme != std::string::npos && path.find('/', scheme + 3) == std::string::npos)
        return {}; // a bare host names no file
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The leading-dot test also excludes "." and "..", and a name taken after the last slash can
    // hold no "/".
    if (name.empty() || name.front() == '.' || name.size() > 255)
        return {};
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '%')
            return {};
    return name;
}

DownloadResult DownloadFile(const std::string& url, const fs::path& folder, const RequestLimits& limits,
                            const DownloadCheck& check, const std::atomic<bool>* cancel) {
    DownloadResult result;
    const std::string name = DownloadFileName(url);
    if (name.empty()) {
        result.error = "the address names no safe file";
        return result;
    }
    std::error_code ec;
    // Only one level is made: create_directory fails when the parent is missing.
    if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
        result.error = "cannot create " + folder.string() + ": " + ec.message();
        return result;
    }
    return DownloadFileAs(url, folder / name, limits, check, cancel);
}

DownloadResult DownloadFileAs(const std::string& url, const fs::path& target, const RequestLimits& limits,
                              const DownloadCheck& check, const std::atomic<bool>* cancel) {
    DownloadResult result;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = target.filename().string();
    PartFile part(folder, name);
    if (!part.Valid()) {
        // errno still holds mkstemp's failure here.
        result.error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
        return result;
    }
    CurlEasy curl(url, limits, cancel);
    Sink sink{&part, limits.maxBytes};
    // With an invalid handle, Perform still runs and puts the load reason into result.error.
    if (curl.Valid()) {
        curl.SetOption(CURLOPT_WRITEFUNCTION, WriteToFile);
        curl.SetOption(CURLOPT_WRITEDATA, &sink);
    }
    const bool transferred = curl.Perform(&result.error);
    result.status = curl.Status();
    result.size = part.Size();
    if (!transferred) {
        // These texts replace libcurl's generic write-error message with the actual cause.
        if (sink.tooLarge)
            result.error = "the file is larger than allowed";
        else if (sink.writeFailed)
            result.error = "cannot write the file";
        return result;
    }
    if (result.status != 200) {
        result.error = "the server answered " + std::to_string(result.status);
        return result;
    }
    const long long announced = curl.ContentLength();
    // -1 means no length was announced; e.g. 1000 announced but 800 received fails and the part
    // file is removed.
    if (announced >= 0 && static_cast<std::uint64_t>(announced) != part.Size()) {
        result.error = "the file arrived incomplete";
        return result;
    }
    if (!part.Finish()) {
        result.error = "cannot write the file";
        return result;
    }
    // The check sees the temporary path, before the target is touched; a refusal without a reason
    // gets a generic text.
    if (check && !check(part.Path(), &result.error)) {
        if (result.error.empty())
            result.error = "the file is not what was expected";
        return result;
    }
    if (!part.KeepAs(target)) {
        result.error = "cannot store " + target.string() + ": " + std::strerror(errno);
        return result;
    }
    result.ok = true;
    result.file = target;
    return result;
}

} // namespace net
