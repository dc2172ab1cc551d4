// The inspection socket of the GTK host: what a "tree" request answers for
// a window on the display, which paths it refuses to listen at, and that a
// client that misbehaves does not stop the next one. Skipped without a
// display.
#include <gtest/gtest.h>

#include "platform/dui/gtk/GtkTestSupport.h"

#include "apps/dui-demo/window/DemoWindow.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/core/Control.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkInspector.h"
#include "platform/win/JsonParse.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "support/ScopedTempDir.h"

#include <X11/Xlib.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using DuiLib::gtk::CGtkInspector;
using gtktest::PumpUntil;
namespace fs = std::filesystem;

// The zeroed struct and the copy limit of one less than sun_path keep the path NUL terminated; a
// longer path is cut short.
sockaddr_un AddressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Sends `request` and reads until the inspector closes ("" when it cannot
// connect). Runs on another thread: the answer comes from the UI thread.
std::string Ask(const fs::path& path, const std::string& request) {
    // One fresh connection per request, because the inspector answers a single request and then
    // closes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = AddressOf(path);
    // A 60 second receive limit ends the read loop if the inspector never closes, so the test
    // fails instead of hanging.
    timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string answer;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR); // all of the request
        char buffer[4096];
        // Reading stops at end of stream, on an error or on the timeout; whatever arrived by then
        // is the answer.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// The host is shared by the whole suite and released once at its end; each test gets its own temp
// dir, socket path, X connection and window.
class GtkInspector : public ::testing::Test {
protected:
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }
    // The probe is a separate X connection, used to check mapping and screen coordinates
    // independently of the host.
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        socket = dir.path() / "inspect.sock";
    }
    // The window is destroyed only if it still exists. The queue is then pumped for up to two
    // seconds so that its pending messages are handled before the next test starts.
    void TearDown() override {
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        window.reset();
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        DuiLib::SetUIHost(nullptr);
        host.reset();
    }

    // The wait covers both the X window being viewable and the root control having a non-empty
    // position, so rectangles reported later are laid out and on screen.
    void ShowDemo() {
        window = std::make_unique<dui_demo::CDemoWindow>();
        ASSERT_TRUE(window->Create(nullptr, L"Inspected", DuiLib::UI_WNDSTYLE_DIALOG, 0, 70, 60, 320, 240));
        window->ShowWindow(true, true);
        ASSERT_TRUE(PumpUntil([&] {
            XWindowAttributes attrs{};
            const unsigned long xid = host->NativeWindowId(window->GetHWND());
            DuiLib::CControlUI* root = window->GetPaintManager().GetRoot();
            return xid && XGetWindowAttributes(probe->get(), xid, &attrs) && attrs.map_state == IsViewable &&
                   root && !win::IsRectEmpty(root->GetPos());
        }));
    }

    // Asks on another thread while this one runs the loop that answers.
    std::string AskWhilePumping(const std::string& request) {
        // The socket I/O runs on another thread while this thread pumps, because the inspector
        // answers from the UI loop. The 90 second pump limit outlasts Ask's 60 second receive
        // limit, so Ask ends first.
        auto answer = std::async(std::launch::async, [&] { return Ask(socket, request); });
        EXPECT_TRUE(PumpUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 90s));
        return answer.get();
    }

    // Translates the native window's top-left corner to root window coordinates; tree rectangles
    // are expected in these screen coordinates.
    win::POINT Origin() {
        ::Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), host->NativeWindowId(window->GetHWND()),
                              DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }

    testsupport::ScopedTempDir dir;
    fs::path socket;
    std::shared_ptr<DuiLib::gtk::CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::unique_ptr<dui_demo::CDemoWindow> window;
};

// Returns the first control whose name matches, or nullptr. at() throws if an entry has no name.
const nlohmann::json* FindNamed(const nlohmann::json& controls, const std::string& name) {
    for (const auto& c : controls)
        if (c.at("name") == name)
            return &c;
    return nullptr;
}

// Visibility, selection and enabled state are changed before listening, so the tree must report
// live control state rather than the layout defaults.
TEST_F(GtkInspector, TreeDescribesTheWindowAndItsControlsOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(ShowDemo());
    DuiLib::CPaintManagerUI& pm = window->GetPaintManager();
    pm.FindControl(L"opt_b")->SetVisible(false);
    static_cast<DuiLib::CComboUI*>(pm.FindControl(L"combo"))->SelectItem(2);
    pm.FindControl(L"edit")->SetEnabled(false);
    std::string error;
    auto inspector = CGtkInspector::Listen(*host, socket, &error);
    ASSERT_TRUE(inspector) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The socket is expected to be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto doc = win::ParseJsonText(AskWhilePumping("tree\n"));
    ASSERT_TRUE(doc);
    const nlohmann::json* demo = nullptr;
    for (const auto& w : doc->at("windows"))
        if (w.at("class") == "DuiDemoWnd")
            demo = &w;
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->at("title"), "Inspected");
    EXPECT_TRUE(demo->at("visible").get<bool>());
    const win::POINT o = Origin();
    // The window rect is the screen origin plus the 320 by 240 size given to Create.
    EXPECT_EQ(demo->at("rect"), nlohmann::json({o.x, o.y, o.x + 320, o.y + 240}));
    EXPECT_EQ(demo->at("hwnd").get<std::uintptr_t>(), reinterpret_cast<std::uintptr_t>(window->GetHWND()));

    const auto& controls = demo->at("controls");
    const nlohmann::json* close = FindNamed(controls, "btn_close");
    ASSERT_TRUE(close);
    const win::RECT rc = pm.FindControl(L"btn_close")->GetPos();
    // Control rects are the control's position in the window, offset by the window's screen
    // origin.
    EXPECT_EQ(close->at("rect"),
              nlohmann::json({o.x + rc.left, o.y + rc.top, o.x + rc.right, o.y + rc.bottom}));
    EXPECT_EQ(close->at("text"), "Close");
    EXPECT_EQ(close->at("tooltip"), "Closes the demo");
    EXPECT_EQ(close->at("class"), "ButtonUI");
    EXPECT_TRUE(close->at("visible").get<bool>());
    // A plain button carries no selected key; only selectable controls report it.
    EXPECT_FALSE(close->contains("selected"));

    EXPECT_TRUE(FindNamed(controls, "opt_a")->at("selected").get<bool>());
    EXPECT_FALSE(FindNamed(controls, "opt_b")->at("visible").get<bool>());
    EXPECT_FALSE(FindNamed(controls, "edit")->at("enabled").get<bool>());
    EXPECT_EQ(FindNamed(controls, "chinese")->at("text"), "鼠标设置 · 宏管理 · 应用");
    const nlohmann::json* combo = FindNamed(controls, "combo");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->at("cursel"), 2);
    EXPECT_EQ(combo->at("items"), nlohmann::json({"One", "Two", "Three"}));
    // SelectItem(2) is zero-based, so the third item is both the combo's cursel and the selected
    // list item.
    EXPECT_TRUE(FindNamed(controls, "item_three")->at("selected").get<bool>());
}

// btn_close keeps its own visible flag; only its parent row is hidden, so the reported visibility
// must take ancestors into account.
TEST_F(GtkInspector, ControlsOfAHiddenParentAreNotVisible) {
    ASSERT_NO_FATAL_FAILURE(ShowDemo());
    DuiLib::CControlUI* row = window->GetPaintManager().FindControl(L"btn_close")->GetParent();
    ASSERT_TRUE(row);
    row->SetVisible(false);
    auto inspector = CGtkInspector::Listen(*host, socket);
    ASSERT_TRUE(inspector);
    const auto doc = win::ParseJsonText(AskWhilePumping("tree\n"));
    ASSERT_TRUE(doc);
    int demos = 0;
    for (const auto& w : doc->at("windows"))
        if (w.at("class") == "DuiDemoWnd") {
            ++demos;
            const nlohmann::json* close = FindNamed(w.at("controls"), "btn_close");
            ASSERT_TRUE(close);
            EXPECT_FALSE(close->at("visible").get<bool>());
            EXPECT_TRUE(FindNamed(w.at("controls"), "opt_a")->at("visible").get<bool>());
        }
    // Exactly one demo window is expected, which also checks that the earlier tests' windows were
    // destroyed.
    EXPECT_EQ(demos, 1);
}

TEST_F(GtkInspector, RefusesAPathThatIsNotAnEndedSocketOfOurs) {
    // A regular file and a folder stay as they are.
    std::ofstream(socket) << "keep me";
    std::string error;
    EXPECT_FALSE(CGtkInspector::Listen(*host, socket, &error));
    EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
    EXPECT_EQ(testsupport::ScopedTempDir::Read(socket), "keep me");
    fs::remove(socket);
    fs::create_directory(socket);
    EXPECT_FALSE(CGtkInspector::Listen(*host, socket));
    EXPECT_TRUE(fs::is_directory(socket));
    fs::remove(socket);

    // A socket that still answers belongs to a running program.
    {
        // The first inspector is scoped to this block, so its destruction at the closing brace can
        // be checked to remove the socket file.
        auto first = CGtkInspector::Listen(*host, socket);
        ASSERT_TRUE(first);
        EXPECT_FALSE(CGtkInspector::Listen(*host, socket, &error));
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(socket)); // removed when the inspector goes

    // A socket left by a program that ended is taken over.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = AddressOf(socket);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(fs::is_socket(socket));
    EXPECT_TRUE(CGtkInspector::Listen(*host, socket, &error)) << error;

    // A path too long for a socket address.
    EXPECT_FALSE(CGtkInspector::Listen(*host, dir.path() / std::string(120, 'x')));
}

// Each bad client gets an empty answer, meaning the connection closed without a reply. The final
// tree request checks that the listener kept serving after all of them.
TEST_F(GtkInspector, AnUnknownRequestOrAClientThatLeavesDoesNotStopTheNext) {
    ASSERT_NO_FATAL_FAILURE(ShowDemo());
    auto inspector = CGtkInspector::Listen(*host, socket);
    ASSERT_TRUE(inspector);
    EXPECT_EQ(AskWhilePumping("nonsense\n"), "");
    EXPECT_EQ(AskWhilePumping(std::string(1000, 'a')), "");
    // One that connects, sends half a line and leaves.
    EXPECT_EQ(AskWhilePumping("tr"), "");
    const auto doc = win::ParseJsonText(AskWhilePumping("tree\n"));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->at("windows").empty());
}

TEST_F(GtkInspector, NothingListensWithoutTheVariable) {
    // The variable is cleared first so the environment of the test runner cannot decide the
    // result.
    unsetenv("DUI_INSPECT_SOCKET");
    EXPECT_FALSE(CGtkInspector::FromEnvironment(*host));
    setenv("DUI_INSPECT_SOCKET", socket.c_str(), 1);
    auto inspector = CGtkInspector::FromEnvironment(*host);
    // Cleared right after use so that later tests do not inherit it.
    unsetenv("DUI_INSPECT_SOCKET");
    EXPECT_TRUE(inspector);
    EXPECT_TRUE(fs::is_socket(socket));
}

// A relative path would be left behind: the program changes its working
// directory after the host starts, and the socket's removal at the end
// looked for it in the new one.
TEST_F(GtkInspector, ARelativePathIsRefusedAndNothingIsMade) {
    const fs::path before = fs::current_path();
    // Working from the temp dir means a wrongly accepted relative path would create its socket
    // there, where the last check looks.
    fs::current_path(dir.path());
    setenv("DUI_INSPECT_SOCKET", "inspect-relative.sock", 1);
    auto fromEnvironment = CGtkInspector::FromEnvironment(*host);
    unsetenv("DUI_INSPECT_SOCKET");
    std::string error;
    auto direct = CGtkInspector::Listen(*host, "sub/../inspect-relative.sock", &error);
    // The working directory is restored before any expectation, so a failure does not leave it
    // changed.
    fs::current_path(before);
    EXPECT_FALSE(fromEnvironment);
    EXPECT_FALSE(direct);
    EXPECT_NE(error.find("not absolute"), std::string::npos) << error;
    // symlink_status also catches a dangling link, so nothing at all may exist at that name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "inspect-relative.sock")));
}

} // namespace
