// The settings model of one mouse in the form its register image needs:
// four profiles of key slots with their functions and bound macros, six DPI
// levels, polling rate, lighting, the device feature flags, the lighting
// blocks, the custom identity and the texts written to the device.
//
// What it holds of one mouse (MouseDeviceSettings) it takes afresh from
// that mouse's settings record (LoadFromConfig); the mouse page adds what
// the program keeps beside the record (the preset, left-button and gun
// macro lists, the mouse's recorded key combinations) and the owner
// window. An apply prepares the key map on it and hands a copy to the
// mouse's writer (MouseWriter.h), which builds and writes the image or, for
// the older device generations, sends the direct commands.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "device/CommandCodes.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "macro/MacroRecords.h"
#include "macro/PlaybackClock.h"
#include "mouse/MouseConfigData.h"
#include "mouse/MouseDeviceSettings.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"

inline constexpr int kMouseDescriptorBase = 160;
inline constexpr int kMouseDescriptorBytes = 10;
inline constexpr int kMouseDataStart = 1024;
inline constexpr int kMouseDataLimit = 3872; // data end may not pass it
inline constexpr int kMouseRandomAddress = 3968;
inline constexpr int kMouseNameAddress = 4000;
inline constexpr int kMouseMakerAddress = 4032;
inline constexpr int kMouseLedBlockMaxCount = 16; // n * 4 + 3 bytes fit a 68-byte block
inline constexpr int kMouseSubBlockLimit = 16385;
inline constexpr int kMouseFirstGunKind = 150; // function kind 150 + n binds gun macro n

// A colour (0xRRGGBB) as the device takes it: the inverted 4-bit levels of
// red, green and blue (0 full, 15 off).
std::array<int, 3> ColourNibbles(int rgb);

// The lighting-mode registers the image carries, derived from the lighting
// mode and speed register (SetRegValue): a mode without registers of its
// own keeps those given.
struct LightingRegisters {
    std::uint8_t modeReg = 0;
    std::uint8_t mode12 = 0;
    std::uint8_t speedOr7 = 0;
};
LightingRegisters DerivedLightingRegisters(LightingRegisters now, int mode, int speed);

// Outcome of building the image.
enum class MouseImageStatus {
    Ok,
    TooLarge,       // data end beyond kMouseDataLimit
    StreamOverflow, // a macro's bytes exceed its reserved length
    NameTooLong,    // device name of more than 32 bytes
};

struct MouseImage {
    MouseImageStatus status = MouseImageStatus::Ok;
    RegisterImage image;
    int writeEnd = 3970;
};

class MouseApply4th : public MouseDeviceSettings {
public:
    // The model of a mouse of the program of `edition`.
    explicit MouseApply4th(const EditionProfile& edition);
    ~MouseApply4th();

    const EditionProfile& Edition() const { return m_FindDev.Edition(); }

    // ---- settings model (MouseApply4th.cpp) ----
    // Settings in, model out: everything the model holds of a mouse comes
    // from this record (its features as TakeFeatures takes them, its keys,
    // DPI levels, polling, lighting and profile) or from the defaults, never
    // from a record loaded before; the lists and the owner stay.
    void LoadFromConfig(MouseConfigData config);
    void SetRegValue(int mode, int speed);
    // Takes the feature part of the loaded record whole: its flags, lighting
    // blocks and texts (the page does this at initialisation).
    void TakeFeatures(const MouseConfigData& config);
    // ShortCutMac.json, CustomMac.json and PUBG.json of ./res/MouseDock/.
    void LoadMacroPresets();
    // The shortcut presets (./res/MouseDock/ShortCutMac.json).
    void LoadShortcutPresets();
    // The left-button macros (./res/MouseDock/CustomMac.json) that a key of
    // function 8 plays.
    void LoadLeftButtonMacros();

    // ---- key map and direct commands (MouseLiveCommands.cpp) ----
    void PrepareKeyMap();
    void PrepareShortcutMacros();
    // The key map of the current profile as direct commands of the older
    // generations (m_DevKind); 1 when every report was accepted (all are
    // sent either way).
    [[nodiscard]] int SendKeyMapCmd(FindDev& channel, hid::Handle handle);
    // Fire value and the first four DPI levels as direct commands; true when
    // every report was accepted (all are sent either way).
    [[nodiscard]] bool SendDpiCmd(FindDev& channel, hid::Handle handle);
    // The macro a slot is bound to by its function kind; null when the
    // binding names no macro that exists (the slot is then unbound).
    const MacroInfo* SlotMacro(int profile, int slot) const;
    // The same for a slot bound by the function kind given.
    const MacroInfo* SlotMacro(int profile, int slot, int kind) const;

    // ---- register image (MouseImage.cpp) ----
    // Builds the image from the model and changes nothing: the lighting
    // registers are derived as SetRegValue derives them, and slots 12 and 13
    // take their key codes and kinds from the extra-slot fields.
    MouseImage BuildImage() const;

    // ---- device-side macro playback (MouseDeviceInput.cpp) ----
    // One step of a macro played by the device itself, as an input report
    // of feature report 7 on g_hDevWr (nothing is sent while it is -1):
    // code 246 a move report (states 3 to 6 give the directions, any other
    // state a move of 0, 0); a HID usage (below 240) state 1 takes the first
    // free key slot (a seventh key is dropped), state 2 frees its slot (the
    // later keys move down; a key not held changes nothing), then a keys
    // report; 241 left, 242 middle, 243 right press (1) or release (2) the
    // button, then a buttons report.
    void SendDeviceInput(int code, int state, int x, int y, int yStep, int yStepEn);
    // Releases every button and key on the device: a pause of 10 ms, a
    // buttons report with all three released, 10 ms, a keys report with no key.
    void ReleaseAllInput(PlaybackClock& clock);

    // Device-side input state: key slots (HID usages, 0 free, filled from
    // the first), buttons (bit 0 left, 1 right, 2 middle; a set bit is a
    // released button; bits 3..7 stay set, so nothing starts pressed) and
    // the last report sent.
    std::array<std::uint8_t, protocol::kInputKeySlots> m_InputKeys{};
    std::uint8_t m_InputButtons = 0xFF;
    std::array<std::uint8_t, 8> m_InputReport{};

    // ---- command channel ----
    FindDev m_FindDev;

    // ---- macro lists, bound by the key slots ----
    std::vector<MacroInfo> m_PresetMacros;                    // indexed by kind - 40
    std::vector<MacroInfo> m_LeftMacros;                      // element 0 used
    std::vector<MacroInfo> m_GunMacros;                       // kind 150 + n binds gun n
    std::map<int, std::map<int, MacroInfo>> m_ShortcutMacros; // profile -> slot
    int m_GunIndex = 0;                                       // the gun the page shows

    // ---- owner ----
    win::HWND m_hMainWnd = nullptr; // receives WM_MAX_DATA_WARN
};
