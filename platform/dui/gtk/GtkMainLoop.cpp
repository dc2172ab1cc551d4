/*
 * Binds the win message loop to GLib: the thread's wait hook blocks in the default main context,
 * and the wake hook, callable from other threads, interrupts that wait. Nested loops pump the same
 * queue until their condition holds.
 */
#include "platform/dui/gtk/GtkMainLoop.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

#include <glib.h>

namespace DuiLib::gtk {
namespace {

gboolean RemoveOnce(gpointer) {
    return G_SOURCE_REMOVE;
}

void WaitInGLib(int maxWaitMs) {
    GMainContext* context = g_main_context_default();
    // Zero means poll: one iteration that runs whatever is ready and returns without blocking.
    if (maxWaitMs == 0) {
        g_main_context_iteration(context, FALSE);
        return;
    }
    GSource* deadline = nullptr;
    // A positive wait is bounded by a one-shot timeout source, while a negative one blocks until
    // something is dispatched. The timeout is destroyed afterwards in case another event woke the
    // context first.
    if (maxWaitMs > 0) {
        deadline = g_timeout_source_new(static_cast<guint>(maxWaitMs));
        g_source_set_callback(deadline, RemoveOnce, nullptr, nullptr);
        g_source_attach(deadline, context);
    }
    g_main_context_iteration(context, TRUE);
    if (deadline) {
        g_source_destroy(deadline);
        g_source_unref(deadline);
    }
}

} // namespace

void AttachMessageLoopToGLib() {
    win::NativeWaitHooks hooks;
    hooks.wait = WaitInGLib;
    hooks.wake = [] { g_main_context_wakeup(g_main_context_default()); };
    win::SetThreadNativeWaitHooks(std::move(hooks));
}

void DetachMessageLoopFromGLib() {
    win::SetThreadNativeWaitHooks(win::NativeWaitHooks{});
}

bool RunNestedLoop(const std::function<bool()>& done) {
    while (!done()) {
        win::MSG msg;
        if (!win::GetMessage(msg)) {
            // GetMessage returning false means WM_QUIT; posting it again lets the outer loop end
            // as well.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // A thread WM_NULL, as WakeNestedLoop posts, only makes the loop check done() again.
        if (msg.hwnd == nullptr && msg.message == win::WM_NULL)
            continue;
        if (!CPaintManagerUI::TranslateMessage(&msg))
            win::DispatchMessage(msg);
    }
    return true;
}

void WakeNestedLoop() {
    win::PostThreadMessage(win::WM_NULL, 0, 0);
}

} // namespace DuiLib::gtk
