// A folder of the fuzzing process for the files the readers take by name,
// removed when the process ends; and the split of an input into the byte
// that chooses a reader and the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/dui/headless/HeadlessHost.h"
#include "platform/dui/string/CDuiString.h"

namespace fuzztargets {

const std::filesystem::path& ScratchFolder();

// Writes `bytes` to the file below the scratch folder (its folders made as
// needed) and returns its path.
std::filesystem::path WriteScratch(const std::filesystem::path& relative, std::string_view bytes);

// The path as the readers that take a CDuiString name their files.
DuiLib::CDuiString WidePath(const std::filesystem::path& path);

// Empties the scratch folder.
void ClearScratch();

// A second folder of the process (mode 0700), which ClearScratch leaves
// alone: for what a target keeps from one input to the next (a listening
// socket and its lock).
const std::filesystem::path& KeptFolder();

// A finding that is no crash: what a target expects of a reader does not
// hold. Says what on stderr and aborts, so that the fuzzer keeps the input
// and the regression test fails.
void Require(bool holds, const char* what);

// The headless UI host of the fuzzing process (made on first use): the
// readers that show windows or file dialogs run on it.
DuiLib::CHeadlessHost& FuzzHost();
// Closes every window left open (message boxes) and runs until idle.
void CloseWindows();

struct Input {
    std::uint8_t choice = 0;
    std::string_view file;
};
inline Input SplitInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    return {data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

// Makes the scratch folder the working directory for its lifetime (the
// programs read "./res/..." relative to it).
class InScratch {
public:
    InScratch();
    ~InScratch();
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace fuzztargets
