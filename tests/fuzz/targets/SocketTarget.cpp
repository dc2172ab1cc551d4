// What clients send to the programs' local sockets: the input seam's
// requests (the sim transport's HID_SIM_INPUT server) answered on a bus of
// the demo line's devices, the window-tree inspector's request
// (DUI_INSPECT_SOCKET), and the single-instance socket's request, sent to a
// running instance's listener. The input seam's and the inspector's bytes
// arrive in pieces of (choice / 3) bytes (whole when that is 0), as they
// may from a socket; a single-instance client with (choice / 3) odd closes
// as soon as it has sent, without waiting for the answer.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "device/VirtualDevicesFile.h"
#include "platform/dui/host/InspectRequest.h"
#include "platform/hid/sim/SimBus.h"
#include "platform/hid/sim/SimInputSocket.h"
#include "platform/win/RequestLines.h"
#include "platform/win/SingleInstance.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzztargets {

namespace {

// Hands `sent` to `take` in pieces of `piece` bytes (whole when 0) until
// `take` returns false.
template <typename Take> void InPieces(std::string_view sent, std::size_t piece, Take take) {
    if (piece == 0)
        piece = std::max<std::size_t>(sent.size(), 1);
    for (std::size_t at = 0; at < sent.size(); at += piece)
        if (!take(sent.substr(at, piece)))
            return;
}

// The demo line's devices of each kind, each collection open for reading
// (so that injected reports are queued) and the vendor collections sent
// one feature report (so that "reports" has something to list).
void AddDemoDevices(hid::sim::Bus& bus) {
    const nlohmann::json entries[] = {
        {{"pid", "1441"},
         {"product", "Zel_Qor-VX4"},
         {"kind", "mouse"},
         {"generation", 4},
         {"serial", "DEMO-VX4"}},
        {{"pid", "1440"},
         {"product", "Zel_Qor-VX0"},
         {"kind", "mouse"},
         {"generation", 0},
         {"serial", "DEMO-VX0"}},
        {{"pid", "2351"},
         {"product", "Zel_Qor-LT1"},
         {"kind", "keyboard"},
         {"reportWord", 256},
         {"generation", 4},
         {"serial", "DEMO-LT1"}},
        {{"pid", "3031"},
         {"product", "Zel_Qor-MAT1"},
         {"kind", "pad"},
         {"reportWord", 1},
         {"generation", 4},
         {"serial", "DEMO-MAT1"}},
    };
    hid::sim::DeviceContext context;
    context.warn = [](const std::string&) {};
    for (const nlohmann::json& entry : entries) {
        const hid::sim::DeviceId id = bus.AddDevice(MakeRegisterDeviceFromEntry(entry, context));
        for (const hid::InterfaceInfo& info : bus.Interfaces(id)) {
            (void)bus.Open(info.path, hid::Access::Read);
            if (info.featureReportLength == 0)
                continue;
            std::vector<std::uint8_t> report{0x07, 0x15, 0x00, 0x14};
            report.resize(info.featureReportLength, 0);
            const hid::Handle writer = bus.Open(info.path, hid::Access::Write);
            (void)bus.SetFeature(writer, report.data(), report.size());
            bus.Close(writer);
        }
    }
}

// The answer to "reports": lines of hex bytes, each with its line end.
bool IsReportList(std::string_view answer) {
    return (answer.empty() || answer.back() == '\n') &&
           answer.find_first_not_of("0123456789ABCDEF \n") == std::string_view::npos;
}

void InputSeam(std::string_view sent, std::size_t piece) {
    hid::sim::Bus bus;
    AddDemoDevices(bus);
    win::RequestLines lines(hid::sim::InputSocket::kMaxRequest);
    InPieces(sent, piece, [&](std::string_view received) {
        return lines.Take(received, [&](const std::string& request) {
            const std::string answer = hid::sim::InputSocket::Answer(bus, request);
            Require(answer.rfind("ok ", 0) == 0 || answer.rfind("error ", 0) == 0 || IsReportList(answer),
                    "the input seam answered neither \"ok\", \"error\" nor a list of reports");
            return true;
        });
    });
    bus.CloseAll();
}

void InspectorRequest(std::string_view sent, std::size_t piece) {
    DuiLib::CInspectRequest request;
    auto state = DuiLib::CInspectRequest::State::Pending;
    InPieces(sent, piece, [&](std::string_view received) {
        state = request.Take(received);
        return state == DuiLib::CInspectRequest::State::Pending;
    });
    Require((state == DuiLib::CInspectRequest::State::Tree) == (sent.substr(0, 5) == "tree\n"),
            "the inspector took another request than the line \"tree\"");
}

// A running instance of the fuzzing process, listening in a runtime folder
// of its own; it counts the requests it took.
struct RunningInstance {
    std::atomic<int> activations{0};
    int expected = 0; // the requests sent so far that it must take
    std::unique_ptr<win::SingleInstance> instance;

    RunningInstance() {
        ::setenv("XDG_RUNTIME_DIR", KeptFolder().c_str(), 1);
        instance = win::SingleInstance::Acquire("brisling-fuzz", [this] { ++activations; });
        Require(instance != nullptr, "the single-instance lock could not be had");
    }
};

RunningInstance& Running() {
    static RunningInstance running;
    return running;
}

int Connect(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    Require(fd >= 0 && text.size() < sizeof address.sun_path, "no socket to the running instance");
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    Require(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
            "the running instance does not listen");
    return fd;
}

void SingleInstanceRequest(std::string_view sent, bool closeAtOnce) {
    RunningInstance& running = Running();
    const int fd = Connect(running.instance->SocketPath());
    // The listener reads a short request only; what it leaves unread makes
    // a longer send fail, which is its answer too.
    for (std::size_t at = 0; at < sent.size();) {
        const ssize_t n = ::send(fd, sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    if (sent == "activate" || sent == "activate\n")
        ++running.expected;
    if (closeAtOnce) {
        ::close(fd);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // The listener serves its clients in turn: those that closed at once
    // were served before this one.
    Require((answer == "ok") == (sent == "activate" || sent == "activate\n"),
            "the running instance answered another request than \"activate\"");
    Require(running.activations == running.expected,
            "the running instance came forward for another request than \"activate\"");
}

} // namespace

int SocketMessages(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    const std::size_t piece = input.choice / 3;
    switch (input.choice % 3) {
    case 0:
        InputSeam(input.file, piece);
        break;
    case 1:
        InspectorRequest(input.file, piece);
        break;
    default:
        SingleInstanceRequest(input.file, piece % 2 == 1);
        break;
    }
    return 0;
}

} // namespace fuzztargets
