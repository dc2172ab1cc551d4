/*
 * Formats a freshly generated platform GUID as narrow text.
 */
#include "macro/MacroGuid.h"

#include "platform/win/Guid.h"

std::string GenerateGuid() {
    return win::GuidToString(win::NewGuid());
}
