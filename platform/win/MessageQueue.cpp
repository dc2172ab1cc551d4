/*
 * Keeps one queue per thread in a registry keyed by thread id. A queue is made on the thread's
 * first use and unregistered when the thread ends. Posts from any thread are appended to the queue
 * of the window's thread under its mutex, and that queue is then woken. Sends are parked as shared
 * requests that the owning thread runs inside GetMessage, PeekMessage or ProcessPendingSends while
 * the sender blocks on the request's own condition. GetMessage serves posted messages and quit
 * first, gives a native loop one turn before a due timer, then runs the idle handler, then sleeps.
 * All times come from MessageClockNow.
 */
#include "platform/win/MessageQueue.h"

#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace win {
namespace {

// Shared by the sender and the owning queue. The sender waits until done is set, so a request
// taken out of sends without Finish being called would block its sender for good.
struct SendRequest {
    std::function<LRESULT()> task; // set: run this instead of the procedure
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;

    void Finish(LRESULT value) {
        std::lock_guard lock(mutex);
        result = value;
        done = true;
        cv.notify_all();
    }
};

// due is an absolute MessageClockNow time in milliseconds. elapse is used to re-arm the timer each
// time it is taken. A timer is identified by the pair hwnd and id.
struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    std::uint64_t due = 0;
};

// wakeCount counts calls to Wake, so a GetMessage that compares it with the value it saw can tell
// that a wake arrived between its last check and its sleep.
struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SendRequest>> sends;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    std::uint64_t wakeCount = 0;
    std::function<bool()> idleHandler;
    NativeWaitHooks nativeHooks;

    // The native wake hook is copied under the lock and called after the lock is released, so the
    // hook runs without the queue's mutex held.
    void Wake() {
        std::function<void()> nativeWake;
        {
            std::lock_guard lock(mutex);
            ++wakeCount;
            nativeWake = nativeHooks.wake;
        }
        cv.notify_all();
        if (nativeWake)
            nativeWake();
    }

    ~ThreadQueue() {
        // Senders must not wait for a thread that is gone.
        for (auto& s : sends)
            s->Finish(0);
    }
};

// A registry entry is removed at thread exit. Callers that copied the shared_ptr keep the queue
// itself alive.
std::mutex g_registryMutex;
std::map<std::thread::id, std::shared_ptr<ThreadQueue>> g_queues;

std::mutex g_clockMutex;
// Empty means the steady clock is used.
std::function<std::uint64_t()> g_clock;

// A thread_local owner whose destructor runs at thread exit and unregisters the queue. After that,
// posts to that thread's windows find no queue and fail.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue)
            return;
        std::lock_guard lock(g_registryMutex);
        g_queues.erase(std::this_thread::get_id());
    }
};

// Registration happens on the thread's first call. Until then, another thread's QueueOf for this
// thread returns null.
ThreadQueue& CurrentQueue() {
    thread_local QueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>();
        std::lock_guard lock(g_registryMutex);
        g_queues[std::this_thread::get_id()] = holder.queue;
    }
    return *holder.queue;
}

// For the calling thread the queue is created first, so posting to one's own window always finds
// it. Other threads are found only after they have used their queue.
std::shared_ptr<ThreadQueue> QueueOf(std::thread::id thread) {
    if (thread == std::this_thread::get_id())
        CurrentQueue();
    std::lock_guard lock(g_registryMutex);
    auto it = g_queues.find(thread);
    return it == g_queues.end() ? nullptr : it->second;
}

// Null for a destroyed window, or for a window whose thread has no registered queue.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return nullptr;
    return QueueOf(GetWindowThread(hwnd));
}

bool CustomClock() {
    std::lock_guard lock(g_clockMutex);
    return static_cast<bool>(g_clock);
}

// Stamps the target window and the current time, truncated to DWORD. The queue is woken after its
// mutex is released.
bool Enqueue(HWND hwnd, MSG msg) {
    auto q = QueueOfWindow(hwnd);
    if (!q)
        return false;
    msg.hwnd = hwnd;
    msg.time = static_cast<DWORD>(MessageClockNow());
    {
        std::lock_guard lock(q->mutex);
        q->posted.push_back(std::move(msg));
    }
    q->Wake();
    return true;
}

// There are three routes: a broadcast to each top-level window (one without a parent), a thread
// message to the calling thread when hwnd is null, or the one window's queue.
bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<void> payload) {
    if (hwnd == HWND_BROADCAST) {
        bool any = false;
        for (HWND h : EnumWindows()) {
            if (GetParent(h) != nullptr)
                continue;
            // Each copy holds the same payload pointer, so the payload lives until the last copy
            // is released. The broadcast is true when at least one window accepted its copy.
            MSG msg{h, message, wParam, lParam, 0, {}, payload};
            any = Enqueue(h, std::move(msg)) || any;
        }
        return any;
    }
    if (hwnd == nullptr) {
        ThreadQueue& q = CurrentQueue();
        MSG msg{nullptr, message,           wParam, lParam, static_cast<DWORD>(MessageClockNow()),
                {},      std::move(payload)};
        {
            std::lock_guard lock(q.mutex);
            q.posted.push_back(std::move(msg));
        }
        q.Wake();
        return true;
    }
    MSG msg{hwnd, message, wParam, lParam, 0, {}, std::move(payload)};
    return Enqueue(hwnd, std::move(msg));
}

// The timer that has been due longest at `now`, or null; the queue's
// mutex is held.
Timer* EarliestDueTimer(ThreadQueue& q, std::uint64_t now) {
    // The strict less-than keeps the first of equal deadlines in vector order. Example: at now 95,
    // timers due 100 and 90 give the one due 90, since 100 is not yet due.
    Timer* best = nullptr;
    for (auto& t : q.timers)
        if (t.due <= now && (!best || t.due < best->due))
            best = &t;
    return best;
}

// Takes a posted message or, with `timers`, a due timer; false when
// nothing is ready.
enum class Take { None, Message, Quit };
// Posted messages come first, then quit, then timers. So messages posted even after
// PostQuitMessage are delivered before WM_QUIT.
Take TakeReady(ThreadQueue& q, MSG& msg, bool remove, bool timers = true) {
    std::unique_lock lock(q.mutex);
    while (!q.posted.empty()) {
        MSG& front = q.posted.front();
        if (front.hwnd != nullptr) {
            // The queue mutex is released while IsWindow runs. After relocking, the queue is
            // checked again because it may have been emptied meanwhile.
            lock.unlock();
            bool alive = IsWindow(front.hwnd);
            lock.lock();
            if (q.posted.empty())
                break;
            // A message for a destroyed window is discarded, and the next one is looked at.
            if (!alive) {
                q.posted.pop_front();
                continue;
            }
        }
        msg = q.posted.front();
        if (remove)
            q.posted.pop_front();
        return Take::Message;
    }
    if (q.quit) {
        msg = MSG{};
        msg.message = WM_QUIT;
        msg.wParam = static_cast<WPARAM>(q.quitCode);
        // Quit is a flag, not a queued message. Only a removing take clears it, so peeking reports
        // it again.
        if (remove)
            q.quit = false;
        return Take::Quit;
    }
    if (timers && !q.timers.empty()) {
        const std::uint64_t now = MessageClockNow();
        if (Timer* best = EarliestDueTimer(q, now)) {
            msg = MSG{best->hwnd, WM_TIMER, best->id, 0, static_cast<DWORD>(now), {}, nullptr};
            // The timer is re-armed from the time it was taken, not from its old deadline, so
            // missed intervals do not pile up. Example: elapse 50, due 100, taken at 180 gives a
            // next due of 230. A peek leaves it due.
            if (remove)
                best->due = now + best->elapse;
            return Take::Message;
        }
    }
    return Take::None;
}

} // namespace

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Post(hwnd, message, wParam, lParam, nullptr);
}

// The handler sees the payload's own address as wParam.
bool PostMessageOwned(HWND hwnd, UINT message, std::shared_ptr<void> payload, LPARAM lParam) {
    const auto wParam = reinterpret_cast<WPARAM>(payload.get());
    return Post(hwnd, message, wParam, lParam, std::move(payload));
}

bool PostMessageText(HWND hwnd, UINT message, std::wstring text, LPARAM lParam) {
    // The text lives in the shared payload, so the c_str pointer passed as wParam stays valid
    // until the message is released.
    auto owned = std::make_shared<std::wstring>(std::move(text));
    const auto wParam = reinterpret_cast<WPARAM>(owned->c_str());
    return Post(hwnd, message, wParam, lParam, std::move(owned));
}

bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Post(nullptr, message, wParam, lParam, nullptr);
}

namespace {
// On the owning thread, the task or procedure runs at once without the queue. Otherwise the
// request is queued and the caller blocks, with no timeout, until the owner runs it or drops it.
// The result is 0 for a dead window or a thread without a queue.
LRESULT SendRequestTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                      const std::function<LRESULT()>* task) {
    if (!IsWindow(hwnd))
        return 0;
    const std::thread::id owner = GetWindowThread(hwnd);
    if (owner == std::this_thread::get_id())
        return task ? (*task)() : CallWindowProc(hwnd, message, wParam, lParam);
    auto q = QueueOf(owner);
    if (!q)
        return 0;
    auto request = std::make_shared<SendRequest>();
    if (task)
        request->task = *task;
    request->hwnd = hwnd;
    request->message = message;
    request->wParam = wParam;
    request->lParam = lParam;
    {
        std::lock_guard lock(q->mutex);
        q->sends.push_back(request);
    }
    q->Wake();
    std::unique_lock lock(request->mutex);
    // The predicate covers a Finish that came before the wait began, and spurious wakeups.
    request->cv.wait(lock, [&] { return request->done; });
    return request->result;
}
} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendRequestTo(hwnd, message, wParam, lParam, nullptr);
}

// Requests are taken one at a time under the lock and run without it, so a handler may post or
// send to this same thread. A window destroyed since the send yields 0 without running.
bool ProcessPendingSends() {
    ThreadQueue& q = CurrentQueue();
    bool any = false;
    for (;;) {
        std::shared_ptr<SendRequest> request;
        {
            std::lock_guard lock(q.mutex);
            if (q.sends.empty())
                break;
            request = std::move(q.sends.front());
            q.sends.pop_front();
        }
        any = true;
        LRESULT result = 0;
        if (IsWindow(request->hwnd))
            result = request->task
                         ? request->task()
                         : CallWindowProc(request->hwnd, request->message, request->wParam, request->lParam);
        request->Finish(result);
    }
    return any;
}

// A later call overwrites the exit code of an earlier one that has not been taken yet.
void PostQuitMessage(int exitCode) {
    ThreadQueue& q = CurrentQueue();
    {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
    }
    q.Wake();
}

// Unlike the first pass of GetMessage, a peek also hands out due timers.
bool PeekMessage(MSG& msg, bool remove) {
    ThreadQueue& q = CurrentQueue();
    ProcessPendingSends();
    return TakeReady(q, msg, remove) != Take::None;
}

namespace {
bool HasDueTimer(ThreadQueue& q) {
    std::lock_guard lock(q.mutex);
    return !q.timers.empty() && EarliestDueTimer(q, MessageClockNow()) != nullptr;
}
} // namespace

bool GetMessage(MSG& msg) {
    ThreadQueue& q = CurrentQueue();
    // Input and painting come before timers, as on Windows: before a due
    // timer is handed out, the native loop has one turn without waiting.
    // Otherwise a timer whose handler takes longer than its interval would
    // keep the window from ever being painted.
    bool nativeTurnTaken = false;
    // nativeTurnTaken lasts for one GetMessage call, so the native loop gets at most one
    // zero-length turn before a timer is handed out.
    for (;;) {
        ProcessPendingSends();
        // The first pass leaves timers out, so input and painting go ahead of a due timer.
        switch (TakeReady(q, msg, true, false)) {
        case Take::Message:
            return true;
        case Take::Quit:
            return false;
        case Take::None:
            break;
        }
        // The idle handler, the hooks and wakeCount are copied under the lock so that they can be
        // used without it.
        std::function<bool()> idle;
        NativeWaitHooks hooks;
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(q.mutex);
            idle = q.idleHandler;
            hooks = q.nativeHooks;
            seen = q.wakeCount;
        }
        if (HasDueTimer(q)) {
            if (hooks.wait && !nativeTurnTaken) {
                nativeTurnTaken = true;
                hooks.wait(0);
                continue;
            }
            const Take taken = TakeReady(q, msg, true);
            if (taken != Take::None)
                return taken == Take::Message;
        }
        // An idle handler that did something sends the loop round again without sleeping.
        if (idle && idle())
            continue;

        // Sleep until something arrives or the next timer is due.
        std::optional<std::uint64_t> nextDue;
        {
            std::lock_guard lock(q.mutex);
            for (auto& t : q.timers)
                if (!nextDue || t.due < *nextDue)
                    nextDue = t.due;
        }
        const bool custom = CustomClock();
        int maxWait = -1;
        // With a custom clock, maxWait stays -1, and timers fire only after a wake. Example: next
        // due 1050 at now 1000 gives a 50 ms limit, and an overdue timer gives 0.
        if (nextDue && !custom) {
            const std::uint64_t now = MessageClockNow();
            maxWait = *nextDue > now ? static_cast<int>(*nextDue - now) : 0;
        }
        // The native wait is expected to return by maxWait. Everything is looked at again
        // afterwards.
        if (hooks.wait) {
            hooks.wait(maxWait);
            continue;
        }
        std::unique_lock lock(q.mutex);
        // A change in wakeCount ends the wait, so a Wake that comes from a new timer or a clock
        // change is not lost. Due timers are not part of the predicate, and the timeout covers
        // them.
        auto ready = [&] { return !q.posted.empty() || !q.sends.empty() || q.quit || q.wakeCount != seen; };
        if (maxWait < 0)
            q.cv.wait(lock, ready);
        else
            q.cv.wait_for(lock, std::chrono::milliseconds(maxWait), ready);
    }
}

// Thread messages (hwnd null) and messages for dead windows return 0 without running any handler.
LRESULT DispatchMessage(const MSG& msg) {
    if (msg.hwnd == nullptr || !IsWindow(msg.hwnd))
        return 0;
    return CallWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

std::size_t PendingMessageCount() {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    return q.posted.size();
}

// Every queue is woken so that sleepers work out their deadlines again with the new clock.
void SetMessageClock(std::function<std::uint64_t()> clock) {
    {
        std::lock_guard lock(g_clockMutex);
        g_clock = std::move(clock);
    }
    WakeAllMessageQueues();
}

std::uint64_t MessageClockNow() {
    {
        // The custom clock is called with g_clockMutex held. A clock function that calls
        // MessageClockNow or SetMessageClock would lock that non-recursive mutex a second time.
        std::lock_guard lock(g_clockMutex);
        if (g_clock)
            return g_clock();
    }
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WakeAllMessageQueues() {
    // The queues are copied under the registry lock and woken after it is released.
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard lock(g_registryMutex);
        for (auto& [id, q] : g_queues)
            all.push_back(q);
    }
    for (auto& q : all)
        q->Wake();
}

void SetThreadIdleHandler(std::function<bool()> handler) {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    q.idleHandler = std::move(handler);
}

void SetThreadNativeWaitHooks(NativeWaitHooks hooks) {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    q.nativeHooks = std::move(hooks);
}

namespace detail {

void EnsureThreadQueue() {
    CurrentQueue();
}

// The message fields are zero and unused, since the task replaces the procedure.
LRESULT CallOnWindowThread(HWND hwnd, const std::function<LRESULT()>& task) {
    return SendRequestTo(hwnd, 0, 0, 0, &task);
}

// Removes the window's posted messages, sends and timers under one lock. The dropped messages, and
// with them their payloads, are released only when the function returns, after the lock. Failed
// senders get 0.
void DropWindowMessages(HWND hwnd) {
    auto q = QueueOf(GetWindowThread(hwnd));
    if (!q)
        return;
    std::deque<MSG> dropped;
    std::vector<std::shared_ptr<SendRequest>> failed;
    {
        std::lock_guard lock(q->mutex);
        for (auto it = q->posted.begin(); it != q->posted.end();) {
            if (it->hwnd == hwnd) {
                dropped.push_back(std::move(*it));
                it = q->posted.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = q->sends.begin(); it != q->sends.end();) {
            if ((*it)->hwnd == hwnd) {
                failed.push_back(*it);
                it = q->sends.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    }
    for (auto& s : failed)
        s->Finish(0);
}

// The same hwnd and id restarts the existing timer instead of adding another. The queue is woken
// so that a sleeping GetMessage works out its deadline again. Example: an elapse of 0 is due at
// once.
void SetQueueTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    auto q = QueueOf(GetWindowThread(hwnd));
    if (!q)
        return;
    {
        std::lock_guard lock(q->mutex);
        const std::uint64_t due = MessageClockNow() + elapseMs;
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != q->timers.end()) {
            it->elapse = elapseMs;
            it->due = due;
        } else {
            q->timers.push_back(Timer{hwnd, id, elapseMs, due});
        }
    }
    q->Wake();
}

// True only when a matching timer was removed.
bool KillQueueTimer(HWND hwnd, UINT_PTR id) {
    auto q = QueueOf(GetWindowThread(hwnd));
    if (!q)
        return false;
    std::lock_guard lock(q->mutex);
    const auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return q->timers.size() != before;
}

} // namespace detail
} // namespace win
