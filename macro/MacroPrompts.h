// Every question and notice the macro store puts to the user goes through
// one MacroPrompts object that the macro page installs (it shows the UI
// kit's message box over the main window); tests install a recording fake.
// Without an installed object a prompt is written to the debugger output and
// answered with 0 (cancelled).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dui/string/CDuiString.h"

enum class MacroPromptKind {
    ModalBox,    // the UI kit's modal message box (ShowMsgBox) over the owner window
    ModelessBox, // the UI kit's modeless message box (ShowMsgBoxModeless)
    SystemBox,   // a plain system box without owner: caption, text, one OK button
};

struct MacroPrompt {
    MacroPromptKind kind = MacroPromptKind::ModalBox;
    int style = 0;            // skin style number of the UI kit's box
    std::wstring textKey;     // language key of the message ("Exceed"); empty for fixed texts
    DuiLib::CDuiString title; // texts as shown (taken from the store's language texts)
    DuiLib::CDuiString text;
    DuiLib::CDuiString confirm;
    DuiLib::CDuiString cancel;
};

class MacroPrompts {
public:
    virtual ~MacroPrompts() = default;
    // Shows the prompt; returns the user's answer (1 confirmed, 0 cancelled
    // or closed; a modeless box returns 0 at once).
    virtual int Show(const MacroPrompt& prompt) = 0;
    // Asks for the password of a protected group file (the password window)
    // and decrypts the file with it; a wrong password may be tried again.
    // The plain text, or nothing when the user gave up (cancel or close).
    virtual std::optional<std::string> DecryptWithPassword(const std::filesystem::path& file) {
        (void)file;
        return std::nullopt;
    }
};
