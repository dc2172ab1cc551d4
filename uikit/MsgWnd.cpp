/*
 * Implements the skinned message box. The style picks the skin, QueryControlText fills the skin's
 * texts from the current language, and the buttons close the window with 1 or 0. Both show
 * functions allocate the box, create it and only then set texts, because the named controls exist
 * only after Create has loaded the skin. The object owns itself: OnFinalMessage deletes it, so a
 * caller's pointer is no longer valid once the window is destroyed.
 */
#include "uikit/MsgWnd.h"

#include "core/Edition.h"
#include "platform/dui/core/Control.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/Language.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CMsgWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, CMsgWnd::OnClick)
DUI_END_MESSAGE_MAP()

CMsgWnd::CMsgWnd(int style, int quit) : m_nQuit(quit), m_nStyle(style) {}

CMsgWnd::~CMsgWnd() = default;

const wchar_t* CMsgWnd::SkinForStyle(int style) {
    if (style == 1)
        return L"msg.xml";
    if (!IsWrenfold()) {
        if (style == 2)
            return L"msg3.xml";
        if (style == 3)
            return L"msg4.xml";
    }
    return L"msg2.xml";
}

LPCTSTR CMsgWnd::GetWindowClassName() const {
    return L"MsgWnd";
}

CDuiString CMsgWnd::GetSkinFile() {
    return CDuiString(SkinForStyle(m_nStyle));
}

void CMsgWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // Deleting itself requires the object to have been made with new, as both show functions do.
    delete this;
}

LPCTSTR CMsgWnd::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    if (!lpstrId)
        return nullptr;
    const LanguageTexts& texts = CurrentLanguage();
    // The mouse table is searched before othersUI, so a key found in both takes the mouse text. A
    // key in neither returns null and leaves the skin's own text.
    for (const TextTable* table : {&texts.mouse, &texts.othersUI})
        if (const CDuiString* text = FindText(*table, lpstrId))
            return text->GetData();
    return nullptr;
}

void CMsgWnd::InitWindow() {
    // OnClick matches the close button by pointer, so it is looked up once the skin's controls
    // exist. A skin without "closebtn" leaves it null.
    m_pCloseBtn = m_pm.FindControl(L"closebtn");
}

void CMsgWnd::SetControlText(const wchar_t* name, const CDuiString& text) {
    if (text.IsEmpty())
        return;
    if (CControlUI* control = m_pm.FindControl(name))
        control->SetText(text);
}

void CMsgWnd::SetTitle(const CDuiString& text) {
    SetControlText(L"MessageTitle", text);
}

void CMsgWnd::SetMsg(const CDuiString& text) {
    SetControlText(L"MessageText", text);
}

void CMsgWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    // Wrenfold's box never ends the program.
    const bool quit = m_nQuit == 1 && !IsWrenfold();
    const CDuiString name = msg.pSender->GetName();
    if (msg.pSender == m_pCloseBtn) {
        // The value given to Close is the answer ShowMsgBox returns, 0 here. The quit message is
        // posted after the close.
        Close(0);
        if (quit)
            win::PostQuitMessage(0);
    } else if (name.CompareNoCase(L"confirm_btn") == 0) {
        Close(1);
        if (quit)
            win::PostQuitMessage(0);
    } else if (name.CompareNoCase(L"cancel_btn") == 0) {
        Close(0);
    }
}

LRESULT CMsgWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // Every system command gets the window system's own handling, which is
    // what the library's handler does here.
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CMsgWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    (void)wParam;
    (void)lParam;
    // A WM_CLOSE from outside, such as Alt+F4, answers 0. bHandled stays false, so the base class
    // still processes every message.
    bHandled = false;
    if (uMsg == win::WM_CLOSE)
        Close(0);
    return 0;
}

// --- the two ways to show it -------------------------------------------------------

int ShowMsgBox(HWND parent, const CDuiString& title, const CDuiString& text, int style,
               const CDuiString& confirm, const CDuiString& cancel) {
    // Quit flag 0: a box shown here never ends the program's message loop.
    auto* box = new CMsgWnd(style, 0);
    // A window whose skin does not load is destroyed again at once, and its
    // final message deletes the object.
    if (!box->Create(parent, L"msgwnd", win::WS_POPUP | win::WS_CLIPCHILDREN, win::WS_EX_TOOLWINDOW))
        return 0;
    box->CenterWindow();
    box->SetTitle(title);
    box->SetMsg(text);
    box->SetControlText(L"confirm_btn", confirm);
    box->SetControlText(L"cancel_btn", cancel);
    // The owner is told before ShowModal, which does not return until the box closes. Wrenfold and
    // boxes without an owner skip this.
    if (!IsWrenfold() && parent)
        win::PostMessage(parent, kMsgBoxPageEvent, 0, 0);
    // A failed Create returns 0 too, the same as cancel.
    return static_cast<int>(box->ShowModal());
}

CMsgWnd* ShowMsgBoxModeless(HWND parent, const CDuiString& title, const CDuiString& text,
                            const CDuiString& confirm, const CDuiString& cancel) {
    (void)confirm;
    // Style 0 always loads "msg2.xml", and the confirm caption is ignored.
    auto* box = new CMsgWnd(0, 0);
    // Unlike the modal box, this is a visible overlapped window with no tool-window style. The
    // returned pointer dies with the window.
    if (!box->Create(parent, L"msgwnd", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0))
        return nullptr;
    box->CenterWindow();
    box->SetTitle(title);
    box->SetMsg(text);
    box->SetControlText(L"cancel_btn", cancel);
    box->ShowWindow(true, true);
    return box;
}
