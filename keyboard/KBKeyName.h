// The name part of a keyboard key's control ("btn_KBKey_" + name) by the
// key's HID usage.
#pragma once

#include <string>

// The low 8 bits of `usage` choose the key; a usage without a key control
// gives "".
std::wstring GetKBKeyName(int usage);
