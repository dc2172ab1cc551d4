/*
 * Rebuilds the key codes an Apply would put into the register image, from a copy of the record
 * carrying `groups`, and marks a button as the program's only where its mapped slot gets key code
 * 0; older generations return all true untouched.
 */
#include "mouse/ProgramPlayedButtons.h"

#include "mouse/MouseApply4th.h"
#include "mouse/MouseWriter.h"

#include <algorithm>

ProgramPlayedButtons ButtonsPlayedByProgram(const MouseConfigData& record, std::vector<MacroGroup> groups,
                                            int generation, const EditionProfile& edition) {
    ProgramPlayedButtons played;
    played.fill(true);
    if (!TakesRegisterImage(edition, generation))
        return played;
    // The key codes the image would carry now.
    MouseApply4th model(edition);
    model.LoadMacroPresets();
    MouseConfigData copy = record;
    copy.MacroGroups = std::move(groups);
    model.LoadFromConfig(std::move(copy));
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    const int profile = model.m_CurProfile;
    const int keys = std::clamp(record.KeyNum, 0, kMouseMappedKeys);
    for (int i = 0; i < keys; ++i) {
        // K_MAP holds 1-based slots, so a 0 or out-of-range entry leaves that button true.
        const int slot = record.K_MAP[static_cast<std::size_t>(i)] - 1;
        if (slot >= 0 && slot < kMouseButtons)
            played[static_cast<std::size_t>(i)] = model.m_KeyCode[profile][slot] == 0;
    }
    return played;
}
