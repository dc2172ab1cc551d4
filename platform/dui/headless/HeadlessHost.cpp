/*
 * Keeps windows in memory. Each HWND's native side is a Window sink that records shows, moves,
 * titles, z-order, minimising, flashes, raises and invalidations in the host's per-window state
 * map. Desktop answers cursor, work area, dialog, tooltip and cursor-shape calls from host fields
 * and the queued test answers. Injected input becomes window messages posted to the UI thread's
 * queue, so nothing reaches a window until RunUntilIdle or AdvanceTime pumps the loop. Shared
 * fields are read and written under m_mutex, and idle actions run only once no message is pending.
 */
#include "platform/dui/headless/HeadlessHost.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/win/KeyCapture.h"
#include "platform/win/KeyboardLayout.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

namespace DuiLib {

// Each notification locks the host and updates the entry for its HWND; operator[] creates the
// entry if none exists yet.
class CHeadlessHost::Window : public win::WindowSink {
public:
    // The entry starts from the window's current rectangle, title and topmost flag, so it reads as
    // placed and titled before any OnMove or OnText arrives.
    Window(CHeadlessHost& host, HWND hwnd) : m_host(host), m_hwnd(hwnd) {
        std::lock_guard lock(m_host.m_mutex);
        auto& st = m_host.m_windows[hwnd];
        win::GetWindowRect(hwnd, &st.rect);
        st.title = win::GetWindowText(hwnd);
        st.topmost = win::IsTopmost(hwnd);
    }
    void OnShow(bool visible, bool activate) override {
        std::lock_guard lock(m_host.m_mutex);
        auto& st = m_host.m_windows[m_hwnd];
        st.visible = visible;
        // Activation is sticky: hiding the window later does not clear it, so the state tells
        // whether the window was ever activated.
        if (activate)
            st.activated = true;
    }
    void OnMove(const RECT& rect) override {
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_windows[m_hwnd].rect = rect;
    }
    void OnZOrder(bool topmost) override {
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_windows[m_hwnd].topmost = topmost;
    }
    void OnText(const std::wstring& title) override {
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_windows[m_hwnd].title = title;
    }
    void OnMinimize(bool minimized) override {
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_windows[m_hwnd].minimized = minimized;
    }
    void OnFlash() override {
        std::lock_guard lock(m_host.m_mutex);
        ++m_host.m_windows[m_hwnd].flashes;
    }
    void OnRaise() override {
        std::lock_guard lock(m_host.m_mutex);
        ++m_host.m_windows[m_hwnd].raises;
    }
    void OnInvalidate(const RECT* rect) override {
        std::lock_guard lock(m_host.m_mutex);
        HeadlessWindowState& state = m_host.m_windows[m_hwnd];
        ++state.invalidations;
        // A null rectangle means the whole window and is recorded as an empty RECT, as
        // lastInvalidated documents.
        state.lastInvalidated = rect ? *rect : RECT{};
    }
    void OnDestroy() override {
        std::lock_guard lock(m_host.m_mutex);
        // Once the entry is erased, GetWindowState returns a default state for this HWND.
        m_host.m_windows.erase(m_hwnd);
    }

private:
    CHeadlessHost& m_host;
    HWND m_hwnd;
};

class CHeadlessHost::Desktop : public win::DesktopServices {
public:
    explicit Desktop(CHeadlessHost& host) : m_host(host) {}
    POINT GetCursorPos() override {
        std::lock_guard lock(m_host.m_mutex);
        return m_host.m_cursor;
    }
    RECT GetWorkArea() override {
        std::lock_guard lock(m_host.m_mutex);
        return m_host.m_workArea;
    }
    // Fixed double-click interval, in milliseconds.
    UINT GetDoubleClickTime() override { return 500; }
    std::optional<std::wstring> FileDialog(const win::FileDialogRequest& request) override {
        std::lock_guard lock(m_host.m_mutex);
        // The request is logged before it is answered, so FileDialogRequests also lists dialogs
        // that found no queued answer and were cancelled.
        m_host.m_fileRequests.push_back(request);
        if (m_host.m_fileAnswers.empty())
            return std::nullopt;
        auto answer = m_host.m_fileAnswers.front();
        m_host.m_fileAnswers.pop_front();
        return answer;
    }
    int MessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_messageBoxTexts.push_back(text);
        // With no queued answer the box acts as if OK were pressed.
        if (m_host.m_messageBoxAnswers.empty())
            return win::IDOK;
        int answer = m_host.m_messageBoxAnswers.front();
        m_host.m_messageBoxAnswers.pop_front();
        return answer;
    }
    void SetWindowCursor(HWND hwnd, int cursor) override {
        std::lock_guard lock(m_host.m_mutex);
        // operator[] here creates an entry for a window the sink never saw.
        m_host.m_windows[hwnd].cursor = cursor;
    }
    void ShowToolTip(HWND owner, POINT screenPt, const std::wstring& text) override {
        std::lock_guard lock(m_host.m_mutex);
        auto& state = m_host.m_windows[owner];
        state.toolTip = text;
        state.toolTipPos = screenPt;
    }
    void HideToolTip(HWND owner) override {
        std::lock_guard lock(m_host.m_mutex);
        // Unlike showing a tooltip, hiding one never creates an entry.
        if (auto it = m_host.m_windows.find(owner); it != m_host.m_windows.end())
            it->second.toolTip.clear();
    }

private:
    CHeadlessHost& m_host;
};

// Without a display (or a display host) windows live in memory.
const bool kFallbackHostRegistered = [] {
    // Runs during static initialisation, so the factory is registered without any call from
    // elsewhere.
    RegisterFallbackHostFactory(
        []() -> std::shared_ptr<IUIHost> { return std::make_shared<CHeadlessHost>(); });
    return true;
}();

CHeadlessHost::CHeadlessHost() : m_desktop(std::make_shared<Desktop>(*this)) {}

CHeadlessHost::~CHeadlessHost() {
    // Only a host that installed the manual clock removes it, so a host made by the fallback
    // factory leaves the process clock alone.
    if (m_manualClock)
        win::SetMessageClock(nullptr);
}

std::shared_ptr<CHeadlessHost> CHeadlessHost::Install(bool manualClock) {
    auto host = std::make_shared<CHeadlessHost>();
    host->m_manualClock = manualClock;
    if (manualClock) {
        CHeadlessHost* raw = host.get();
        // The clock holds a raw pointer; the destructor clears the clock whenever it was set, so
        // the clock does not outlive the host.
        win::SetMessageClock([raw] { return raw->m_now.load(); });
    }
    std::weak_ptr<CHeadlessHost> weak = host;
    // The handler holds a weak pointer, so it does not keep the host alive; once the host is gone
    // it reports nothing run.
    win::SetThreadIdleHandler([weak] {
        auto h = weak.lock();
        return h && h->RunIdleAction();
    });
    win::SetDesktopServices(host->m_desktop);
    SetUIHost(host);
    return host;
}

std::unique_ptr<win::WindowSink> CHeadlessHost::CreateNativeWindow(HWND hwnd, CPaintManagerUI* manager) {
    (void)manager;
    // manager is not used: this window keeps state and paints nothing itself.
    return std::make_unique<Window>(*this, hwnd);
}

std::wstring CHeadlessHost::GetClipboardText() {
    std::lock_guard lock(m_mutex);
    return m_clipboard;
}

void CHeadlessHost::SetClipboardText(const std::wstring& text) {
    std::lock_guard lock(m_mutex);
    m_clipboard = text;
}

void CHeadlessHost::SetTrayIcon(const TrayIconState& state) {
    std::lock_guard lock(m_mutex);
    // Icons are keyed by owner and id: a match is replaced in place, otherwise the icon is
    // appended.
    for (auto& t : m_tray) {
        if (t.owner == state.owner && t.id == state.id) {
            t = state;
            return;
        }
    }
    m_tray.push_back(state);
}

void CHeadlessHost::RemoveTrayIcon(HWND owner, UINT id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tray, [&](const TrayIconState& t) { return t.owner == owner && t.id == id; });
}

std::vector<TrayIconState> CHeadlessHost::GetTrayIcons() const {
    std::lock_guard lock(m_mutex);
    return m_tray;
}

bool CHeadlessHost::TrayEvent(UINT id, UINT mouseMessage) {
    TrayIconState icon;
    {
        std::lock_guard lock(m_mutex);
        // Matched by id alone, so when two owners use the same id the one added first gets the
        // event.
        auto it =
            std::find_if(m_tray.begin(), m_tray.end(), [&](const TrayIconState& t) { return t.id == id; });
        if (it == m_tray.end())
            return false;
        // A copy is taken so the post happens after the lock is released.
        icon = *it;
    }
    // The icon id goes in wParam and the mouse message in lParam.
    return win::PostMessage(icon.owner, icon.callbackMessage, icon.id, static_cast<LPARAM>(mouseMessage));
}

void CHeadlessHost::PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    // A disabled window (the owner of a modal one) gets no input.
    if (!win::IsWindowEnabled(hwnd))
        return;
    // The cursor follows injected mouse input in screen coordinates: client (10,5) in a window
    // whose client origin is at (100,200) sets it to (110,205).
    POINT screen{x, y};
    win::ClientToScreen(hwnd, &screen);
    {
        std::lock_guard lock(m_mutex);
        m_cursor = screen;
    }
    // Client coordinates go in lParam, the held-button mask in wParam.
    win::PostMessage(hwnd, msg, keys, win::MAKELPARAM(x, y));
}

void CHeadlessHost::MouseMove(HWND hwnd, int x, int y) {
    PostMouse(hwnd, win::WM_MOUSEMOVE, x, y, m_buttons);
}

void CHeadlessHost::LeftDown(HWND hwnd, int x, int y) {
    // m_buttons keeps MK_LBUTTON for later calls, so a MouseMove between LeftDown and LeftUp
    // carries the held button.
    m_buttons |= MK_LBUTTON;
    PostMouse(hwnd, win::WM_LBUTTONDOWN, x, y, m_buttons);
}

void CHeadlessHost::LeftUp(HWND hwnd, int x, int y) {
    // The complement is taken at WPARAM width, so only the left-button bit is cleared.
    m_buttons &= ~static_cast<WPARAM>(MK_LBUTTON);
    PostMouse(hwnd, win::WM_LBUTTONUP, x, y, m_buttons);
}

void CHeadlessHost::Click(HWND hwnd, int x, int y) {
    MouseMove(hwnd, x, y);
    LeftDown(hwnd, x, y);
    LeftUp(hwnd, x, y);
}

void CHeadlessHost::DoubleClick(HWND hwnd, int x, int y) {
    Click(hwnd, x, y);
    // After the first click the double-click message arrives with the button held, then a final
    // release: down, up, double-click, up.
    m_buttons |= MK_LBUTTON;
    PostMouse(hwnd, win::WM_LBUTTONDBLCLK, x, y, m_buttons);
    LeftUp(hwnd, x, y);
}

void CHeadlessHost::RightClick(HWND hwnd, int x, int y) {
    MouseMove(hwnd, x, y);
    // Passes its own masks and leaves m_buttons untouched, so these two messages do not report a
    // held left button.
    PostMouse(hwnd, win::WM_RBUTTONDOWN, x, y, MK_RBUTTON);
    PostMouse(hwnd, win::WM_RBUTTONUP, x, y, 0);
}

void CHeadlessHost::Wheel(HWND hwnd, int x, int y, int delta) {
    POINT screen{x, y};
    win::ClientToScreen(hwnd, &screen);
    // The delta sits in wParam's high word and the position in screen coordinates in lParam.
    win::PostMessage(hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, delta),
                     win::MAKELPARAM(screen.x, screen.y));
}

void CHeadlessHost::MouseHover(HWND hwnd, int x, int y) {
    PostMouse(hwnd, win::WM_MOUSEHOVER, x, y, m_buttons);
}

void CHeadlessHost::MouseLeave(HWND hwnd) {
    if (win::IsWindowEnabled(hwnd))
        win::PostMessage(hwnd, win::WM_MOUSELEAVE, 0, 0);
}

namespace {
// The key event of a virtual key with its scan code from the keyboard layout.
win::KeyEvent MakeKeyEvent(UINT message, UINT vk) {
    const std::uint32_t sc = win::keyboardLayout().ScanCodeFromVirtualKey(vk);
    // The low byte is the scan code; a high byte of 0xE0 marks an extended key, so 0xE04B gives
    // scan code 0x4B, extended.
    return win::KeyEvent{message, vk, sc & 0xFF, (sc & 0xFF00) == 0xE000};
}
LPARAM KeyLParam(const win::KeyEvent& e, bool up) {
    // Repeat count 1 in the low word, scan code from bit 16, extended flag at bit 24; scan code
    // 0x1E, not extended, gives 0x001E0001 for a press.
    std::uint32_t v = 1u | (e.scanCode << 16) | (e.extended ? (1u << 24) : 0u);
    if (up)
        v |= 0xC0000000u;
    return static_cast<LPARAM>(v);
}
} // namespace

void CHeadlessHost::KeyDown(HWND hwnd, UINT vk) {
    win::KeyEvent event = MakeKeyEvent(win::WM_KEYDOWN, vk);
    // The key state changes before capture is asked, so a swallowed key or one aimed at a disabled
    // window still counts as down.
    win::SetKeyDown(vk, true);
    if (win::DeliverKeyEvent(event) || !win::IsWindowEnabled(hwnd))
        return;
    win::PostMessage(hwnd, win::WM_KEYDOWN, vk, KeyLParam(event, false));
}

void CHeadlessHost::KeyUp(HWND hwnd, UINT vk) {
    win::KeyEvent event = MakeKeyEvent(win::WM_KEYUP, vk);
    win::SetKeyDown(vk, false);
    if (win::DeliverKeyEvent(event) || !win::IsWindowEnabled(hwnd))
        return;
    win::PostMessage(hwnd, win::WM_KEYUP, vk, KeyLParam(event, true));
}

void CHeadlessHost::KeyPress(HWND hwnd, UINT vk) {
    KeyDown(hwnd, vk);
    KeyUp(hwnd, vk);
}

void CHeadlessHost::Text(HWND hwnd, std::wstring_view text) {
    for (wchar_t c : text)
        win::PostMessage(hwnd, win::WM_CHAR, static_cast<WPARAM>(c), 1);
}

void CHeadlessHost::QueueFileDialogAnswer(std::optional<std::wstring> path) {
    std::lock_guard lock(m_mutex);
    m_fileAnswers.push_back(std::move(path));
}

void CHeadlessHost::QueueMessageBoxAnswer(int answer) {
    std::lock_guard lock(m_mutex);
    m_messageBoxAnswers.push_back(answer);
}

std::vector<win::FileDialogRequest> CHeadlessHost::FileDialogRequests() const {
    std::lock_guard lock(m_mutex);
    return m_fileRequests;
}

std::vector<std::wstring> CHeadlessHost::MessageBoxTexts() const {
    std::lock_guard lock(m_mutex);
    return m_messageBoxTexts;
}

void CHeadlessHost::QueueIdleAction(std::function<void()> action) {
    {
        std::lock_guard lock(m_mutex);
        m_idleActions.push_back(std::move(action));
    }
    // Waking every queue lets a loop blocked waiting for messages reach its idle point and run the
    // action.
    win::WakeAllMessageQueues();
}

bool CHeadlessHost::RunIdleAction() {
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        if (m_idleActions.empty())
            return false;
        // The action is taken out under the lock and run after it is released, so it can queue
        // further actions or call locking host methods without deadlock on the non-recursive
        // mutex.
        action = std::move(m_idleActions.front());
        m_idleActions.pop_front();
    }
    action();
    return true;
}

int CHeadlessHost::RunUntilIdle() {
    int dispatched = 0;
    for (;;) {
        MSG msg;
        if (win::PeekMessage(msg, true)) {
            if (msg.message == win::WM_QUIT) {
                // WM_QUIT is posted again so the message loop that runs next still sees it and
                // exits; stepping stops there.
                win::PostQuitMessage(static_cast<int>(msg.wParam));
                return dispatched;
            }
            // The paint manager may take the message first; both taken and dispatched messages are
            // counted.
            if (!CPaintManagerUI::TranslateMessage(&msg))
                win::DispatchMessage(msg);
            ++dispatched;
            continue;
        }
        // An idle action runs only when the queue is empty, and messages it posts are handled
        // before the next action.
        if (RunIdleAction())
            continue;
        return dispatched;
    }
}

void CHeadlessHost::AdvanceTime(unsigned ms) {
    m_now += ms;
    // Waking the queues lets timers due at the new time be noticed by the pump that follows.
    win::WakeAllMessageQueues();
    RunUntilIdle();
}

HeadlessWindowState CHeadlessHost::GetWindowState(HWND hwnd) const {
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(hwnd);
    // An unknown or destroyed window gives a default state.
    return it == m_windows.end() ? HeadlessWindowState{} : it->second;
}

bool CHeadlessHost::RenderWindowToPng(HWND hwnd, const std::string& path) {
    return IUIHost::RenderWindowToPng(hwnd, path);
}

} // namespace DuiLib
