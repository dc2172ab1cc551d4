#include "macro/MacroPlayback.h"

MacroPlayback& MacroPlayback::Instance() {
    static MacroPlayback playback;
    return playback;
}

void MacroPlayback::Load(const MacroStepTable& table) {
    std::lock_guard lock(m_slotMutex);
    m_slot = table;
}

MacroStepTable MacroPlayback::Slot() const {
    std::lock_guard lock(m_slotMutex);
    return m_slot;
}

int MacroPlayback::LoopMode() const {
    std::lock_guard lock(m_slotMutex);
    return m_slot.rptType;
}

void MacroPlayback::Press() {
    switch (LoopMode()) {
    case kLoopCount:
    case kLoopUntilRelease:
        g_MacroStart = 1;
        g_MacroHeld = 1;
        g_MacroToggle = 0;
        if (g_MacroPlaying) {
            g_MacroStop = 1;
            g_MacroRestart = 1;
        }
        break;
    case kLoopLatch:
        g_MacroLatch = 0;
        break;
    default:
        g_MacroStart = 1;
        g_MacroToggle = g_MacroToggle ? 0 : 1;
        break;
    }
}

void MacroPlayback::Release() {
    switch (LoopMode()) {
    case kLoopCount:
    case kLoopUntilRelease:
        g_MacroHeld = 0;
        g_MacroToggle = 0;
        break;
    case kLoopLatch:
        g_MacroStart = 1;
        g_MacroLatch = g_MacroLatch ? 0 : 1;
        break;
    default:
        break;
    }
}

void MacroPlayback::StopHeld() {
    if (LoopMode() != kLoopUntilRelease)
        return;
    g_MacroStart = 0;
    g_MacroStop = 1;
    g_MacroRestart = 0;
}

void MacroPlayback::StopAll() {
    g_MacroStart = 0;
    g_MacroRestart = 0;
    g_MacroPlaying = 0;
    g_MacroHeld = 0;
    g_MacroToggle = 0;
    g_MacroLatch = 0;
    g_MacroStop = 1;
}
