/*
 * Checks the keyboard hook layer. One test covers the translation of raw key events into posted
 * messages. The other covers the capture hook used by the key-assignment popup, from install
 * through forwarding to removal.
 */
#include <gtest/gtest.h>

#include "macro/MacroKeyHooks.h"
#include "platform/win/Messages.h"

// A set extended flag ORs 0xE000 into the scan code, so 0x1D becomes 0xE01D. Tab going down
// becomes WM_HOOK_TAB with wParam 0. dropAllSys suppresses a system key going down but still posts
// its release.
TEST(KeyHooks, EventsBecomeMessages) {
    struct Case {
        win::KeyEvent event;
        bool dropAllSys;
        bool posted;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    const Case cases[] = {
        {{win::WM_KEYDOWN, 'A', 0x1E, false}, false, true, win::WM_KEYDOWN, 'A', 0x1E},
        {{win::WM_KEYUP, 0xA3, 0x1D, true}, false, true, win::WM_KEYUP, 0xA3, 0xE01D},
        {{win::WM_KEYDOWN, 9, 15, false}, false, true, WM_HOOK_TAB, 0, 15},
        {{win::WM_KEYUP, 9, 15, false}, false, true, win::WM_KEYUP, 9, 15},
        {{win::WM_SYSKEYDOWN, 0xA2, 0x21D, false}, false, false, 0, 0, 0},
        {{win::WM_SYSKEYDOWN, 0xA4, 0x38, false}, false, true, win::WM_SYSKEYDOWN, 0xA4, 0x38},
        {{win::WM_SYSKEYDOWN, 0xA4, 0x38, false}, true, false, 0, 0, 0},
        {{win::WM_SYSKEYUP, 0xA4, 0x38, false}, true, true, win::WM_SYSKEYUP, 0xA4, 0x38},
    };
    for (const Case& c : cases) {
        const auto message = TranslateHookEvent(c.event, c.dropAllSys);
        ASSERT_EQ(message.has_value(), c.posted) << c.event.scanCode;
        if (!message)
            continue;
        EXPECT_EQ(message->message, c.message);
        EXPECT_EQ(message->wParam, c.wParam);
        EXPECT_EQ(message->lParam, c.lParam);
    }
}

TEST(KeyHooks, CaptureSwallowsAndForwardsToItsTarget) {
    std::vector<MacroHookMessage> posted;
    // The target must be set before events arrive; it collects forwarded messages.
    SetPopSetHookTarget([&](const MacroHookMessage& m) { posted.push_back(m); });
    // As the keyboard's key-assignment popup installs it.
    int id = InstallKeyHook(PopSetHookProc);
    ASSERT_NE(id, -1);

    EXPECT_TRUE(win::DeliverKeyEvent({win::WM_KEYDOWN, 'B', 0x30, false}));
    // Both events are swallowed, but only the plain key is forwarded, so posted ends up holding
    // one message.
    EXPECT_TRUE(win::DeliverKeyEvent({win::WM_SYSKEYDOWN, 0xA4, 0x38, false}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, 0x30);

    // RemoveKeyHook takes the id by reference and sets it to -1. Afterwards nothing swallows the
    // event.
    RemoveKeyHook(id);
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(win::DeliverKeyEvent({win::WM_KEYDOWN, 'B', 0x30, false}));
    // Clearing the target stops later hooks from writing into this test's local vector after it is
    // destroyed.
    SetPopSetHookTarget(nullptr);
}
