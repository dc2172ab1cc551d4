/*
 * Hands memory freed to the allocator back to the system through glibc's malloc_trim.
 */
#include "platform/win/FreeMemory.h"

#include <malloc.h>

namespace win {

void ReturnFreedMemory() {
    malloc_trim(0);
}

} // namespace win
