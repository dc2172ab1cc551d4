// The mark beside a settings file that the device it belongs to may not
// hold what the file holds ("MouseConfig.unapplied" beside
// "MouseConfig.json", "KBconfig.unapplied" beside "KBconfig.json", ...):
// settings saved and not yet written, or a write that did not end well
// (refused, given up, or the program ended during it). It is made before
// the file takes such settings and removed only once a write of them has
// ended complete. A mark made before the file changes is flushed to the
// disk, so that a crash of the system does not hide it; one made as a
// write begins while the file holds what the device was last given
// (Remade) only has to outlast the program: the device keeps its saved
// settings until the write's save. The mark is an empty file, so that a
// disk with no room left for the settings still takes it.
//
// A second mark ("KBconfig.unfinished", ...) says that a write of the
// device by another page (the shared lighting, which writes every present
// device) began and did not end complete: the device may hold part of it.
// It stands for the length of such a write (DeviceWriteMark) and goes with
// the next complete one, of that kind or of the page.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win/AtomicFile.h"

std::filesystem::path UnappliedMarkOf(const std::filesystem::path& configFile);
[[nodiscard]] bool MarkUnapplied(const std::filesystem::path& configFile, std::string* error = nullptr,
                                 win::Durability durability = win::Durability::Flushed);
void ClearUnappliedMark(const std::filesystem::path& configFile);
bool IsMarkedUnapplied(const std::filesystem::path& configFile);

std::filesystem::path UnfinishedMarkOf(const std::filesystem::path& configFile);
bool IsMarkedUnfinished(const std::filesystem::path& configFile);
void ClearUnfinishedMark(const std::filesystem::path& configFile);

// The unfinished mark of one write of a device: made as the write begins,
// taken away by Complete; a write that ends otherwise (refused, given up,
// the program ended) leaves it.
class DeviceWriteMark {
public:
    explicit DeviceWriteMark(std::filesystem::path configFile);
    ~DeviceWriteMark();
    DeviceWriteMark(const DeviceWriteMark&) = delete;
    DeviceWriteMark& operator=(const DeviceWriteMark&) = delete;
    void Complete() { m_Complete = true; }

private:
    std::filesystem::path m_File;
    bool m_Complete = false;
};
