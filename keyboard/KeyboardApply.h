// The keyboard's device object: its device flags (Config/Config.ini), a copy
// of the page's settings in the form the keyboard firmware wants (key
// matrix, Fn-row and knob bytes, lock switches, lighting nibbles, macro
// slots), the register image built from them and the writer that sends the
// image to the keyboard.
//
// Image layout (all addresses are the keyboard's base address plus an
// offset): header 0..32, key matrix 72..231 (column-major, 8 rows), Fn row
// 232..247, macro directory 248..347 (20 slots of 5 bytes), macro bodies
// from 348 rounded up to a multiple of 8.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "keyboard/KBConfigData.h"
#include "macro/MacVkAndText.h"
#include "macro/MacroRecords.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/win/WindowTypes.h"

class MacroStore;

inline constexpr int kKeyboardNameAddress = 224;
inline constexpr int kKeyboardMatrixOffset = 72;
inline constexpr int kKeyboardFnOffset = 232;
inline constexpr int kKeyboardMacroDirOffset = 248;
inline constexpr int kKeyboardMacroBodyOffset = 348;
inline constexpr int kKeyboardDirEntryBytes = 5;
// Register runs of the keyboard: at most 8 bytes, inside one 8-byte block.
inline constexpr int kKeyboardRunBlock = 8;
// Addresses inside the image carry 14 bits.
inline constexpr int kKeyboardAddressLimit = 0x4000;
// Step counts of a macro body carry 8 bits.
inline constexpr int kKeyboardMaxMacroEntries = 255;
inline constexpr int kKeyboardMaxStepDelay = 10000;
// Memory of a keyboard whose Config.ini gives no capacity of the table.
inline constexpr int kKeyboardDefaultCapacity = 2047;

// The macro bound to a slot: indices into the writer's macro-group copy.
struct KBMacroSlot {
    int group = 0;
    int macro = 0;
};

enum class KeyboardImageStatus {
    Ok,
    TooLarge, // the data end passes capacity - 72
    BadMacro, // a macro's step count, or one of its records, does not fit
};

struct KeyboardImage {
    KeyboardImageStatus status = KeyboardImageStatus::Ok;
    RegisterImage image;
    int end = 0;            // address after the last byte of the macro area
    int selectedColour = 0; // colour slot written at offset 25
    std::array<int, kKBMacroSlots> bodySizes{};
};

class KeyboardApply {
public:
    // The keyboard of the program of `edition`.
    explicit KeyboardApply(const EditionProfile& edition);

    // [Config1] EEP_CAP, WIN_LOCK_SAVE_EN, FN_W_ENB and [Init] RGBLED of
    // "<devDir>/Config/Config.ini": the keyboard of that folder is the one
    // written from now on.
    void ReadDevConfig(const DuiLib::CDuiString& devDir);
    // Takes the current profile of the settings record and the macro groups
    // of the store; runs on the UI thread before every write.
    void SetSettings(KBConfigData config, MacroStore store);
    // One Fn-row, knob or lock value by control name; other names are ignored.
    void SetFnKey(const DuiLib::CDuiString& name, int value);

    // The register image at a base address; changes nothing.
    KeyboardImage BuildImage(int base) const;
    // Step table of the macro bound to a slot; null when the slot is
    // unbound or its indices name no macro of the copy.
    const MacroStepTable* SlotMacro(int slot) const;

    // The whole Apply on the keyboard behind `handle` on the calling thread,
    // through the keyboard's writer (KeyboardWriter.h): ids and base
    // address, the image in runs, save, identity. A refused report ends the
    // write with no save and no identity write. An image that does not fit
    // is not sent at all: WM_MAX_DATA_WARN goes to the owner window.
    // Progress (0 after a failure) goes to the sink, or without one as
    // WM_APPLY_PROGRESS to the window titled "popApplyProgress"; the result
    // is returned, and the apply worker tells the sink the outcome.
    [[nodiscard]] ApplyResult ApplyAll(hid::Handle handle, ApplyProgressSink* sink = nullptr);
    // After a written image: the next image's mode nibbles start from the
    // mode just written. A page whose apply ran on the worker calls it on
    // its own object once the apply succeeded.
    void KeepWrittenMode();

    // ---- Device and owner ----
    DuiLib::CDuiString m_KBName; // product string the keyboard must carry
    int m_Pid = 0;               // read from the device by each write
    int m_Vid = 0;
    FindDev m_FindDev;
    MacVkAndText m_KeyTables;
    std::vector<MacroGroup> m_MacroGroups;
    KBKeyMap m_KeyMap; // current profile's keys
    std::map<int, KBMacroSlot> m_MacroSlots;
    std::array<std::array<int, 12>, 3> m_EffectFlags{}; // per mode nibble
    win::HWND m_hOwner = nullptr;                       // receives WM_MAX_DATA_WARN

    // ---- Keys ----
    std::array<std::array<int, kKBMatrixColumns>, kKBMatrixRows> m_KeyMatrix{};
    std::uint8_t m_Scr0 = 0;
    std::uint8_t m_Scr1 = 0;
    std::array<std::uint8_t, 12> m_FnKeys{};
    int m_AltF4En = 0;
    int m_WinAppEn = 0;
    int m_AllKeyEn = 0;

    // ---- Lighting ----
    DuiLib::CDuiString m_RGBLED = L"RGB";
    std::array<int, kKBColourSlots> m_ColourEnable{};
    int m_Mode = 0;  // curselmode
    int m_Mode2 = 0; // second slot, also curselmode
    int m_ModeExtra1 = 0;
    int m_ModeExtra2 = 0;
    std::array<std::uint8_t, kKBColourSlots> m_Red{};
    std::array<std::uint8_t, kKBColourSlots> m_Blue{};
    std::array<std::uint8_t, kKBColourSlots> m_Green{};
    int m_Brightness = 0;
    int m_Speed = 0;
    int m_Symmetry = 0;
    int m_Direction = 0;
    int m_SelColour = 0;
    int m_ColourMask = 0;
    int m_ConstFlag = 1;
    int m_Mask1 = 0;
    int m_Mask2 = 0;
    int m_Mask3 = 0;

    // ---- Macros and device flags ----
    std::array<int, kKBMacroSlots> m_MacroSizes{};
    int m_MaxDelay = kKeyboardMaxStepDelay;
    int m_Capacity = kKeyboardDefaultCapacity;
    int WIN_LOCK_SAVE_EN = 0;
    int FN_W_ENB = 0;
    int m_HeaderFlag = 1;    // bit 7 of byte 0
    int m_SecondaryFlag = 1; // bit 7 of byte 15
    // High nibbles of bytes 2, 4 and 6: the mode last written to the
    // keyboard shown (none yet: all 0), carried over between its writes.
    std::array<std::uint8_t, 3> m_ModeNibbles{};
    // The keyboard shown (its device folder, ReadDevConfig), and the modes
    // last written to each keyboard by its folder.
    DuiLib::CDuiString m_DevDir;
    std::map<std::wstring, std::array<std::uint8_t, 3>> m_WrittenModes;

private:
    // The values a settings record may leave unset (the colour choice of a
    // colour type other than single or cycle, the colour slots it lacks,
    // the Fn-row, knob and lock values it does not name), as a keyboard
    // that was given no settings holds them.
    void ClearRecordDefaults();
};
