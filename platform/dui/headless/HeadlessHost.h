// The headless host: windows without a display. Tests inject input (mouse
// move, press, release, wheel, keys, text) as queued window messages, answer
// file dialogs and message boxes in advance, queue actions that run when the
// UI thread's loop would otherwise wait (also inside nested modal loops),
// step the loop until idle, move a manual clock for timers, and render any
// window to PNG.
#pragma once

#include "platform/dui/host/UIHost.h"
#include "platform/win/Desktop.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace DuiLib {

// What the headless native window of one HWND has seen.
struct HeadlessWindowState {
    bool visible = false;
    bool activated = false;
    bool minimized = false;
    bool topmost = false;
    RECT rect{};
    std::wstring title;
    int invalidations = 0;
    RECT lastInvalidated{}; // the last invalidation's rectangle (empty: the whole window)
    int flashes = 0;
    int raises = 0;
    int cursor = 0;       // the pointer shape set over the window (IDC_ id)
    std::wstring toolTip; // the tooltip shown for the window, empty when none
    POINT toolTipPos{};   // where (screen coordinates)
};

class CHeadlessHost : public IUIHost {
public:
    CHeadlessHost();
    ~CHeadlessHost() override;

    // Creates a headless host and makes it the UI host and the desktop
    // services of the process; with manualClock the message clock only moves
    // through AdvanceTime.
    static std::shared_ptr<CHeadlessHost> Install(bool manualClock = true);

    const char* GetName() const override { return "headless"; }
    std::unique_ptr<win::WindowSink> CreateNativeWindow(HWND hwnd, CPaintManagerUI* manager) override;
    std::wstring GetClipboardText() override;
    void SetClipboardText(const std::wstring& text) override;
    void SetTrayIcon(const TrayIconState& state) override;
    void RemoveTrayIcon(HWND owner, UINT id) override;
    // A notification area is there unless a test takes it away.
    bool TrayAvailable() override { return m_trayAvailable; }
    void SetTrayAvailable(bool available) { m_trayAvailable = available; }

    // Input, in client coordinates of the window; queued like real input.
    void MouseMove(HWND hwnd, int x, int y);
    void LeftDown(HWND hwnd, int x, int y);
    void LeftUp(HWND hwnd, int x, int y);
    void Click(HWND hwnd, int x, int y); // move, press, release
    void DoubleClick(HWND hwnd, int x, int y);
    void RightClick(HWND hwnd, int x, int y);
    void Wheel(HWND hwnd, int x, int y, int delta);
    // The pointer rests over the window, or leaves it.
    void MouseHover(HWND hwnd, int x, int y);
    void MouseLeave(HWND hwnd);
    // A key goes through key capture first; a swallowed key never reaches
    // the window.
    void KeyDown(HWND hwnd, UINT vk);
    void KeyUp(HWND hwnd, UINT vk);
    void KeyPress(HWND hwnd, UINT vk);
    void Text(HWND hwnd, std::wstring_view text);
    // A tray icon event: the icon's callback message with the mouse message.
    bool TrayEvent(UINT id, UINT mouseMessage);

    // Answers for dialogs, used in order; an empty optional cancels.
    void QueueFileDialogAnswer(std::optional<std::wstring> path);
    void QueueMessageBoxAnswer(int answer);
    std::vector<win::FileDialogRequest> FileDialogRequests() const;
    std::vector<std::wstring> MessageBoxTexts() const;

    // Runs when the calling (UI) thread would wait for messages; one action
    // per idle point, in order.
    void QueueIdleAction(std::function<void()> action);
    // Handles messages, sends and idle actions until none are left; returns
    // the number of messages dispatched.
    int RunUntilIdle();
    // Moves the manual clock and runs until idle (timers that became due fire).
    void AdvanceTime(unsigned ms);
    std::uint64_t Now() const { return m_now; }

    void SetCursorPos(POINT pt) { m_cursor = pt; }
    void SetWorkArea(RECT rc) { m_workArea = rc; }

    HeadlessWindowState GetWindowState(HWND hwnd) const;
    std::vector<TrayIconState> GetTrayIcons() const;
    bool RenderWindowToPng(HWND hwnd, const std::string& path) override;

private:
    class Window;
    class Desktop;
    friend class Window;
    friend class Desktop;
    void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys);
    bool RunIdleAction();

    mutable std::mutex m_mutex;
    std::atomic<std::uint64_t> m_now{1000};
    bool m_manualClock = false;
    std::shared_ptr<Desktop> m_desktop;
    std::wstring m_clipboard;
    std::vector<TrayIconState> m_tray;
    std::atomic<bool> m_trayAvailable{true};
    std::deque<std::function<void()>> m_idleActions;
    std::deque<std::optional<std::wstring>> m_fileAnswers;
    std::deque<int> m_messageBoxAnswers;
    std::vector<win::FileDialogRequest> m_fileRequests;
    std::vector<std::wstring> m_messageBoxTexts;
    std::map<HWND, HeadlessWindowState> m_windows;
    POINT m_cursor{};
    RECT m_workArea{0, 0, 1920, 1040};
    WPARAM m_buttons = 0;
};

} // namespace DuiLib
