#include "platform/dui/host/UIHost.h"

#include "platform/dui/core/PaintManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace DuiLib {
namespace {
std::mutex g_hostMutex;
std::shared_ptr<IUIHost> g_host;
HostFactory g_displayFactory;
// Set by a static object of the headless host, before main: constant
// initialised, so its order against that object does not matter.
std::atomic<FallbackHostFactory> g_fallbackFactory{nullptr};
// The host (and the platform services it installed) ends before the
// process's static objects do: the services' registrations are such objects,
// and a host ending after them would hand its services back to them.
void ReleaseHostAtExit() {
    std::shared_ptr<IUIHost> host;
    {
        std::lock_guard lock(g_hostMutex);
        host.swap(g_host);
    }
    host.reset();
}

// Registered once, when the first host is kept: functions registered with
// atexit run before the static objects built before them are destroyed.
void KeepUntilExit(std::shared_ptr<IUIHost> host) {
    static std::once_flag registered;
    if (host)
        std::call_once(registered, [] { std::atexit(&ReleaseHostAtExit); });
    std::lock_guard lock(g_hostMutex);
    g_host = std::move(host);
}

} // namespace

bool IUIHost::RenderWindowToPng(HWND hwnd, const std::string& path) {
    CPaintManagerUI* pm = FindPaintManager(hwnd);
    return pm && pm->RenderToPng(path);
}

IUIHost& UIHost() {
    std::shared_ptr<IUIHost> host;
    HostFactory factory;
    {
        std::lock_guard lock(g_hostMutex);
        if (g_host)
            return *g_host;
        factory = g_displayFactory;
    }
    const char* wanted = std::getenv("DUI_HOST");
    const char* display = std::getenv("DISPLAY");
    const bool headless =
        (wanted && std::strcmp(wanted, "headless") == 0) || !display || !*display || !factory;
    if (!headless)
        host = factory();
    if (!host) {
        const FallbackHostFactory fallback = g_fallbackFactory.load();
        if (!fallback) {
            std::fprintf(stderr, "dui: no UI host is linked into the program\n");
            std::abort();
        }
        host = fallback();
    }
    {
        std::lock_guard lock(g_hostMutex);
        if (g_host)
            return *g_host;
    }
    KeepUntilExit(host);
    std::lock_guard lock(g_hostMutex);
    return *g_host;
}

void SetUIHost(std::shared_ptr<IUIHost> host) {
    KeepUntilExit(std::move(host));
}

void RegisterDisplayHostFactory(HostFactory factory) {
    std::lock_guard lock(g_hostMutex);
    g_displayFactory = std::move(factory);
}

void RegisterFallbackHostFactory(FallbackHostFactory factory) {
    g_fallbackFactory.store(factory);
}

CPaintManagerUI* FindPaintManager(HWND hwnd) {
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
        if (pm->GetPaintWindow() == hwnd)
            return pm;
    return nullptr;
}

} // namespace DuiLib
