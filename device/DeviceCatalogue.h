// The device catalogue: Ndevice.json, unpacked with the device-button
// images from the password-protected Ndevice.zip. It lists every device the
// program supports; its entries replace the built-in device table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/FindDev.h"

// Paths relative to the program folder.
inline constexpr const char* kCatalogueArchive = "./res/Home/Icons/Ndevice.zip";
inline constexpr const wchar_t* kCatalogueFolder = L"./res/Home/Icons/";
inline constexpr const char* kCatalogueFile = "./res/Home/Icons/Ndevice.json";

// The settings file and key that hold the archive password.
inline constexpr const char* kCatalogueSettingsFile = "./res/Set.ini";
inline constexpr const wchar_t* kCatalogueSettingsSection = L"Catalogue";
inline constexpr const wchar_t* kCataloguePasswordKey = L"ArchivePassword";

// The archive password: [Catalogue] ArchivePassword of ./res/Set.ini, or the
// password the shipped archive is made with when the key is absent.
std::string CatalogueArchivePassword();

// Parses the catalogue text. Every element is checked before anything is
// returned: a malformed file gives nullopt and the reason in `error`.
// Elements whose folder or image names are not single path components are
// left out (the reason is reported through `warnings`). Both programs read
// the same keys into the same entries.
std::optional<std::vector<DevEntry>> ParseDeviceCatalogue(std::string_view text, std::string* error,
                                                          std::vector<std::string>* warnings = nullptr);

// The largest catalogue file that is read: a list of devices is small.
inline constexpr std::size_t kMaxCatalogueBytes = std::size_t{2} << 20;

// Reads and parses a catalogue file; nullopt when it cannot be read, is
// larger than kMaxCatalogueBytes or is malformed.
std::optional<std::vector<DevEntry>> ReadDeviceCatalogue(const std::filesystem::path& file,
                                                         std::string* error,
                                                         std::vector<std::string>* warnings = nullptr);

// True when a name from a file can stand as one file or folder name inside
// a folder: no separator, not "." or "..", not absolute, no drive, no NUL.
// An empty name passes (it names nothing).
bool IsSinglePathComponent(std::wstring_view name);
