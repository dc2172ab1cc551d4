/*
 * Routes debug text to one installable sink, or to standard error when none is installed. The sink
 * is held by shared pointer: OutputDebugStringA copies the pointer under the mutex and calls the
 * sink outside it, so a sink replaced meanwhile stays alive until that call returns.
 */
#include "platform/win/Debug.h"

#include "platform/win/Text.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace win {

namespace {

std::mutex g_sinkMutex;
std::shared_ptr<const std::function<void(std::string_view)>> g_sink;

} // namespace

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = sink ? std::make_shared<const std::function<void(std::string_view)>>(std::move(sink)) : nullptr;
}

void OutputDebugStringA(std::string_view text) {
    std::shared_ptr<const std::function<void(std::string_view)>> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        (*sink)(text);
        return;
    }
    // One write per call, so that lines of different threads do not mix.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void OutputDebugString(std::wstring_view text) {
    OutputDebugStringA(WideToUtf8(text));
}

} // namespace win
