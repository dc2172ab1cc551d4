// The UI thread's message loop waits in the GLib main context: while no
// message, send or timer is due, GTK's events and sources run; a message
// posted from any thread wakes the context. Nested loops (modal windows,
// the host's own dialogs) wait the same way, so every window's posted
// messages and the sends of worker threads keep flowing in them.
#pragma once

#include <functional>

namespace DuiLib::gtk {

// Binds the calling thread's message loop to the default GLib context.
void AttachMessageLoopToGLib();
void DetachMessageLoopFromGLib();

// Runs the calling thread's message loop until done() holds; false when a
// WM_QUIT arrived first (it is posted again for the outer loop).
bool RunNestedLoop(const std::function<bool()>& done);
// Wakes a nested loop so that it looks at done() again.
void WakeNestedLoop();

} // namespace DuiLib::gtk
