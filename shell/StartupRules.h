// The decisions of Brisling's main window that depend only on their inputs:
// the start switches, the remembered device, the [PublicLed] section, the
// rows of the device bar, the DPI and lighting-mode steps of device events
// and the double click of the middle button.
#pragma once

#include "device/FindDev.h"
#include "mouse/MouseConfigData.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The command line asks for a hidden start: exactly "-silent".
bool IsSilentSwitch(std::wstring_view commandLine);
// The window hides itself at start: "-silent" with both autostart options.
bool HideAtStart(std::wstring_view commandLine, int automaticallyOpen, int automaticallyHide);

// [PublicLed] key=value entries: an empty value is skipped, a repeated key
// keeps its first value, an entry of 200 characters or more is skipped.
std::map<std::wstring, int> ParsePublicLed(const std::vector<std::pair<std::wstring, std::wstring>>& entries);

// The device chosen at start from res/Set.ini [Device]: for each selection
// record (device key), "<key>En" and "<key>" are read into the record; the
// first enabled record whose stored index names a present device of that
// key is chosen; "curDeviceID" replaces it when it names a present device
// whose key has an enabled record. Stored indices are used only inside the
// device list and only when the device there carries the record's key.
// Nothing chosen gives -1.
int ChooseRememberedDevice(FindDev& devices, const std::filesystem::path& setIni);

// The device bar: the present devices in rows of three.
std::vector<std::vector<int>> DeviceBarRows(const std::vector<int>& presentDevices);

inline constexpr int kDpiLevels = 6;
inline constexpr int kLedModes = 14;

// A DPI function performed by the device (11 up, 12 down, 6 cycle) from
// level `current`: the first enabled level in that direction (the cycle
// wraps after 5 and tries at most six levels). nullopt when no enabled
// level is found: the current level is kept.
std::optional<int> StepDpiLevel(int code, int current, const std::array<bool, kDpiLevels>& enabled);

// The lighting mode after `mode` (13 is followed by 0), skipping absent
// modes; one round at most: nullopt when no other mode is present.
std::optional<int> NextLedMode(int mode, const std::array<bool, kLedModes>& present);
// The modes led.json of a device folder marks present ("LedEn" not 0);
// every mode when the file is missing or unreadable.
std::array<bool, kLedModes> PresentLedModes(const std::filesystem::path& deviceFolder);

// Two presses of the middle button within the double-click time make one
// F13 tap; the pair starts again after it.
class MiddleClickDetector {
public:
    // A middle-button press at `now` (milliseconds); true when it completes a pair.
    bool Press(std::uint32_t now, std::uint32_t doubleClickTime);

private:
    std::uint32_t m_last = 0;
    bool m_pending = false;
};

// The receiver whose double middle click becomes F13.
inline constexpr const wchar_t* kF13Receiver = L"VID_30FA&PID_1340";

// Functions a mouse button performs on the device: a DPI step (6, 11, 12)
// or a profile change (22 to 26).
bool IsDpiFunction(int code);
bool IsProfileFunction(int code);
// The function code saved for UI button n ("btn_MouseKey_Click<n>") of the
// record's current profile; 0 when none.
int SavedFunction(const MouseConfigData& record, int button);
// Whether DPI level `level` of the record exists and is enabled.
bool LevelEnabled(const MouseConfigData& record, int level);
