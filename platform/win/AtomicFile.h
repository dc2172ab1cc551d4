// Whole-file reads and atomic file writes. A write goes to a temporary
// file beside the target, is flushed to disk and renamed over the target,
// so a reader sees either the old or the new file, never a part. The
// writer holds a lock on its temporary file while it writes, so that what a
// write of an ended program left can be told from a write under way
// (RemoveInterruptedWrites).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// How far a replaced file is made to last.
enum class Durability {
    // Flushed to disk with its folder's entry: the user's settings, which
    // nothing could make again.
    Flushed,
    // Replaced at once but left to the system's own write-back: a copy the
    // program makes again whenever it finds it missing, empty or different
    // (the shipped files, the unpacked catalogue). A crash of the system may
    // lose it; a process that ends part-way never leaves half a file.
    Remade,
};

// A file written in pieces and replaced at once. The bytes go to a new
// temporary file beside the target; Commit flushes it to disk (unless it
// is Remade), gives it its permissions and times and renames it over the
// target. Without a successful Commit the temporary file is removed and the
// target stays as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target, Durability durability = Durability::Flushed);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once something failed (the temporary file could not be made, a
    // write failed); error() says what. Later calls then do nothing.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Permissions of the new file; by default a replaced file's, else those
    // of a new file (0666 less the umask).
    void SetPermissions(std::filesystem::perms permissions) { permissions_ = permissions; }
    // Access and modification times of the new file; by default the time
    // of the writes.
    void SetTimes(std::chrono::system_clock::time_point accessed,
                  std::chrono::system_clock::time_point modified);
    bool Commit();

private:
    bool fail(const std::string& what, int err);

    std::filesystem::path target_;
    Durability durability_;
    std::string temp_;
    int fd_ = -1;
    std::string error_;
    std::optional<std::filesystem::perms> permissions_;
    std::optional<std::pair<std::chrono::system_clock::time_point, std::chrono::system_clock::time_point>>
        times_;
};

// On failure the old file (if any) stays untouched, the temporary file is
// removed, false is returned and *error (when given) says why.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr,
                     Durability durability = Durability::Flushed);

// WriteFileAtomic for a file that is usually saved unchanged (a settings
// file saved on every Apply): when the file already holds exactly these
// bytes it is left as it is (no new file, no flush to disk) and the call
// succeeds. Any other file, or one that cannot be read, is written.
bool WriteFileAtomicIfChanged(const std::filesystem::path& file, std::string_view bytes,
                              std::string* error = nullptr);

// Bytes made piece by piece: a source hands its pieces to the sink in
// order, stops once the sink returns false and then returns false itself.
using ByteSink = std::function<bool(std::string_view)>;
using ByteSource = std::function<bool(const ByteSink&)>;

// The same for `size` bytes that `source` makes piece by piece, so that the
// whole text is never held at once: the file is compared as it is read
// and written as the pieces come. The source runs at most twice (compare,
// then write) and must give the same bytes each time; when it stops part-way
// while writing, the old file stays and the call fails.
bool WriteFileAtomicIfChanged(const std::filesystem::path& file, std::size_t size, const ByteSource& source,
                              std::string* error = nullptr);

// Whether a file name is one of the temporary files the writes above make
// beside their target (".<name>.tmp-" and eight of [0-9a-z]).
bool IsTemporaryName(std::string_view name);

// Removes the temporary files that writes of this kind left in `folder`
// (and its sub-folders, when `recursive`; symbolic links are not followed)
// when the program that made them ended before renaming them (killed, or a
// crash): such a file is no longer locked by its writer. A file a running
// write still holds, of this program or another, stays, as does every file
// of another name. With `target`, only the temporary files of a file of
// that name. The removed files' paths.
std::vector<std::filesystem::path> RemoveInterruptedWrites(const std::filesystem::path& folder,
                                                           bool recursive, const std::string& target = {});

// The largest file ReadFileBytes takes unless told otherwise. Every file the
// programs read is far smaller; anything larger is no file of theirs.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

// The file's bytes; nullopt when it is missing, not a regular file (a FIFO
// or a device never blocks the reader), larger than `maxBytes` or cannot be
// read. *error (when given) then says why.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file,
                                         std::size_t maxBytes = kMaxReadFileBytes,
                                         std::string* error = nullptr);

} // namespace win
