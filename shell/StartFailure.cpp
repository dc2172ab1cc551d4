#include "shell/StartFailure.h"

#include "platform/dui/UIlib.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "shell/WindowLanguage.h"
#include "uikit/FileErrorText.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

void ShowProgramFolderFailure(const std::filesystem::path& sharedTree, const std::filesystem::path& ownTree,
                              const std::filesystem::path& folder, const std::string& cause) {
    // The language a first start would have: the shipped Set.ini's (the
    // edition's own first).
    std::filesystem::path settings = ownTree / "Set.ini";
    std::error_code ec;
    if (!std::filesystem::exists(settings, ec))
        settings = sharedTree / "Set.ini";
    const int language = win::GetPrivateProfileInt(L"Set", L"Language", 0, settings);
    CurrentLanguage() = LoadLanguageFrom(language, sharedTree, ownTree);
    DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(sharedTree.string()).c_str());
    // The box names the cause the failed call gave ("...: No space left on
    // device"); the whole line, with the files it was copying, is on stderr.
    const std::wstring text = FillText(
        LanguageText(L"OthersUI", L"start_folder_failed").str(),
        {CurrentLanguage().windowName.str(), win::Utf8ToWide(folder.string()), FileErrorCause(cause)});
    ShowMsgBox(nullptr, LanguageText(L"OthersUI", L"msg_caption"), DuiLib::CDuiString(text), 0,
               DuiLib::CDuiString(), DuiLib::CDuiString());
}
