/*
 * Turns a HID keyboard usage into the key-name part of a key control's name. Letters, digits,
 * F-keys and keypad digits are computed from their usage ranges, and the rest come from a fixed
 * table.
 */
#include "keyboard/KBKeyName.h"

#include <map>

namespace {

const std::map<int, const wchar_t*>& NamedKeys() {
    // Built once on first use and shared by every later call.
    static const std::map<int, const wchar_t*> keys{
        {40, L"Enter"},       {41, L"Esc"},         {42, L"Back"},      {43, L"Tab"},
        {44, L"Space"},       {45, L"UnderLine"},   {46, L"AddEqual"},  {47, L"LBrace"},
        {48, L"RBrace"},      {49, L"Vertical"},    {51, L"Semi"},      {52, L"Quo"},
        {53, L"Wave"},        {54, L"LAngle"},      {55, L"RAngle"},    {56, L"Question"},
        {57, L"Caps"},        {70, L"PrintSc"},     {71, L"Scroll"},    {72, L"Pause"},
        {73, L"Insert"},      {74, L"Home"},        {75, L"Pgup"},      {76, L"Delete"},
        {77, L"End"},         {78, L"Pgdn"},        {79, L"Right"},     {80, L"Left"},
        {81, L"Down"},        {82, L"Up"},          {83, L"NumLock"},   {84, L"KeyPadDivide"},
        {85, L"KeyPadMulti"}, {86, L"KeyPadSub"},   {87, L"KeyPadAdd"}, {88, L"KeyPadEnter"},
        {98, L"KeyPad0"},     {99, L"KeyPadPoint"}, {101, L"APP"},      {224, L"LCtrl"},
        {225, L"LShift"},     {226, L"LAlt"},       {227, L"LWin"},     {228, L"RCtrl"},
        {229, L"RShift"},     {230, L"RAlt"},       {241, L"Fn"},       {243, L"F12"},
    };
    return keys;
}

} // namespace

std::wstring GetKBKeyName(int usage) {
    // Only the low byte counts, so usage 0x104 names the same key as 4, which is "A".
    const int u = usage & 0xFF;
    if (u >= 4 && u <= 29) // A..Z
        return std::wstring(1, static_cast<wchar_t>(L'A' + (u - 4)));
    if (u >= 30 && u <= 38) // 1..9
        return std::wstring(1, static_cast<wchar_t>(L'1' + (u - 30)));
    if (u == 39)
        return L"0";
    // Usage 62 gives 62 - 57 = 5, which is "F5"; in the next range, 92 gives 92 - 88 = 4, which is
    // "KeyPad4".
    if (u >= 58 && u <= 69) // F1..F12
        return L"F" + std::to_wstring(u - 57);
    if (u >= 89 && u <= 97) // keypad 1..9
        return L"KeyPad" + std::to_wstring(u - 88);
    const auto it = NamedKeys().find(u);
    // A usage that falls in no range and is not in the table, such as 50, gives an empty name.
    return it != NamedKeys().end() ? it->second : L"";
}
