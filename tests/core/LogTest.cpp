#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "platform/win/Debug.h"
#include "support/ScopedTempDir.h"

namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::istringstream in(testsupport::ScopedTempDir::Read(file));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each test has its own log writing into a fresh working directory.
class LogTest : public ::testing::Test {
protected:
    testsupport::ScopedTempDir dir{true};
    Log log;
};

TEST(LogTimeStamp, HasNoZeroPadding) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(Log::TimeStamp(t), "[2024-3-9 9:5:7]");
}

TEST_F(LogTest, LineHasLevelTimeAndMessage) {
    log.setLogPath("TestLog", false);
    log.flush();
    log.log("Info ", "hDevWr=%d", 104);
    log.log("Error ", "%s", "bad thing");
    log.flush();
    const auto lines = Lines(dir.path() / "TestLog.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex(R"(Info \[[-0-9 :]+\]Log::setLogPath success,<TestLog.txt,w>)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(Info \[\d{4}-[1-9]\d?-[1-9]\d? \d{1,2}:\d{1,2}:\d{1,2}\]hDevWr=104)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Error \[[-0-9 :]+\]bad thing)"))) << lines[2];
}

TEST_F(LogTest, LineBeforeSetLogPathGoesToTheConsoleOnly) {
    testing::internal::CaptureStdout();
    log.log("Info ", "%s", "early line");
    log.flush();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Info early line\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    log.setLogPath("TestLog", false);
    log.flush();
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "TestLog.txt").find("early line"),
              std::string::npos);
}

TEST_F(LogTest, FilePastTheLimitIsReopenedEmpty) {
    log.setSizeLimit(200);
    log.setLogPath("TestLog", false);
    log.flush();
    for (int i = 0; i < 6; ++i)
        log.log("Info ", "filler line number %d with some text", i);
    log.flush();
    // Lines 0..5 give more than 200 bytes; the file was reopened at the
    // first line written past the limit, which now leads the new file.
    const auto lines = Lines(dir.path() / "TestLog.txt");
    ASSERT_GE(lines.size(), 2u);
    const std::regex filler(R"(Info \[[-0-9 :]+\]filler line number (\d) with some text)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, filler)) << lines[0];
    EXPECT_NE(m[1], "0");
    // The result line of the reopen is queued, so it comes after that line.
    EXPECT_TRUE(std::any_of(lines.begin() + 1, lines.end(), [](const std::string& l) {
        return l.find("Log::setLogPath success,<TestLog.txt,w>") != std::string::npos;
    }));
    EXPECT_LT(std::filesystem::file_size(dir.path() / "TestLog.txt"), 400u);
}

TEST_F(LogTest, SetLogPathAgainClosesTheOldFile) {
    log.setLogPath("First", false);
    log.flush();
    log.setLogPath("Second", false);
    log.flush();
    EXPECT_EQ(Lines(dir.path() / "First.txt").size(), 1u);
    const auto lines = Lines(dir.path() / "Second.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Log::setLogPath _logFile != nullptr"), std::string::npos);
    EXPECT_NE(lines[1].find("success,<Second.txt,w>"), std::string::npos);
}

TEST_F(LogTest, UnopenableFileLeavesConsoleOnlyAndSaysSo) {
    testing::internal::CaptureStdout();
    log.setLogPath("missing-folder/TestLog", false);
    log.log("Info ", "%s", "still echoed");
    log.flush();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Log::setLogPath failed,<missing-folder/TestLog.txt,w>"), std::string::npos);
    EXPECT_NE(console.find("Info still echoed\n"), std::string::npos);
}

TEST_F(LogTest, FlushWaitsForWhatEarlierTasksQueueInTurn) {
    // A task queued before the flush, still running when the flush queues
    // its marker, queues a line of its own: the flush waits for that line.
    const auto busy = [] { // keeps the writer on a task for a while
        for (int k = 0; k < 2000; ++k)
            std::this_thread::yield();
    };
    for (int i = 0; i < 300; ++i) {
        std::atomic<bool> lineRan{false};
        log.pushTask([&] {
            busy(); // the flush arrives meanwhile
            log.pushTask([&] {
                busy();
                lineRan = true;
            });
        });
        log.flush();
        ASSERT_TRUE(lineRan) << "iteration " << i;
    }
}

TEST_F(LogTest, TimeStampedFileName) {
    log.setLogPath("Run", true);
    log.flush();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_TRUE(std::regex_match(e.path().filename().string(),
                                     std::regex(R"(Run\[\d+-\d+-\d+_\d+-\d+-\d+\]\.txt)")))
            << e.path();
    }
    EXPECT_EQ(files, 1);
}

TEST_F(LogTest, StopWritesEverythingQueuedThenCloses) {
    log.setLogPath("TestLog", false);
    log.flush();
    for (int i = 0; i < 200; ++i)
        log.log("Info ", "line %d", i);
    log.stop();
    const auto lines = Lines(dir.path() / "TestLog.txt");
    ASSERT_EQ(lines.size(), 1u + 200u + 1u);
    EXPECT_NE(lines[200].find("]line 199"), std::string::npos);
    EXPECT_NE(lines.back().find("Log fclose(_logFile)"), std::string::npos);
    // After the stop, lines still reach the console.
    testing::internal::CaptureStdout();
    log.log("Info ", "%s", "late");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info late\n");
}

TEST(LogEntryPoints, FixedArgumentFormsFormatThroughTheProcessLog) {
    testing::internal::CaptureStdout();
    LogInfo("remove Device i = %d", 3);
    LogInfo("findDevID.first=%d,findDevID.second=%d", 0x30FA, 0x1441);
    LogInfo("%d,%d,%d,%d,%d,%d", 1, 2, 3, 4, 5, 6);
    LogInfo(L"Zel_Qor-VX1 \u00e9");
    LogInfo("DEVResponse exit");
    Log::instance().flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info remove Device i = 3\n"
                                                      "Info findDevID.first=12538,findDevID.second=5185\n"
                                                      "Info 1,2,3,4,5,6\n"
                                                      "Info Zel_Qor-VX1 \xc3\xa9\n"
                                                      "Info DEVResponse exit\n");
}

} // namespace

namespace {

// Once the program's log has its file, its lines and the debugger output
// go there and nothing reaches the console.
TEST(ProcessLog, WithItsFileTheConsoleStaysQuietAndDebuggerOutputIsLogged) {
    testsupport::ScopedTempDir dir{true};
    Log& log = Log::instance();
    log.setLogPath("TestLog", false);
    log.flush();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.log("Info ", "%s", "a line of the log");
    win::OutputDebugStringA("debugger output\n");
    log.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto lines = Lines(dir.path() / "TestLog.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("]a line of the log"), std::string::npos) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Info \[[-0-9 :]+\]debugger output)"))) << lines[2];
    win::SetDebugOutputSink(nullptr);
}

// The catalogue prints "Start Unzip..." right after the window has asked
// for its log: however late the writer opens the file, the line waits for
// it and lands in the file, never on the console.
TEST(ProcessLog, DebuggerOutputRightAfterSetLogPathLandsInTheFileOpenedLater) {
    testsupport::ScopedTempDir dir{true};
    Log& log = Log::instance();
    std::promise<void> release;
    log.pushTask([held = release.get_future().share()] { held.wait(); }); // the writer is busy
    log.setLogPath("TestLog", false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    win::OutputDebugStringA("Start Unzip...\n");
    release.set_value();
    log.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The open's own result line is queued by the open, so it follows.
    const auto lines = Lines(dir.path() / "TestLog.txt");
    const auto unzip = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return std::regex_match(line, std::regex(R"(Info \[[-0-9 :]+\]Start Unzip\.\.\.)"));
    });
    ASSERT_NE(unzip, lines.end()) << testsupport::ScopedTempDir::Read(dir.path() / "TestLog.txt");
    EXPECT_TRUE(std::any_of(unzip, lines.end(), [](const std::string& line) {
        return line.find("]Log::setLogPath success,<TestLog.txt,w>") != std::string::npos;
    }));
    win::SetDebugOutputSink(nullptr);
}

// A log whose file cannot be opened leaves the debugger output where it
// was, on standard error, and says why on the console.
TEST(ProcessLog, WithoutItsFileDebuggerOutputStaysOnStandardError) {
    testsupport::ScopedTempDir dir{true};
    std::filesystem::create_directory(dir.path() / "TestLog.txt"); // no file can be made there
    Log& log = Log::instance();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.setLogPath("TestLog", false);
    win::OutputDebugStringA("debugger output\n");
    log.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "debugger output\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Info Log::setLogPath failed,<TestLog.txt,w>\n"),
              std::string::npos);
    win::SetDebugOutputSink(nullptr);
}

} // namespace
