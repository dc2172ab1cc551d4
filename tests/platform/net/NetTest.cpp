/*
 * Tests the network layer against a local HTTP server whose paths are set to fixed replies,
 * redirects, partial bodies or silence. It covers the status, body and redirect handling of
 * HttpGet, the name filter of DownloadFileName, and DownloadFile's all-or-nothing storage with its
 * caller check. It also covers cancelling a BackgroundTask and how Connectivity answers are
 * chosen. Every request uses short limits, so a silent server ends it within seconds. The
 * connectivity test changes process-wide state, an environment variable and the probe, and puts
 * each back before it ends.
 */
#include "platform/net/BackgroundTask.h"
#include "platform/net/Connectivity.h"
#include "platform/net/Download.h"
#include "platform/net/Http.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;
using testsupport::ScopedTempDir;
using namespace std::chrono_literals;

namespace {

// Short limits, so that a server that never answers ends the request soon.
net::RequestLimits TestLimits() {
    net::RequestLimits limits;
    limits.connectTimeout = 2000ms;
    limits.timeout = 1500ms;
    return limits;
}

// Filler of n bytes that cycles through the 23 letters A to W, so byte 23 is 'A' again. The
// content depends only on n, so a stored file can be compared with a fresh call.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('A' + i % 23);
    return s;
}

// Names of the folder's direct entries, sorted so the result compares equal to a fixed list
// whatever order the directory yields.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A complete response counts as transferred even when its status is 404. Status 0 means no
// response arrived, and a redirect chain cut off by the limit reports the last status seen (302).
TEST(HttpGet, StatusBodyRedirectsAndTimeouts) {
    LocalHttpServer server;
    server.Set("/ok", Reply::Body(200, "{\"code\":200}"));
    server.Set("/moved", Reply::Redirect(server.Url("/ok")));
    // Redirects to itself, so only the maxRedirects limit can end the chain.
    server.Set("/loop", Reply::Redirect(server.Url("/loop")));
    server.Set("/silent", Reply::Silent());
    struct Case {
        std::string path;
        bool transferred;
        long status;
        std::string body;
    } cases[] = {
        {"/ok", true, 200, "{\"code\":200}"},
        {"/missing", true, 404, ""},
        {"/moved", true, 200, "{\"code\":200}"}, // followed
        {"/loop", false, 302, ""},               // more redirects than allowed
        {"/silent", false, 0, ""},               // timed out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        net::RequestLimits limits = TestLimits();
        // Set explicitly, so the /loop case stops after a known number of hops.
        limits.maxRedirects = 5;
        const net::HttpReply reply = net::HttpGet(server.Url(c.path), limits);
        EXPECT_EQ(reply.transferred, c.transferred) << reply.error;
        EXPECT_EQ(reply.status, c.status);
        // On failure only a non-empty error is required; the body is not checked.
        if (c.transferred)
            EXPECT_EQ(reply.body, c.body);
        else
            EXPECT_FALSE(reply.error.empty());
    }
}

TEST(HttpGet, OnlyHttpAndHttpsAndTheBodyIsBounded) {
    LocalHttpServer server;
    server.Set("/big", Reply::Body(200, Bytes(5000)));
    server.Set("/tofile", Reply::Redirect("file:///etc/passwd"));
    net::RequestLimits limits = TestLimits();
    // The body of /big is 5000 bytes, five times this cap.
    limits.maxBytes = 1000;
    // Three requests: an oversized body, a redirect to a file URL, and a file URL given directly.
    for (const std::string& url :
         {server.Url("/big"), server.Url("/tofile"), std::string("file:///etc/passwd")}) {
        SCOPED_TRACE(url);
        const net::HttpReply reply = net::HttpGet(url, limits);
        // Each must either fail or report a status other than 200, so a cut-off body is never
        // passed off as a full success.
        EXPECT_FALSE(reply.transferred && reply.status == 200);
        EXPECT_LE(reply.body.size(), 1000u);
        // Content of the local file must never reach the body.
        EXPECT_EQ(reply.body.find("root:"), std::string::npos);
    }
}

TEST(DownloadFileName, OnlyASingleSafeNameFromTheLastSegment) {
    // Only the last path segment is kept, without query or fragment, and only when it is a plain
    // name. Dot segments, empty segments, encoded separators, leading dots, backslashes and
    // control characters all give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/a/SeverVersion.json", "SeverVersion.json"},
        {"https://h/p/pkg.zip?x=1#y", "pkg.zip"},
        {"http://h/a/..", ""},
        {"http://h/a/.", ""},
        {"http://h/a/", ""},
        {"http://h", ""},
        {"http://h/a/..%2f..%2fetc", ""},
        {"http://h/a/.hidden", ""},
        {"http://h/a/b\\c", ""},
        {std::string("http://h/a\x01") + "b", ""},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(net::DownloadFileName(url), name) << url;
}

TEST(DownloadFile, StoresExactlyWhatArrivedAndNothingOnFailure) {
    LocalHttpServer server;
    const std::string thousand = Bytes(1000); // not a multiple of 512
    server.Set("/f/whole.bin", Reply::Body(200, thousand));
    // Cut replies give a body that is broken off, and the loop below expects these downloads to
    // fail.
    server.Set("/f/cut.bin", Reply::Cut(thousand, 500));
    server.Set("/f/gone.bin", Reply::Body(404, "not here"));
    server.Set("/f/silent.bin", Reply::Silent());
    // 3000 bytes is over the 2000-byte maxBytes set below, so this download must fail.
    server.Set("/f/big.bin", Reply::Body(200, Bytes(3000)));
    server.Set("/f/old.bin", Reply::Cut(thousand, 10));
    ScopedTempDir dir;
    const fs::path folder = dir.path() / "down";
    // A file of the same name as a failing download already exists, so the test can show that a
    // failure leaves it untouched.
    dir.Write("down/old.bin", "kept");
    net::RequestLimits limits = TestLimits();
    limits.maxBytes = 2000;

    const net::DownloadResult whole = net::DownloadFile(server.Url("/f/whole.bin"), folder, limits);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.file, folder / "whole.bin");
    EXPECT_EQ(ScopedTempDir::Read(whole.file), thousand);
    // The stored file must not be executable by its owner.
    EXPECT_EQ(fs::status(whole.file).permissions() & fs::perms::owner_exec, fs::perms::none);

    for (const char* path : {"/f/cut.bin", "/f/gone.bin", "/f/silent.bin", "/f/big.bin", "/f/old.bin"}) {
        SCOPED_TRACE(path);
        const net::DownloadResult failed = net::DownloadFile(server.Url(path), folder, limits);
        EXPECT_FALSE(failed.ok);
        EXPECT_FALSE(failed.error.empty());
    }
    // No partial file anywhere; the older file of a failed download stays.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"old.bin", "whole.bin"}));
    EXPECT_EQ(ScopedTempDir::Read(folder / "old.bin"), "kept");
}

TEST(DownloadFile, TheCallersCheckDecidesWhetherTheFileIsKept) {
    LocalHttpServer server;
    server.Set("/v/a.json", Reply::Body(200, "{}"));
    ScopedTempDir dir;
    // The check runs once the file is on disk (it asserts the file exists), and the reason it
    // writes becomes the result's error.
    const auto refuse = [](const fs::path& file, std::string* why) {
        EXPECT_TRUE(fs::exists(file));
        *why = "not a version file";
        return false;
    };
    const net::DownloadResult refused =
        net::DownloadFile(server.Url("/v/a.json"), dir.path(), TestLimits(), refuse);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "not a version file");
    // A refused file is removed, which leaves the folder empty.
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    // A check that accepts lets the same download succeed in the same folder.
    const net::DownloadResult kept = net::DownloadFile(server.Url("/v/a.json"), dir.path(), TestLimits(),
                                                       [](const fs::path&, std::string*) { return true; });
    EXPECT_TRUE(kept.ok) << kept.error;
}

TEST(BackgroundTask, StopCancelsAWaitingRequestAndJoins) {
    LocalHttpServer server;
    server.Set("/silent", Reply::Silent());
    net::BackgroundTask task;
    std::atomic<bool> started{false};
    net::HttpReply reply;
    net::RequestLimits limits;
    limits.timeout = 600s; // only the cancel can end it
    // The task body gets the cancel flag and hands it to HttpGet; that flag is the only thing that
    // can end this request.
    ASSERT_TRUE(task.Start([&](const std::atomic<bool>& cancel) {
        started = true;
        reply = net::HttpGet(server.Url("/silent"), limits, &cancel);
    }));
    EXPECT_FALSE(task.Start([](const std::atomic<bool>&) {})); // one at a time
    // Wait until the request has begun, so Stop has to cancel a live request and not one that has
    // not started.
    while (!started)
        std::this_thread::yield();
    // After Stop, the task must no longer be running and the request must not count as
    // transferred, so reply is read only after the worker has finished.
    task.Stop();
    EXPECT_FALSE(task.Running());
    EXPECT_FALSE(reply.transferred);
}

TEST(Connectivity, NeverOnlineOnAGuess) {
    // Only state 4 gives Online and only 1 gives Offline. Every other value, including the
    // unlisted 99, gives Unknown, never a guess.
    const std::pair<unsigned, net::Connectivity> states[] = {
        {0, net::Connectivity::Unknown}, {1, net::Connectivity::Offline}, {2, net::Connectivity::Unknown},
        {3, net::Connectivity::Unknown}, {4, net::Connectivity::Online},  {99, net::Connectivity::Unknown},
    };
    for (const auto& [state, answer] : states)
        EXPECT_EQ(net::ConnectivityFromNetworkManager(state), answer) << state;

    // No system bus to ask: the answer is "unknown".
    ScopedTempDir dir;
    // Points the system bus at a socket path that does not exist inside the temp folder, so the
    // query cannot connect.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir.path() / "none").string()).c_str(), 1);
    EXPECT_EQ(net::QueryConnectivity(), net::Connectivity::Unknown);
    // Removed so later tests use the default bus address.
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

    // An installed probe answers instead of the system query; setting an empty function afterwards
    // removes it.
    net::SetConnectivityProbe([] { return net::Connectivity::Offline; });
    EXPECT_EQ(net::QueryConnectivity(), net::Connectivity::Offline);
    net::SetConnectivityProbe({});
}
