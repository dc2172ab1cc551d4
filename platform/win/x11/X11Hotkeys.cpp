/*
 * Implements hotkey registration on X by passively grabbing keys on the root window. Grab and
 * Ungrab run on caller threads and OnEvent on the event thread. m_grabMutex guards the shared grab
 * map and the set of held keys. Requests go out under the connection's lock and inside an error
 * trap. Each request is followed by Kick, so that events Xlib queued while waiting on the server
 * are still handled.
 */
#include "platform/win/x11/X11Hotkeys.h"

#include "platform/win/Messages.h"
#include "platform/win/x11/X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace win::x11 {
namespace {

// Lock states that must not stop a hotkey: Caps Lock and Num Lock (Mod2).
constexpr unsigned kIgnoredMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Only these bits of an event's state select a hotkey. For example, Ctrl+Alt+K pressed with Caps
// Lock on carries ControlMask|Mod1Mask|LockMask and still matches the grab stored under
// ControlMask|Mod1Mask.
constexpr unsigned kRelevantMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

} // namespace

X11Hotkeys::X11Hotkeys(std::shared_ptr<X11Display> display, std::shared_ptr<X11KeyboardLayout> layout)
    : m_display(std::move(display)), m_layout(std::move(layout)) {
    {
        auto lock = m_display->lock();
        // Held keys repeat as presses only, without releases between them.
        XkbSetDetectableAutoRepeat(m_display->get(), True, nullptr);
        XSelectInput(m_display->get(), m_display->root(), KeyPressMask | KeyReleaseMask);
        XFlush(m_display->get());
    }
    // The thread starts only after root key input has been selected, and its handler uses members
    // that are already built.
    m_thread = std::make_unique<X11EventThread>(m_display, [this](XEvent& event) { OnEvent(event); });
}

X11Hotkeys::~X11Hotkeys() {
    // Stopping the thread first means OnEvent cannot run while the grabs are removed. Each stored
    // (keycode, mask) pair is then ungrabbed.
    m_thread.reset();
    auto lock = m_display->lock();
    std::lock_guard guard(m_grabMutex);
    for (const auto& [key, value] : m_grabs)
        XUngrabKey(m_display->get(), static_cast<int>(key.first), key.second, m_display->root());
    XSync(m_display->get(), False);
}

unsigned X11Hotkeys::XModifiers(UINT modifiers) {
    unsigned mask = 0;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

bool X11Hotkeys::Grab(UINT modifiers, UINT vk) {
    // A virtual key that the current layout cannot place on a keycode gives 0, and the
    // registration fails without any request.
    const unsigned keycode = m_layout->KeycodeFromVirtualKey(vk);
    if (keycode == 0)
        return false;
    const unsigned mask = XModifiers(modifiers);
    bool failed = false;
    {
        auto lock = m_display->lock();
        X11ErrorTrap trap(m_display->get());
        // One grab is made for each combination of Caps Lock and Num Lock, 4 in all, so the hotkey
        // works whatever lock state is on.
        for (unsigned extra : kIgnoredMasks)
            XGrabKey(m_display->get(), static_cast<int>(keycode), mask | extra, m_display->root(), True,
                     GrabModeAsync, GrabModeAsync);
        failed = trap.Sync();
        // Some of the four grabs may have succeeded before one failed, so all four are undone. The
        // second Sync absorbs errors from ungrabbing the ones that were never made.
        if (failed) {
            for (unsigned extra : kIgnoredMasks)
                XUngrabKey(m_display->get(), static_cast<int>(keycode), mask | extra, m_display->root());
            trap.Sync();
        }
    }
    m_thread->Kick();
    if (failed)
        return false;
    std::lock_guard guard(m_grabMutex);
    // A repeated registration of the same keycode and mask overwrites the earlier entry.
    m_grabs[{keycode, mask}] = {modifiers, vk};
    return true;
}

void X11Hotkeys::Ungrab(UINT modifiers, UINT vk) {
    const unsigned mask = XModifiers(modifiers);
    unsigned keycode = 0;
    {
        std::lock_guard guard(m_grabMutex);
        for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
            // Looks up the entry by the registered (modifiers, vk) rather than through the layout,
            // so the keycode that was grabbed is released even if the layout changed since.
            if (it->second == std::make_pair(modifiers, vk)) {
                keycode = it->first.first;
                m_grabs.erase(it);
                break;
            }
        }
    }
    if (keycode == 0)
        return;
    {
        auto lock = m_display->lock();
        X11ErrorTrap trap(m_display->get());
        for (unsigned extra : kIgnoredMasks)
            XUngrabKey(m_display->get(), static_cast<int>(keycode), mask | extra, m_display->root());
        trap.Sync();
    }
    m_thread->Kick();
}

void X11Hotkeys::OnEvent(XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease)
        return;
    const unsigned keycode = event.xkey.keycode;
    if (event.type == KeyRelease) {
        std::lock_guard guard(m_grabMutex);
        m_down.erase(keycode);
        return;
    }
    std::pair<UINT, UINT> hotkey{0, 0};
    bool repeat = false;
    {
        std::lock_guard guard(m_grabMutex);
        auto it = m_grabs.find({keycode, event.xkey.state & kRelevantMasks});
        if (it == m_grabs.end())
            return;
        hotkey = it->second;
        // A failed insert means the key was already down with no release in between, which with
        // detectable auto-repeat marks a repeat.
        repeat = !m_down.insert(keycode).second;
    }
    // Called after the mutex is released.
    Fire(hotkey.first, hotkey.second, repeat);
}

} // namespace win::x11
