/*
 * Maps XKB key names to scan codes and back by a linear search of one constant table, and tells
 * character keys from fixed keys by scan code ranges.
 */
#include "platform/win/x11/X11ScanCodes.h"

namespace win::x11 {
namespace {

// One row of the table: a key name and the scan code of its position.
struct NamedKey {
    std::string_view name;
    std::uint32_t scan;
};

// Names as the evdev and xfree86 keycode sets give them; where both sets
// name one key differently, both are listed (the first one for a scan code
// is the one XkbNameFromScanCode gives).
constexpr NamedKey kKeys[] = {
    {"ESC", 0x01},    {"AE01", 0x02},   {"AE02", 0x03},   {"AE03", 0x04},   {"AE04", 0x05},
    {"AE05", 0x06},   {"AE06", 0x07},   {"AE07", 0x08},   {"AE08", 0x09},   {"AE09", 0x0A},
    {"AE10", 0x0B},   {"AE11", 0x0C},   {"AE12", 0x0D},   {"BKSP", 0x0E},   {"TAB", 0x0F},
    {"AD01", 0x10},   {"AD02", 0x11},   {"AD03", 0x12},   {"AD04", 0x13},   {"AD05", 0x14},
    {"AD06", 0x15},   {"AD07", 0x16},   {"AD08", 0x17},   {"AD09", 0x18},   {"AD10", 0x19},
    {"AD11", 0x1A},   {"AD12", 0x1B},   {"RTRN", 0x1C},   {"LCTL", 0x1D},   {"AC01", 0x1E},
    {"AC02", 0x1F},   {"AC03", 0x20},   {"AC04", 0x21},   {"AC05", 0x22},   {"AC06", 0x23},
    {"AC07", 0x24},   {"AC08", 0x25},   {"AC09", 0x26},   {"AC10", 0x27},   {"AC11", 0x28},
    {"TLDE", 0x29},   {"LFSH", 0x2A},   {"BKSL", 0x2B},   {"AC12", 0x2B},   {"AB01", 0x2C},
    {"AB02", 0x2D},   {"AB03", 0x2E},   {"AB04", 0x2F},   {"AB05", 0x30},   {"AB06", 0x31},
    {"AB07", 0x32},   {"AB08", 0x33},   {"AB09", 0x34},   {"AB10", 0x35},   {"RTSH", 0x36},
    {"KPMU", 0x37},   {"LALT", 0x38},   {"SPCE", 0x39},   {"CAPS", 0x3A},   {"FK01", 0x3B},
    {"FK02", 0x3C},   {"FK03", 0x3D},   {"FK04", 0x3E},   {"FK05", 0x3F},   {"FK06", 0x40},
    {"FK07", 0x41},   {"FK08", 0x42},   {"FK09", 0x43},   {"FK10", 0x44},   {"PAUS", 0x45},
    {"SCLK", 0x46},   {"KP7", 0x47},    {"KP8", 0x48},    {"KP9", 0x49},    {"KPSU", 0x4A},
    {"KP4", 0x4B},    {"KP5", 0x4C},    {"KP6", 0x4D},    {"KPAD", 0x4E},   {"KP1", 0x4F},
    {"KP2", 0x50},    {"KP3", 0x51},    {"KP0", 0x52},    {"KPDL", 0x53},   {"LSGT", 0x56},
    {"FK11", 0x57},   {"FK12", 0x58},   {"FK13", 0x64},   {"FK14", 0x65},   {"FK15", 0x66},
    {"FK16", 0x67},   {"FK17", 0x68},   {"FK18", 0x69},   {"FK19", 0x6A},   {"FK20", 0x6B},
    {"FK21", 0x6C},   {"FK22", 0x6D},   {"FK23", 0x6E},   {"FK24", 0x76},   {"AB11", 0x73},
    {"I129", 0x7E},   {"KPPT", 0x7E},   {"KPEN", 0xE01C}, {"RCTL", 0xE01D}, {"KPDV", 0xE035},
    {"PRSC", 0xE037}, {"RALT", 0xE038}, {"ALGR", 0xE038}, {"NMLK", 0xE045}, {"HOME", 0xE047},
    {"UP", 0xE048},   {"PGUP", 0xE049}, {"LEFT", 0xE04B}, {"RGHT", 0xE04D}, {"END", 0xE04F},
    {"DOWN", 0xE050}, {"PGDN", 0xE051}, {"INS", 0xE052},  {"DELE", 0xE053}, {"LWIN", 0xE05B},
    {"LMTA", 0xE05B}, {"RWIN", 0xE05C}, {"RMTA", 0xE05C}, {"COMP", 0xE05D}, {"MENU", 0xE05D},
    {"MUTE", 0xE020}, {"VOL-", 0xE02E}, {"VOL+", 0xE030}, {"I148", 0xE021}, {"I150", 0xE05F},
    {"I163", 0xE06C}, {"I164", 0xE066}, {"I165", 0xE06B}, {"I166", 0xE06A}, {"I167", 0xE069},
    {"I171", 0xE019}, {"I172", 0xE022}, {"I173", 0xE010}, {"I174", 0xE024}, {"I180", 0xE032},
    {"I181", 0xE067}, {"I136", 0xE068}, {"I225", 0xE065}, {"I234", 0xE06D},
};

} // namespace

// Compares whole names exactly, so "AC01" gives 0x1E while "ac01" or an unknown name gives 0.
// Several names can give one scan code: "RALT" and "ALGR" both give 0xE038.
std::uint32_t ScanCodeFromXkbName(std::string_view name) {
    for (const auto& k : kKeys)
        if (k.name == name)
            return k.scan;
    // 0 is never a scan code in the table, so it is free to mean "no key".
    return 0;
}

// The first row with the scan code wins, so 0x2B always gives "BKSL" and never "AC12", and 0xE05B
// gives "LWIN". The returned view points into the constant table and stays valid.
std::string_view XkbNameFromScanCode(std::uint32_t scanCode) {
    for (const auto& k : kKeys)
        if (k.scan == scanCode)
            return k.name;
    // An empty view for any scan code without a row, such as 0x54.
    return {};
}

// Ranges by set-1 code: 0x02 to 0x0D, 0x10 to 0x1B, 0x1E to 0x29 and 0x2B to 0x35, plus 0x56 and
// 0x73. Codes between the ranges are fixed keys: 0x29 (TLDE) is a character key, but 0x2A (LFSH)
// is not. Extended codes (0xE000 and up) never are.
bool IsCharacterKey(std::uint32_t scanCode) {
    return (scanCode >= 0x02 && scanCode <= 0x0D) || (scanCode >= 0x10 && scanCode <= 0x1B) ||
           (scanCode >= 0x1E && scanCode <= 0x29) || (scanCode >= 0x2B && scanCode <= 0x35) ||
           scanCode == 0x56 || scanCode == 0x73;
}

} // namespace win::x11
