/*
 * Writes a timing log of window maps and painted frames when DUI_FRAME_LOG names a file. Get opens
 * the file once per process, and Map and Frame append lines of monotonic nanoseconds, event,
 * window class and, for frames, a control count from VisibleControls.
 */
#include "platform/dui/gtk/GtkFrameLog.h"

#include "platform/dui/core/Container.h"
#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace DuiLib::gtk {
namespace {

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string ClassOf(win::HWND hwnd) {
    std::string cls = win::WideToUtf8(win::GetClassName(hwnd));
    // One word per field.
    for (char& c : cls)
        if (c == ' ' || c == '\n' || c == '\t')
            c = '_';
    // An empty class becomes "-" so that every line keeps the same number of fields.
    return cls.empty() ? std::string("-") : cls;
}

int CountShown(CControlUI* control, const RECT& client) {
    if (!control || !control->IsVisible())
        return 0;
    const RECT& pos = control->GetPos();
    // Counts a control that has area and overlaps the client rectangle; its children are searched
    // either way, but an invisible control hides its whole subtree.
    int count = pos.right > pos.left && pos.bottom > pos.top && pos.left < client.right &&
                        pos.right > client.left && pos.top < client.bottom && pos.bottom > client.top
                    ? 1
                    : 0;
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer")))
        for (int i = 0; i < container->GetCount(); ++i)
            count += CountShown(container->GetItemAt(i), client);
    return count;
}

} // namespace

FrameLog* FrameLog::Get() {
    // Built on the first call only; an unset or empty variable or a failed open keeps logging off
    // for the process, so callers must check for null.
    static const std::unique_ptr<FrameLog> log = []() -> std::unique_ptr<FrameLog> {
        const char* path = std::getenv("DUI_FRAME_LOG");
        if (!path || !*path)
            return nullptr;
        // O_APPEND puts every write at the end even when others write to the file; 0600 keeps the
        // file to its owner.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "frame log %s: cannot open it (errno %d)\n", path, errno);
            return nullptr;
        }
        return std::make_unique<FrameLog>(fd);
    }();
    return log.get();
}

FrameLog::~FrameLog() {
    ::close(m_fd);
}

void FrameLog::Map(win::HWND hwnd) {
    Write(std::to_string(MonotonicNs()) + " map " + ClassOf(hwnd) + "\n");
}

void FrameLog::Frame(win::HWND hwnd, int controls) {
    Write(std::to_string(MonotonicNs()) + " frame " + ClassOf(hwnd) + " " + std::to_string(controls) + "\n");
}

int FrameLog::VisibleControls(const CPaintManagerUI& manager) {
    RECT client{};
    win::GetClientRect(manager.GetPaintWindow(), &client);
    return CountShown(manager.GetRoot(), client);
}

void FrameLog::Write(const std::string& line) {
    // One write per line: lines of several windows never interleave.
    const ssize_t n = ::write(m_fd, line.data(), line.size());
    (void)n;
}

} // namespace DuiLib::gtk
