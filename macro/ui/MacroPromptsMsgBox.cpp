/*
 * Answers the macro store's prompts with the UI kit's boxes, choosing the box by the prompt's
 * kind, and asks for a protected file's password in a modal window that writes the decrypted text
 * back into a local string.
 */
#include "macro/ui/MacroPromptsMsgBox.h"

#include "macro/ui/PassWordWnd.h"
#include "platform/win/Desktop.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

int MacroPromptsMsgBox::Show(const MacroPrompt& prompt) {
    switch (prompt.kind) {
    case MacroPromptKind::ModalBox:
        return ShowMsgBox(m_hOwner, prompt.title, prompt.text, prompt.style, prompt.confirm, prompt.cancel);
    case MacroPromptKind::ModelessBox:
        ShowMsgBoxModeless(m_hOwner, prompt.title, prompt.text, prompt.confirm, prompt.cancel);
        return 0;
    case MacroPromptKind::SystemBox:
        return win::MessageBox(nullptr, prompt.text.str(), prompt.title.str(), win::MB_OK) == win::IDOK ? 1
                                                                                                        : 0;
    }
    // A kind outside the three handled cases answers 0, as a modeless box does.
    return 0;
}

std::optional<std::string> MacroPromptsMsgBox::DecryptWithPassword(const std::filesystem::path& file) {
    std::string plain;
    auto* window = new PassWordWnd;
    window->SetDecrypt(file.string(), &plain, LanguageCodePage(m_LanguageIndex));
    // A window that cannot be made deletes itself.
    constexpr win::DWORD kStyle = win::WS_POPUP | win::WS_VISIBLE | win::WS_CLIPSIBLINGS |
                                  win::WS_CLIPCHILDREN | win::WS_CAPTION | win::WS_SYSMENU;
    if (!window->Create(m_hOwner, L"PassWordWnd", kStyle, 0))
        return std::nullopt;
    window->CenterWindow();
    // ShowModal blocks until the window closes, so plain is still alive while the window writes
    // into it; any answer but kPasswordOk gives no value.
    if (window->ShowModal() != kPasswordOk)
        return std::nullopt;
    return plain;
}
