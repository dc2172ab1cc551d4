// Reading layout JSON files and applying them: the sequence every page
// follows (read, Parse, Apply, GetCtrlNames), and the home layout of the
// main window.
#pragma once

#include "uikit/ContainerAttributes.h"

#include <vector>

// The home layout of the main window, relative to the program folder.
inline constexpr const wchar_t* kHomeLayoutFile = L"./res/Home/Home.json";

// Reads a layout file (a regular file of at most win::kMaxJsonBytes, read
// without blocking on a FIFO). A file that cannot be opened shows the system
// box "无法打开json文件" (empty caption, OK) and gives an empty value; a file
// that is not valid JSON or nests too deeply gives an empty value; both
// give a debugger line naming the file and the reason.
LayoutJson ReadLayoutFile(const DuiLib::CDuiString& path);

// Reads the file into `record` (its images found in the file's folder),
// applies it to the paint manager's controls and returns the names of its
// entries in file order (empty when the file could not be read).
std::vector<DuiLib::CDuiString> ApplyLayoutFile(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& path,
                                                CContainerAttributes& record);
std::vector<DuiLib::CDuiString> ApplyLayoutFile(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& path);

// The main window's home layout (kHomeLayoutFile).
std::vector<DuiLib::CDuiString> LoadHomeLayout(DuiLib::CPaintManagerUI* pm);
