// Files and resources of both main windows, relative to the program folder
// (each opened by its full path, win::ProgramPath).
#pragma once

#include <filesystem>

// The user's options.
inline const std::filesystem::path kSetIni = "./res/Set.ini";
inline constexpr const wchar_t* kExFontFile = L"./res/Language/ExFont.json";
inline constexpr const wchar_t* kMouseDock = L"./res/MouseDock/";
inline constexpr const wchar_t* kKeyboardDock = L"./res/KeyboardDock/";
inline constexpr const wchar_t* kPadDock = L"./res/PadDock/";
inline constexpr const wchar_t* kIconFolder = L"./res/Home/Icons/";
// The window and tray icon.
inline constexpr int kMainIconResource = 107;
