/*
 * Tests random GUID creation and its text form, and the recursive, per-thread ownership of
 * win::Mutex. A second thread is simulated with std::async.
 */
#include "platform/win/Guid.h"
#include "platform/win/Sync.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <set>

namespace {

TEST(Guid, RandomVersion4InTheWindowsTextForm) {
    // Uppercase hex in 8-4-4-4-12 groups, version digit 4, and a variant digit of 8, 9, A or B.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = win::GuidToString(win::NewGuid());
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // 1000 draws must give 1000 distinct values.
    EXPECT_EQ(seen.size(), 1000u);
    // Data2 of 0x1 prints as 0001, and the eight trailing bytes split into a group of 2 and a
    // group of 6.
    win::Guid g{0x0123ABCD, 0x1, 0x4002, {0x80, 1, 2, 3, 4, 5, 6, 0xFF}};
    EXPECT_EQ(win::GuidToString(g), "0123ABCD-0001-4002-8001-0203040506FF");
}

// Runs f on another thread and returns its result.
template <typename F> auto OnOtherThread(F f) {
    // get blocks until the task is done, so each call runs wholly between the steps around it.
    return std::async(std::launch::async, f).get();
}

TEST(Mutex, RecursiveOwnershipPerThread) {
    win::Mutex mutex;
    EXPECT_TRUE(mutex.Wait());
    EXPECT_TRUE(mutex.Wait(0));                                   // the owner enters again
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Wait(20); }));  // times out
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Release(); })); // not the owner: ignored
    EXPECT_TRUE(mutex.Release());
    // Two Waits need two Releases; after one Release the mutex is still held.
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Wait(0); })); // still owned once
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release()); // no longer owned
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Wait(0) && mutex.Release(); }));
}

TEST(Mutex, WaiterGetsItWhenReleased) {
    win::Mutex mutex;
    std::promise<void> owned;
    std::promise<void> release;
    auto owner = std::async(std::launch::async, [&] {
        win::MutexLock lock(mutex);
        owned.set_value();
        release.get_future().wait();
    });
    owned.get_future().wait();
    EXPECT_FALSE(mutex.Wait(0));
    release.set_value();
    EXPECT_TRUE(mutex.Wait(win::kInfinite));
    EXPECT_TRUE(mutex.Release());
    owner.get();
}

} // namespace
