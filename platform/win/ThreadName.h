// A thread's name as the system shows it (top -H, /proc/<pid>/task/*/comm):
// the program's long-lived threads name themselves, so that what each one
// costs can be told from outside.
#pragma once

namespace win {

// Names the calling thread; the system keeps the first 15 characters.
void SetCurrentThreadName(const char* name);

} // namespace win
