// A message hub as a table of named handlers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "shell/MessageTable.h"

namespace {

using DuiLib::LPARAM;
using DuiLib::LRESULT;
using DuiLib::UINT;
using DuiLib::WPARAM;

// Answer marks the message handled and returns wParam + lParam; Quiet records the message but
// leaves bHandled untouched and returns 0, so the two show whether the handler or the table
// decides handled.
struct Hub {
    std::vector<UINT> seen;
    LRESULT Answer(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
        seen.push_back(uMsg);
        bHandled = true;
        return static_cast<LRESULT>(wParam + lParam);
    }
    LRESULT Quiet(UINT uMsg, WPARAM, LPARAM, bool&) {
        seen.push_back(uMsg);
        return 0;
    }
};

// The first list holds the shared routes, the second the window's own. 20 reaches Answer and gives
// 2 + 3 = 5; 30 reaches Quiet and handled stays false; 15 and 40 have no entry, return 0 and call
// nothing, so seen holds only 20 and 30. Names answers for 10 though it is never dispatched.
TEST(MessageTable, EachMessageReachesItsHandlerAndOthersAreLeftUnhandled) {
    const MessageTable<Hub> table{{{30, &Hub::Quiet}}, {{20, &Hub::Answer}, {10, &Hub::Quiet}}};
    Hub hub;
    bool handled = false;
    EXPECT_EQ(table.Dispatch(hub, 20, 2, 3, handled), 5);
    EXPECT_TRUE(handled);
    handled = false;
    EXPECT_EQ(table.Dispatch(hub, 30, 2, 3, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(table.Dispatch(hub, 15, 2, 3, handled), 0);
    EXPECT_EQ(table.Dispatch(hub, 40, 2, 3, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(hub.seen, (std::vector<UINT>{20, 30}));
    EXPECT_TRUE(table.Names(10));
    EXPECT_FALSE(table.Names(15));
}

TEST(MessageTable, AMessageNamedTwiceIsRefused) {
    // Also when the shared routes and the window's own name it both.
    EXPECT_THROW((MessageTable<Hub>{{{10, &Hub::Quiet}}, {{10, &Hub::Answer}}}), std::logic_error);
    // Within a single list a repeat is refused too, even with the same handler each time.
    EXPECT_THROW((MessageTable<Hub>{{}, {{7, &Hub::Quiet}, {8, &Hub::Quiet}, {7, &Hub::Quiet}}}),
                 std::logic_error);
}

} // namespace
