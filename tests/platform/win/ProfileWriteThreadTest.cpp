/*
 * Tests a background writer that takes batches of ProfileWrite entries through Submit and writes
 * them to their file in the order handed over. Flush waits until every queued batch has been
 * written. Destroying the writer writes whatever is still queued. A batch that fails reports
 * through its optional callback, and the batches after it are still written.
 */
#include "platform/win/ProfileWriteThread.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScopedTempDir;

TEST(ProfileWriteThread, BatchesLandInTheOrderTheyWereHandedOverAndTheLastOneWaitingIsWrittenAtTheEnd) {
    ScopedTempDir dir;
    const auto file = dir.path() / "Set.ini";
    {
        win::ProfileWriteThread writer;
        // There are 200 batches, and the Pad key cycles through three names. Each name therefore
        // ends with the last n of its class: 198 for n % 3 == 0, 199 for 1 and 197 for 2.
        for (int n = 0; n < 200; ++n)
            writer.Submit({{L"PublicLed", L"Zel VX4", std::to_wstring(n)},
                           {L"PublicLed", L"Pad " + std::to_wstring(n % 3), std::to_wstring(n)}},
                          file);
        writer.Flush();
        EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Zel VX4", -1, file), 199);
        // One more, left waiting when the writer goes.
        writer.Submit({{L"PublicLed", L"Zel VX4", L"7"}}, file);
    }
    // This is read after the writer's scope has ended, so the 7 over the 199 shows the destructor
    // wrote the batch still waiting.
    EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Zel VX4", -1, file), 7);
    EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Pad 0", -1, file), 198);
    EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Pad 1", -1, file), 199);
    EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Pad 2", -1, file), 197);
}

TEST(ProfileWriteThread, ABatchThatCannotBeWrittenIsToldAndTheNextOneStillLands) {
    ScopedTempDir dir;
    const auto file = dir.path() / "Set.ini";
    std::vector<std::string> errors; // touched by the writer's thread only until Flush returns
    win::ProfileWriteThread writer;
    // The first batch is refused for its "=" key, and the second fails because its folder does not
    // exist. Each gives a nonempty message, and the third batch still lands.
    writer.Submit({{L"PublicLed", L"a=b", L"1"}}, file, [&](const std::string& e) { errors.push_back(e); });
    writer.Submit({{L"PublicLed", L"Zel VX4", L"3"}}, dir.path() / "missing" / "Set.ini",
                  [&](const std::string& e) { errors.push_back(e); });
    writer.Submit({{L"PublicLed", L"Zel VX4", L"5"}}, file, [&](const std::string& e) { errors.push_back(e); });
    writer.Flush();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_FALSE(errors[1].empty());
    EXPECT_EQ(win::GetPrivateProfileInt(L"PublicLed", L"Zel VX4", -1, file), 5);
    EXPECT_EQ(win::GetPrivateProfileString(L"PublicLed", L"a=b", L"none", file), L"none");
}

// Flush with nothing queued must return, and the destructor then ends the thread without any work.
TEST(ProfileWriteThread, AWriterGivenNothingEndsAtOnce) {
    win::ProfileWriteThread writer;
    writer.Flush();
}

} // namespace
