// New GUIDs for groups and macros.
#pragma once

#include <string>

// A new GUID as narrow text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
// (36 characters, upper-case hexadecimal).
std::string GenerateGuid();
