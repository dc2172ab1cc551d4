// The message box every page uses: a skinned window with a title, a
// message and its buttons ("confirm_btn" answers 1; "cancel_btn", the
// caption's "closebtn" and a window close answer 0). A question (style 1)
// shows both buttons, a notice (every other style) the confirm button
// alone. The skins' texts are language keys ("Tip", "MessageOK",
// "MessageCancel") the box looks up in the language in use; a caller's
// texts replace them. ShowMsgBox runs it modally; ShowMsgBoxModeless
// returns at once. The window deletes itself when it is destroyed.
#pragma once

#include "platform/dui/window/WindowImplBase.h"

// Posted to the owner (wParam 0, lParam 0) before a modal box runs.
inline constexpr DuiLib::UINT kMsgBoxPageEvent = 2063;

class CMsgWnd : public DuiLib::WindowImplBase {
public:
    // style chooses the skin (SkinForStyle); with the quit flag 1, confirm
    // and close also end the program's message loop.
    explicit CMsgWnd(int style = 0, int quit = 0);
    ~CMsgWnd() override;

    void SetQuitFlag(int quit) { m_nQuit = quit; }
    int GetQuitFlag() const { return m_nQuit; }
    int GetSkinStyle() const { return m_nStyle; }

    // Set "MessageTitle" / "MessageText" when the text is not empty.
    void SetTitle(const DuiLib::CDuiString& text);
    void SetMsg(const DuiLib::CDuiString& text);
    // Sets the text of a named control when the text is not empty and the
    // control exists.
    void SetControlText(const wchar_t* name, const DuiLib::CDuiString& text);

    // The skin of a style: Brisling 1 "msg.xml", 2 "msg3.xml", 3 "msg4.xml",
    // else "msg2.xml"; Wrenfold 1 "msg.xml", else "msg2.xml".
    static const wchar_t* SkinForStyle(int style);

    DUI_DECLARE_MESSAGE_MAP()

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 bool& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;
    // The skin's texts from the language in use, whatever window opened the box.
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

private:
    int m_nQuit = 0;
    int m_nStyle = 0;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
};

// Modal box over parent: returns 1 for "confirm_btn", 0 otherwise. Empty
// texts leave the skin's texts.
int ShowMsgBox(DuiLib::HWND parent, const DuiLib::CDuiString& title, const DuiLib::CDuiString& text,
               int style, const DuiLib::CDuiString& confirm, const DuiLib::CDuiString& cancel);

// Modeless notice ("msg2.xml") over parent; returns the window at once
// (null when it could not be created). Its one button keeps the skin's
// caption, the language's "MessageOK"; the confirm and cancel captions are
// not shown.
CMsgWnd* ShowMsgBoxModeless(DuiLib::HWND parent, const DuiLib::CDuiString& title,
                            const DuiLib::CDuiString& text, const DuiLib::CDuiString& confirm,
                            const DuiLib::CDuiString& cancel);
