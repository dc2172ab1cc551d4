#include "macro/ui/MacroPromptsMsgBox.h"

#include "platform/win/Desktop.h"
#include "shell/uikit/MsgWnd.h"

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
    return 0;
}
