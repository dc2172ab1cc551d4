// Desktop services that depend on the display: cursor position and shape,
// work area, double-click time, key state, tooltips, file dialogs and the
// plain message box. The
// UI host installs its implementation; without one, a headless default
// answers (cursor 0,0, a 1920x1080 work area, dialogs cancelled, message
// boxes answered IDOK).
#pragma once

#include "platform/win/WindowTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// How far below the pointer's tip a tooltip starts, clear of the pointer.
constexpr int kToolTipBelowPointer = 20;

// Pointer shapes (the system's cursor ids).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;

// The pointer shape the system shows over a window's frame for a hit-test
// code (the resize cursors on the edges and corners); 0 for the rest.
int CursorOfHitTest(LRESULT hitTest);

// One open or save dialog. Filters are pairs of description and patterns
// ("Config files", "*.Mouse.Config").
struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::wstring title;
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    std::wstring defaultExtension; // without the dot
    std::wstring initialFile;
    bool overwritePrompt = false;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual POINT GetCursorPos() = 0;
    virtual RECT GetWorkArea() = 0;
    virtual UINT GetDoubleClickTime() = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::wstring> FileDialog(const FileDialogRequest& request) = 0;
    virtual int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
    // The display's scale in percent (200 on a display that draws every
    // pixel of ours as two by two). Positions and sizes stay in the pixels
    // of ours everywhere; the host scales the drawing.
    virtual int GetScalePercent() { return 100; }
    // The pointer's shape (an IDC_ id) while it is over one of our windows.
    virtual void SetWindowCursor(HWND hwnd, int cursor) {
        (void)hwnd;
        (void)cursor;
    }
    // A window's tooltip: the text in a small box whose top-left corner is
    // at a screen point, kToolTipBelowPointer below the pointer's tip, shown
    // until hidden or shown again. A box that would leave the screen there
    // moves onto it (above the pointer at the bottom edge).
    virtual void ShowToolTip(HWND owner, POINT screenPt, const std::wstring& text) {
        (void)owner;
        (void)screenPt;
        (void)text;
    }
    virtual void HideToolTip(HWND owner) { (void)owner; }
    // Restores and raises the top-level window titled `title` of another
    // process; false when there is none (or the desktop cannot tell).
    virtual bool ActivateProcessWindow(int pid, const std::wstring& title) {
        (void)pid;
        (void)title;
        return false;
    }
};

// Installs the services (null restores the default).
void SetDesktopServices(std::shared_ptr<DesktopServices> services);
DesktopServices& Desktop();

bool GetCursorPos(POINT* pt);
bool GetWorkArea(RECT* rc);
UINT GetDoubleClickTime();
std::optional<std::wstring> GetOpenFileName(const FileDialogRequest& request);
std::optional<std::wstring> GetSaveFileName(const FileDialogRequest& request);
int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
int GetDisplayScalePercent();
void SetWindowCursor(HWND hwnd, int cursor);
void ShowToolTip(HWND owner, POINT screenPt, const std::wstring& text);
void HideToolTip(HWND owner);
bool ActivateProcessWindow(int pid, const std::wstring& title);

// Key state as the hosts saw it (virtual keys down now).
void SetKeyDown(UINT vk, bool down);
bool IsKeyDown(UINT vk);
// As GetKeyState: the high bit set while the key is down.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);

} // namespace win
