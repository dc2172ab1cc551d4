// The shared-lighting writer: sends one lighting scheme to every present
// mouse, keyboard and pad. A synchronisation has an optional persistent
// phase (each device's lighting registers, when m_WriteToMemory is set) and
// a live phase (the short frames that start the effect), device by device
// in list order. Each kind's part is a device writer (SharedLightingWriters.h)
// chosen by the device's kind and run by the device link's one write
// routine; every device is written through its own handle, and the
// selected device's handle (g_hDevWr) is never touched.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "device/ApplyProgress.h"
#include "device/DeviceKind.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "multidevice/PublicLedConfigData.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/hid/Hid.h"

inline constexpr int kSharedMouseLedDefault = 12;
inline constexpr int kSharedMouseNameAddress = 4000;
inline constexpr int kSharedDockNameAddress = 224; // keyboards and pads
inline constexpr int kSharedMouseWriteEnd = 64;
inline constexpr int kSharedDockWriteEnd = 312;
// The register base the keyboard and pad image (281..306) is laid out for:
// a keyboard's lighting lies at its own base + 1 .. base + 26.
inline constexpr int kSharedDockImageBase = 280;
inline constexpr int kSharedRunMax = 8;

// Asked before each device's part of a synchronisation (its register write,
// later its live frames), on the thread that runs it: Enter false ends the
// synchronisation there; after a true Enter the part runs, then Leave.
class SharedLightingGate {
public:
    virtual ~SharedLightingGate() = default;
    [[nodiscard]] virtual bool Enter() = 0;
    virtual void Leave() = 0;
};

class PublicLedApply {
public:
    // The shared lighting of the program of `edition`.
    explicit PublicLedApply(const EditionProfile& edition);

    // One synchronisation on the calling thread with copies of the device
    // list and the settings. A device that refuses a register write has its
    // other writes skipped, a refused frame is not repeated; the next device
    // follows either way. Written when every device took everything;
    // DeviceRefused when one refused a report. With a gate, each device's
    // part runs only when the gate lets it in; a refusal ends the
    // synchronisation (the gate knows; the result is that of the parts
    // before it). The devices that refused a report go to *refused, each
    // once, by the name the user knows them by.
    [[nodiscard]] ApplyResult ApplyAll(FindDev devices, PublicLedConfigData settings,
                                       SharedLightingGate* gate = nullptr,
                                       std::vector<DuiLib::CDuiString>* refused = nullptr);

    // A mouse: its LED count from <dock>/Config/DeviceFeature.ini [Config]
    // LED_NUM (12 when missing or empty; held to 1..16), also returned.
    // Keyboards and pads: m_ColourOrder from <dock>/Config/Config.ini
    // [Init] RGBLED ("RGB" when missing or empty); the LED count returned.
    int ReadLedNum(const std::filesystem::path& dockFolder, DeviceKind kind);

    // The register images of the persistent phase, from the current fields.
    RegisterImage BuildMouseImage() const;
    RegisterImage BuildDockImage() const; // keyboards and pads

    DuiLib::CDuiString m_DevName; // name of the device being written
    FindDev m_FindDev;            // command channel
    int m_Pid = 0;
    int m_Vid = 0;
    std::uint8_t m_WriteToMemory = 0; // set: the next synchronisation writes registers too
    DuiLib::CDuiString m_ColourOrder; // channel order of keyboards and pads, "RGB"
    int m_LedCount = kSharedMouseLedDefault;
    std::array<int, kPublicLedColourSlots> m_Enable{};
    std::array<int, kPublicLedColourSlots> m_Red{}; // inverted 4-bit levels
    std::array<int, kPublicLedColourSlots> m_Blue{};
    std::array<int, kPublicLedColourSlots> m_Green{};
    std::array<int, 18> m_Second{}; // levels of slots 0..5, r g b each
    int m_InvBrightness = 0;
    int m_SpeedCode = 0;
    int m_Direction = 0;
    int m_DirectionCode = 0; // directionsel with 0 and 1 swapped
    int m_EffectLength = 0;  // led_num
    int m_EnableMask = 0;
    int m_ColourChoice = 0;
    int m_Word1 = 0;
    int m_Word2 = 0;
    int m_Word3 = 0;
    int m_KbModeCode = 0;             // mode code of keyboards and pads
    std::uint8_t m_MouseModeCode = 0; // kept from the last persistent phase
    std::uint8_t m_MouseValue = 0;
    std::uint8_t m_MouseFlag = 0;
    std::uint8_t m_MouseSpeed = 0;
    int m_ConstantWord = 0x3FFF;

    // ---- steps of a synchronisation and of the kinds' writers ----
    void DeriveFields(const PublicLedConfigData& settings);
    // The second set from the first (slots 0..5): the scheme's levels, as
    // each mouse starts from them.
    void CopySecondSet();
    // The mouse mode code of a shared mode; a mode outside the table keeps
    // the previous code.
    void ChooseMouseModeCode(int sharedMode);
    // Breathing: the chosen colour goes into the second-set slot the mouse
    // reports as its current one (the first byte of its 8-byte block).
    void TakeBreathingSlot(const std::uint8_t (&block)[8], int chosenColour);
    // Mouse value, flag and speed byte of the current mouse mode code.
    void DeriveMouseValues();
    // Keyboard and pad mode code of a shared mode (others keep the previous
    // code); any code but 2 clears the colour choice.
    void ChooseDockModeCode(int sharedMode);
    // Live frames; false when a frame was refused (the others still went).
    [[nodiscard]] bool SendMouseFrames(hid::Handle handle, int sharedMode);
    [[nodiscard]] bool SendDockFrames(hid::Handle handle);
};
