// The password window: a small modal window with a password edit, a "show
// password" box and OK / Cancel / close buttons. In its decrypt mode (the
// protected group import) OK decrypts the file with the typed password and
// closes only on success; a wrong password shows the tip and the window
// stays open for another try. Results of the modal loop: 1 OK, 2 cancel, 8
// the close button. The window deletes itself when it is destroyed.
#pragma once

#include <string>

#include "macro/PasswordDecryptor.h"
#include "platform/dui/UIlib.h"
#include "uikit/Language.h"

inline constexpr int kPasswordOk = 1;
inline constexpr int kPasswordCancel = 2;
inline constexpr int kPasswordClosed = 8;

class PassWordWnd : public DuiLib::WindowImplBase {
public:
    PassWordWnd();
    ~PassWordWnd() override;

    // `result` receives the plain text after a successful decryption (it
    // must live while the window runs). The typed password is tried in the
    // code page first (0: none), then in UTF-8.
    void SetDecrypt(const std::string& filePath, std::string* result, unsigned codePage = 0);

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"pwdWnd"; }
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    DuiLib::CDuiString GetSkinFile() override { return L"pwdWnd.xml"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

private:
    void Confirm();
    void ShowTip(bool visible);
    void RestoreTextQuery();

    PasswordDecryptor m_Decryptor;
    DuiLib::CDuiString m_Password; // the typed text
    std::string m_FilePath;
    std::string* m_pResult = nullptr;
    unsigned m_CodePage = 0;

    TextTable m_Texts;                                     // [MacroPopUI]
    DuiLib::IQueryControlText* m_pPreviousQuery = nullptr; // answers again once the window is gone
};
