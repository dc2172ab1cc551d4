// The records of the macro model: the fixed step table of one macro, one
// macro with its key bindings, one group of macros, and the small records the
// editor exchanges with the store (a step's description, a step to insert).
//
// MacroStepTable is a plain, trivially copyable record: it is copied whole
// wherever a macro is copied (the mouse settings model and the software
// player take copies of it).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dui/string/CDuiString.h"

// Hard limits of a macro.
inline constexpr int kMacroMaxSteps = 275;     // entries of every step array
inline constexpr int kMacroMaxMoveSteps = 50;  // move counter numXY
inline constexpr int kMacroHeadBytes = 60;     // reserved head
inline constexpr int kMacroLedRecordCount = 5; // lighting records (code 249)
inline constexpr int kMacroLedRecordBytes = 68;
inline constexpr int kMacroExtRecordCount = 6; // records of code-251 steps
inline constexpr int kMacroExtRecordBytes = 69;

// Step codes (values of macVal). Every code not named here is a keyboard key
// given as its HID keyboard usage.
enum MacroStepCode : std::uint8_t {
    kStepDelayZero = 0, // delay step (the delay is in macDly)
    kStepMouseLeft = 241,
    kStepMouseMiddle = 242,
    kStepMouseRight = 243,
    kStepMouseButton4 = 244, // classified as mouse buttons, never created
    kStepMouseButton5 = 245,
    kStepMove = 246, // relative move: extVal = (X, Y), macSta = direction
    kStepWheel = 247,
    kStepDpi = 248,
    kStepLed = 249, // extVal first value = index of its lighting record
    kStepMedia = 250,
    kStepExtRecord = 251, // extVal first value = index into extRecords
    kStepDelay = 253,     // delay step
};

// Step states (values of macSta).
enum MacroStepState : std::uint8_t {
    kStatePress = 1,
    kStateRelease = 2,
    kStateMoveLeftDown = 3,
    kStateMoveLeftUp = 4,
    kStateMoveRightDown = 5,
    kStateMoveRightUp = 6,
    kStateDpiSet = 9,      // set the DPI level in extVal first value
    kStateDpiRestore = 10, // back to the DPI before the macro
    kStateLed13 = 13,
    kStateLed14 = 14,
    kStateLed15 = 15,
};

// Loop modes (values of rptType): 0 plays macRpt times; 1, 2 and 5 are the
// other repeat modes; any other value plays once.
enum MacroLoopMode : std::uint8_t {
    kLoopCount = 0,
    kLoopUntilClick = 1,
    kLoopUntilRelease = 2,
    kLoopLatch = 5,
};

// The step table of one macro. Only steps 0 .. num-1 are meaningful; the
// arrays always hold kMacroMaxSteps entries and are stored and loaded whole.
struct MacroStepTable {
    std::array<std::uint8_t, kMacroHeadBytes> reservedHead{};          // kept, not interpreted
    std::uint8_t rptType = 0;                                          // MacroLoopMode
    std::uint16_t macRpt = 0;                                          // repeat count for loop mode 0
    std::uint16_t num = 0;                                             // steps in use, 0..275
    std::uint16_t numXY = 0;                                           // move counter (at most 50)
    std::uint16_t numWhl = 0;                                          // wheel steps (247)
    std::uint16_t numCpi = 0;                                          // DPI steps (248)
    std::uint16_t numMedia = 0;                                        // media steps (250)
    std::uint8_t numLed = 0;                                           // lighting steps (249)
    std::uint8_t numExt = 0;                                           // code-251 steps
    std::uint8_t YStepEn = 0;                                          // stored and reloaded unchanged
    std::uint8_t YStep = 0;                                            // stored and reloaded unchanged
    std::array<std::uint8_t, 4> reservedTail{};                        // kept, not interpreted
    std::array<std::uint8_t, kMacroMaxSteps> macSta{};                 // MacroStepState
    std::array<std::uint8_t, kMacroMaxSteps> macVal{};                 // MacroStepCode
    std::array<std::array<std::uint16_t, 2>, kMacroMaxSteps> extVal{}; // (first, second)
    std::array<std::uint16_t, kMacroMaxSteps> macDly{};                // delay after the step, ms
    // Record tables: five lighting records, then six records of code-251 steps.
    std::array<std::array<std::uint8_t, kMacroLedRecordBytes>, kMacroLedRecordCount> ledRecords{};
    std::array<std::array<std::uint8_t, kMacroExtRecordBytes>, kMacroExtRecordCount> extRecords{};

    bool operator==(const MacroStepTable&) const = default;
};
static_assert(std::is_trivially_copyable_v<MacroStepTable>);
static_assert(sizeof(MacroStepTable::ledRecords) + sizeof(MacroStepTable::extRecords) == 754);

// Bindings of one macro: device name -> list of (Config, KeyName) pairs.
using MacroBindingList = std::vector<std::pair<DuiLib::CDuiString, DuiLib::CDuiString>>;
using MacroBindingMap = std::map<DuiLib::CDuiString, MacroBindingList>;

// One macro. Copies are deep (strings, the whole step table, the binding map).
struct MacroInfo {
    DuiLib::CDuiString MacroGuid;
    DuiLib::CDuiString MacroName;
    MacroStepTable MacData{};
    std::int32_t BindKeys = 0;    // binding count as read from the file
    MacroBindingMap BindKeysInfo; // ordered by device name
    // Members of the macro's object in macroConfig.json that the program
    // does not use (and those of its "macData" object, under "macData"), as
    // compact JSON text of an object; empty when there are none. They are
    // written back with the macro.
    std::string UnknownMembers;

    bool operator==(const MacroInfo&) const = default;
};

// One group of macros.
struct MacroGroup {
    DuiLib::CDuiString GrpGuid;
    DuiLib::CDuiString GrpName;
    std::int32_t bEncrypt = 0;     // 1 marks a protected group (EditionProfile::protectedMacroGroups)
    std::vector<MacroInfo> Macros; // in file order
    // Whether the group's object lists its macros when it has none (an
    // empty "MacroInfo"); a new group's does not.
    bool ListsNoMacros = false;
    // Members of the group's object that the program does not use, as for
    // MacroInfo::UnknownMembers.
    std::string UnknownMembers;

    bool operator==(const MacroGroup&) const = default;
};

// One step as the editor's step list shows it.
struct MacroStepView {
    std::uint8_t code = 0; // macVal
    DuiLib::CDuiString text;
    std::uint8_t state = 0;  // macSta
    std::uint16_t delay = 0; // macDly
};

// A step handed to MacroStore::InsertStep.
struct MacroStepInput {
    std::int32_t code = 0;   // MacroStepCode
    DuiLib::CDuiString text; // for a move step: "[←]:X,[↓]:Y" as shown
    std::uint8_t state = 0;  // MacroStepState
    std::uint16_t delay = 0; // ms
};

// 1 mouse button (241..245), 2 move (246), 3 delay (253), 0 anything else.
int ClassifyStepCode(int code);

// The text of a move step by its state: "[←]:X,[↓]:Y" (3), "[←]:X,[↑]:Y"
// (4), "[→]:X,[↓]:Y" (5), "[→]:X,[↑]:Y" (6); "[X]:eeror,[Y]:eeror" else.
DuiLib::CDuiString MoveStepText(std::uint8_t state, unsigned x, unsigned y);
// X and Y of a move step's text: X from its fifth character up to the
// first comma, Y from the fifth character after that comma to the end, each
// read as a decimal integer (cut to 16 bits); 0 where there is none.
void ParseMoveText(std::wstring_view text, std::uint16_t& x, std::uint16_t& y);
