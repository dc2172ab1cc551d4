// The macro store's prompts shown with the UI kit: modal prompts as
// ShowMsgBox over the owner window, modeless ones as ShowMsgBoxModeless
// (answered 0 at once), system prompts as the plain system box without
// owner (caption, text, OK; 1 when it answers OK). The password of a
// protected group file is asked for in the password window over the owner.
#pragma once

#include "macro/MacroPrompts.h"
#include "platform/win/WindowTypes.h"

class MacroPromptsMsgBox : public MacroPrompts {
public:
    explicit MacroPromptsMsgBox(win::HWND owner) : m_hOwner(owner) {}
    int Show(const MacroPrompt& prompt) override;
    std::optional<std::string> DecryptWithPassword(const std::filesystem::path& file) override;
    win::HWND GetOwner() const { return m_hOwner; }
    void SetOwner(win::HWND owner) { m_hOwner = owner; }
    // The language in use: a typed password is tried in its code page first.
    void SetLanguageIndex(int index) { m_LanguageIndex = index; }

private:
    win::HWND m_hOwner = nullptr;
    int m_LanguageIndex = 0;
};
