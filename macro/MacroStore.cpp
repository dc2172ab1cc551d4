/*
 * Builds the store around the macro data folder under the program path and a pointer to the given
 * profile, copies stores member by member, picks the current macro by group and macro index, and
 * sends prompts to the shared handler or, without one, to the debugger output.
 */
#include "macro/MacroStore.h"

#include "platform/win/Debug.h"
#include "platform/win/ProgramPaths.h"

MacroStore::MacroStore(const EditionProfile& profile)
    : m_BasePath(win::ProgramPathW(L"./res/MacroDock/MacroData/")), m_Profile(&profile) {}

MacroStore::~MacroStore() = default;

MacroStore::MacroStore(const MacroStore& other) = default;

MacroStore& MacroStore::operator=(const MacroStore& other) = default;

MacroInfo& MacroStore::SelectMacro(int group, int macro) {
    // Indexes that name no macro leave the current macro as it is.
    if (group >= 0 && static_cast<std::size_t>(group) < m_MacroGroups.size()) {
        const auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
        if (macro >= 0 && static_cast<std::size_t>(macro) < macros.size())
            m_CurMacro = macros[static_cast<std::size_t>(macro)];
    }
    return m_CurMacro;
}

int MacroStore::Prompt(const MacroPrompt& prompt) const {
    if (m_Prompts)
        return m_Prompts->Show(prompt);
    // Without a handler the prompt's text goes only to the debugger output and the result is 0.
    win::OutputDebugString(L"macro prompt without a prompt handler: ");
    win::OutputDebugString(
        std::wstring_view(prompt.text.GetData(), static_cast<std::size_t>(prompt.text.GetLength())));
    win::OutputDebugString(L"\n");
    return 0;
}
