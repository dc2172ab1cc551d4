/*
 * Keeps a process-wide, mutex-guarded list of key-capture callbacks in the order they were added.
 * Delivery copies the list under the lock and calls the callbacks without it. Each entry is a
 * shared pointer with an active flag, so removal takes effect even for a delivery that already
 * holds its copy.
 */
#include "platform/win/KeyCapture.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace win {
namespace {

struct Capture {
    int id;
    std::function<bool(const KeyEvent&)> callback;
    // Cleared by RemoveKeyCapture, so a delivery still holding this entry skips it.
    std::atomic<bool> active{true};
};

struct Captures {
    std::mutex lock;
    std::vector<std::shared_ptr<Capture>> list;
    int nextId = 1;
};

Captures& captures() {
    // A function-local static, created on first use.
    static Captures c;
    return c;
}

} // namespace

int AddKeyCapture(std::function<bool(const KeyEvent&)> capture) {
    Captures& c = captures();
    std::lock_guard<std::mutex> guard(c.lock);
    auto entry = std::make_shared<Capture>();
    // Ids start at 1 and are never reused.
    entry->id = c.nextId++;
    entry->callback = std::move(capture);
    c.list.push_back(entry);
    return entry->id;
}

void RemoveKeyCapture(int id) {
    Captures& c = captures();
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto it = c.list.begin(); it != c.list.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->active = false;
            c.list.erase(it);
            return;
        }
    }
}

bool DeliverKeyEvent(const KeyEvent& event) {
    std::vector<std::shared_ptr<Capture>> snapshot;
    {
        Captures& c = captures();
        std::lock_guard<std::mutex> guard(c.lock);
        // Captures added during this delivery are not in the copy, so this delivery does not call
        // them.
        snapshot = c.list;
    }
    // Called without the lock, so a capture may add or remove captures.
    for (const auto& capture : snapshot) {
        // The active flag is read just before each call, so a capture that an earlier capture
        // removed is skipped. The first capture to return true ends the delivery.
        if (capture->active && capture->callback && capture->callback(event))
            return true;
    }
    return false;
}

} // namespace win
