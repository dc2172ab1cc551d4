// Handing memory the process has freed back to the system, after work that
// took much of it for a short time on a thread of its own (whose freed
// memory the allocator would otherwise keep for that thread).
#pragma once

namespace win {

void ReturnFreedMemory();

} // namespace win
