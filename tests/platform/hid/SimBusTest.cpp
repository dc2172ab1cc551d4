#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/hid/sim/SimInputSocket.h"
#include "support/PrivateFolderCases.h"
#include "support/ScopedSim.h"
#include "support/ScopedTempDir.h"

namespace {

using hid::sim::ReportRecord;
using hid::sim::ToHex;
using Bytes = std::vector<std::uint8_t>;
using testsupport::GetReport;
using testsupport::SetReport;

// A device with three collections on one node: a mouse (input report 1,
// 7 bytes), a vendor input collection 0xFF00 (input report 6, 63 bytes) and
// a vendor feature collection 0xFF01 (feature report 7, 64 bytes).
const Bytes kDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x07, 0x81, 0x02, 0xC0,       //
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x06, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xC0, //
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x75, 0x08, 0x95, 0x40, 0xB1, 0x02, 0xC0, //
};
// Only the two vendor collections.
const Bytes kVendorOnly(kDescriptor.begin() + 15, kDescriptor.end());

// Keeps the last set report of each id and answers a get with it (zeros
// after the id when none was set).
class NotebookDevice : public hid::sim::VirtualDevice {
public:
    bool SetFeature(const hid::InterfaceInfo& iface, const std::uint8_t* data, std::size_t length) override {
        std::lock_guard lock(mutex);
        pages.push_back(iface.usagePage);
        kept[data[0]] = Bytes(data, data + length);
        return true;
    }
    bool GetFeature(const hid::InterfaceInfo&, std::uint8_t* data, std::size_t length) override {
        std::lock_guard lock(mutex);
        Bytes answer = kept.count(data[0]) ? kept[data[0]] : Bytes{data[0]};
        answer.resize(length, 0);
        std::copy(answer.begin(), answer.end(), data);
        return true;
    }
    std::mutex mutex;
    std::map<std::uint8_t, Bytes> kept;
    std::vector<std::uint16_t> pages; // collection of each set report
};

hid::sim::DeviceDescription Description(std::uint16_t pid, std::wstring product,
                                        const Bytes& descriptor = kDescriptor) {
    hid::sim::DeviceDescription d;
    d.vendorId = 0x30FA;
    d.productId = pid;
    d.product = std::move(product);
    d.reportDescriptor = descriptor;
    return d;
}

class SimTest : public ::testing::Test {
protected:
    hid::sim::DeviceId Add(std::uint16_t pid, std::wstring product, const Bytes& descriptor = kDescriptor) {
        return sim->AddDevice(Description(pid, std::move(product), descriptor),
                              std::make_shared<NotebookDevice>());
    }
    hid::Handle OpenWrite(hid::sim::DeviceId id) {
        return hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }
    hid::Handle OpenRead(hid::sim::DeviceId id) {
        return hid::OpenInterface(sim->InterfacePath(id, 0xFF00), hid::Access::Read);
    }

    testsupport::ScopedSim sim;
};

TEST_F(SimTest, InterfacesAreOnePerCollectionWithWindowsLikePaths) {
    const auto mouse = Add(0x1441, L"Zel_Qor-VX1");
    const auto other = Add(0x2351, L"Zel_Qor-LT1");
    const auto pad = Add(0x3031, L"Zel_Qor-MAT1", kVendorOnly);

    const auto all = hid::EnumerateInterfaces();
    ASSERT_EQ(all.size(), 8u);
    std::set<std::string> paths;
    for (const auto& info : all) {
        paths.insert(info.path);
        EXPECT_EQ(info.path.rfind("\\\\?\\HID#VID_30FA&PID_", 0), 0u) << info.path;
    }
    EXPECT_EQ(paths.size(), all.size());

    const auto m = sim->Interfaces(mouse);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].usagePage, 0x01);
    EXPECT_EQ(m[0].usage, 0x02);
    EXPECT_EQ(m[0].inputReportLength, 8);
    EXPECT_EQ(m[1].usagePage, 0xFF00);
    EXPECT_EQ(m[1].inputReportLength, 64);
    EXPECT_EQ(m[2].usagePage, 0xFF01);
    EXPECT_EQ(m[2].featureReportLength, 65);
    EXPECT_EQ(m[0].deviceKey, m[2].deviceKey);
    EXPECT_EQ(m[1].product, L"Zel_Qor-VX1");
    EXPECT_EQ(m[1].path.substr(8, 17), "VID_30FA&PID_1441");
    EXPECT_EQ(sim->Interfaces(other)[0].productId, 0x2351);
    EXPECT_EQ(sim->Interfaces(pad).size(), 2u);
    EXPECT_NE(sim->DeviceKey(mouse), sim->DeviceKey(pad));
    EXPECT_EQ(sim->Description(mouse).serial, std::to_string(mouse)); // numbered by the bus
}

TEST_F(SimTest, HandleQueriesAnswerAttributesAndProductString) {
    const auto id = Add(0x2351, L"Zel_Qor-LT2");
    const auto h = OpenWrite(id);
    std::uint16_t vid = 0, pid = 0;
    std::wstring product;
    ASSERT_TRUE(hid::GetAttributes(h, &vid, &pid));
    ASSERT_TRUE(hid::GetProductString(h, &product));
    EXPECT_EQ(vid, 0x30FA);
    EXPECT_EQ(pid, 0x2351);
    EXPECT_EQ(product, L"Zel_Qor-LT2");
    EXPECT_FALSE(hid::GetAttributes(hid::kInvalidHandle, &vid, &pid));
    EXPECT_EQ(hid::OpenInterface("\\\\?\\HID#nothing", hid::Access::Query), hid::kInvalidHandle);
}

TEST_F(SimTest, FeatureReportsReachTheDeviceOnlyThroughTheCollectionThatCarriesThem) {
    auto device = std::make_shared<NotebookDevice>();
    const auto id = sim->AddDevice(Description(0x1441, L"m"), device);
    const auto w = OpenWrite(id);
    const auto r = OpenRead(id);
    ASSERT_TRUE(SetReport(w, {7, 0x18, 0x03, 0, 0x02, 0x01, 0xAA, 1}));
    EXPECT_EQ(GetReport(w, 8, 7), (Bytes{7, 0x18, 0x03, 0, 0x02, 0x01, 0xAA, 1}));

    struct Case {
        hid::Handle handle;
        Bytes report;
    };
    for (const Case& c : {Case{r, {7, 1, 2, 3}},    // report 7 on the input collection
                          Case{w, {6, 1, 2, 3}},    // a report id the collection does not carry
                          Case{w, {0, 1, 2, 3}}}) { // no id on a collection with ids
        EXPECT_FALSE(SetReport(c.handle, c.report)) << ToHex(c.report);
        Bytes get = c.report;
        EXPECT_FALSE(hid::GetFeature(c.handle, get.data(), get.size())) << ToHex(c.report);
    }
    {
        // The bus takes the device's lock inside its own: never the other way round.
        std::lock_guard lock(device->mutex);
        EXPECT_EQ(device->pages, (std::vector<std::uint16_t>{0xFF01}));
    }
    EXPECT_EQ(sim->ReportLog(id).size(), 8u); // refused ones are logged too
}

TEST_F(SimTest, ReportLogKeepsTimeBytesAndResult) {
    const auto id = Add(0x1441, L"m");
    const auto h = OpenWrite(id);
    ASSERT_TRUE(SetReport(h, {7, 0x17, 0x02, 0x23, 0, 0, 0, 0}));
    GetReport(h, 16, 7);
    const auto log = sim->ReportLog(id);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, ReportRecord::Type::SetFeature);
    EXPECT_EQ(log[1].type, ReportRecord::Type::GetFeature);
    EXPECT_EQ(log[1].bytes.size(), 16u);
    EXPECT_LE(log[0].time, log[1].time);
    EXPECT_TRUE(log[0].accepted);
    sim->ClearLog(id);
    EXPECT_TRUE(sim->ReportLog(id).empty());
}

TEST_F(SimTest, RefusedReportsFailAndAreLogged) {
    const auto id = Add(0x1441, L"m");
    const auto h = OpenWrite(id);
    sim->RefuseReport(id, 2);
    EXPECT_TRUE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    sim->RefuseWhen(id, [](const Bytes& b) { return b[1] == 0x12; });
    EXPECT_FALSE(SetReport(h, {7, 0x12, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(GetReport(h, 16, 7).empty());
    sim->ClearRefusals(id);
    EXPECT_TRUE(SetReport(h, {7, 0x12, 0, 0, 0, 0, 0, 0}));
    const auto log = sim->SetReports(id);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_FALSE(log[1].accepted);
    EXPECT_FALSE(log[3].accepted);
    // Report 7 goes only through the vendor write collection.
    const auto read = OpenRead(id);
    EXPECT_FALSE(SetReport(read, {7, 0x11, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SimTest, InjectedInputWakesABlockedReader) {
    const auto id = Add(0x1441, L"m");
    const auto h = OpenRead(id);
    Bytes got(64, 0xEE);
    std::size_t n = 0;
    std::atomic<bool> ok{false};
    std::thread reader([&] { ok = hid::ReadInputReport(h, got.data(), got.size(), &n); });
    sim->InjectInput(id, {6, 241, 0x80}, 0xFF00);
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(n, 64u); // padded to the collection's input length
    EXPECT_EQ(got[0], 6);
    EXPECT_EQ(got[1], 241);
    EXPECT_EQ(got[2], 0x80);
    EXPECT_EQ(got[3], 0);
}

TEST_F(SimTest, ClosingTheHandleWakesAReader) {
    const auto id = Add(0x1441, L"m");
    const auto h = OpenRead(id);
    std::atomic<int> result{-1};
    std::thread reader([&] {
        Bytes buf(64);
        result = hid::ReadInputReport(h, buf.data(), buf.size(), nullptr) ? 1 : 0;
    });
    hid::CloseHandle(h);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sim->OpenHandles(id), 0);
}

TEST_F(SimTest, UnplugKillsHandlesWakesReadersAndReportsRemoval) {
    std::vector<hid::HotplugEvent> events;
    std::mutex m;
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) {
        std::lock_guard lock(m);
        events.push_back(e);
    });
    const auto id = Add(0x1441, L"m");
    const auto w = OpenWrite(id);
    const auto r = OpenRead(id);
    std::atomic<int> result{-1};
    std::thread reader([&] {
        Bytes buf(64);
        result = hid::ReadInputReport(r, buf.data(), buf.size(), nullptr) ? 1 : 0;
    });

    sim->Unplug(id);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(SetReport(w, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(GetReport(w, 16, 7).empty());
    EXPECT_TRUE(hid::EnumerateInterfaces().empty());

    sim->Plug(id);
    EXPECT_FALSE(SetReport(w, {7, 0x11, 0, 0, 0, 0, 0, 0})); // old handles stay dead
    EXPECT_TRUE(SetReport(OpenWrite(id), {7, 0x11, 0, 0, 0, 0, 0, 0}));

    std::lock_guard lock(m);
    ASSERT_EQ(events.size(), 9u); // 3 arrivals, 3 removals, 3 arrivals
    EXPECT_TRUE(events[0].arrival);
    EXPECT_FALSE(events[3].arrival);
    EXPECT_TRUE(events[6].arrival);
    EXPECT_EQ(events[3].interfaceName.substr(0, 25), L"\\\\?\\HID#VID_30FA&PID_1441");
    hid::SetHotplugCallback(nullptr);
}

TEST_F(SimTest, UnplugAtReportPullsTheDeviceOutMidTransfer) {
    std::atomic<int> removals{0};
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) { removals += e.arrival ? 0 : 1; });
    const auto id = Add(0x3031, L"p", kVendorOnly);
    const auto h = OpenWrite(id);
    sim->UnplugAtReport(id, 2);
    EXPECT_TRUE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(sim->IsPlugged(id));
    EXPECT_EQ(removals, 2);
    hid::SetHotplugCallback(nullptr);
}

// A device that has stopped answering its reports of one kind (byte 1 of
// the report), and answers the rest.
class HungDevice : public NotebookDevice {
public:
    explicit HungDevice(std::uint8_t command) : command_(command) {}
    bool LeavesUnanswered(const hid::InterfaceInfo&, const std::uint8_t* data,
                          std::size_t length) const override {
        return length > 1 && data[1] == command_;
    }

private:
    std::uint8_t command_;
};

// One device stops answering in the middle of a write: its sender waits for
// the answer while every other device, reader and query of the bus goes on;
// the report fails once the host gives it up or the device is pulled out,
// and the device never took it.
TEST_F(SimTest, AnUnansweredReportHoldsItsSenderAloneUntilTheHostGivesUpOrTheDeviceGoes) {
    struct Case {
        const char* what;
        std::chrono::milliseconds limit;
        bool unplug; // the device is pulled out while the sender waits
    };
    const Case cases[] = {
        {"the host gives up", std::chrono::milliseconds(50), false},
        {"the device is pulled out", std::chrono::hours(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->SetUnansweredLimit(c.limit);
        auto hung = std::make_shared<HungDevice>(0x18);
        const auto id = sim->AddDevice(Description(0x3031, L"pad", kVendorOnly), hung);
        const auto other = Add(0x2351, L"keyboard");
        const auto h = OpenWrite(id);
        const auto reader = OpenRead(other);
        std::atomic<int> sent{-1};
        std::thread sender([&] { sent = SetReport(h, {7, 0x18, 3, 0, 0x19, 1, 0x22, 0}) ? 1 : 0; });
        // The report has reached the bus and gets no answer.
        const auto start = std::chrono::steady_clock::now();
        while (sim->SetReports(id).empty() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::yield();
        ASSERT_EQ(sim->SetReports(id).size(), 1u);
        if (c.unplug) {
            // Everything else goes on meanwhile: the other device, its
            // reader and the bus's own answers (the hung device's own
            // senders wait for its device lock, as on a real host).
            EXPECT_TRUE(SetReport(OpenWrite(other), {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
            sim->InjectInput(other, {6, 241}, 0xFF00);
            Bytes input(64);
            EXPECT_TRUE(hid::ReadInputReport(reader, input.data(), input.size(), nullptr));
            EXPECT_FALSE(hid::EnumerateInterfaces().empty());
            EXPECT_EQ(sent, -1);
            sim->Unplug(id);
        }
        sender.join();
        EXPECT_EQ(sent, 0);
        const auto reports = sim->SetReports(id);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].accepted);
        EXPECT_EQ(hung->kept.count(7), 0u) << "the device took the report it left unanswered";
        // The answered reports of the device still go through.
        if (!c.unplug) {
            EXPECT_TRUE(SetReport(h, {7, 0x13, 0, 0, 0, 0, 0, 0}));
        }
    }
}

TEST_F(SimTest, DeviceLockIsRecursive) {
    const auto id = Add(0x1441, L"m");
    const auto h = OpenWrite(id);
    hid::DeviceLock outer(h);
    hid::DeviceLock inner(OpenRead(id)); // same device, same thread
    EXPECT_TRUE(SetReport(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
}

TEST(SimTransport, ScopedSimInstallsAndRestores) {
    hid::Transport* before = &hid::transport();
    {
        testsupport::ScopedSim sim;
        EXPECT_NE(&hid::transport(), before);
        EXPECT_STREQ(hid::transport().Name(), "sim");
        sim->AddDevice(Description(0x1441, L"m"), std::make_shared<NotebookDevice>());
        EXPECT_EQ(hid::EnumerateInterfaces().size(), 3u);
    }
    EXPECT_EQ(&hid::transport(), before);
}

TEST(SimDevicesFile, EveryEntryGoesToTheFactoryAndBadFilesAreRefused) {
    testsupport::ScopedTempDir dir;
    std::vector<std::string> seen;
    const hid::sim::DeviceFactory factory = [&](const nlohmann::json& entry, const hid::sim::DeviceContext&) {
        if (!entry.is_object() || !entry.contains("pid"))
            throw std::runtime_error("no pid");
        seen.push_back(entry.dump());
        return hid::sim::MadeDevice{Description(entry.at("pid").get<std::uint16_t>(), L"d"),
                                    std::make_shared<NotebookDevice>()};
    };
    const auto good = dir.Write("devices.json", R"({"devices": [{"pid": 1}, {"pid": 2, "x": true}]})");
    hid::sim::Bus bus;
    std::string error;
    ASSERT_TRUE(hid::sim::LoadDevices(bus, good, factory, {}, &error)) << error;
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"pid":1})", R"({"pid":2,"x":true})"}));
    ASSERT_EQ(bus.Devices().size(), 2u);
    EXPECT_EQ(bus.Description(bus.Devices()[1]).productId, 2);
    hid::sim::Bus array;
    EXPECT_TRUE(hid::sim::LoadDevices(array, dir.Write("list.json", R"([{"pid": 3}])"), factory, {}, &error));
    EXPECT_EQ(array.Devices().size(), 1u);

    struct Case {
        const char* text;
        std::size_t devicesKept;
    };
    for (const Case& c :
         {Case{"{not json", 0}, Case{R"({"devices": {"pid": 1}})", 0}, Case{R"({"list": []})", 0},
          Case{R"({"devices": [{"pid": 1}, {"nopid": 1}, {"pid": 2}]})", 1}}) {
        hid::sim::Bus b;
        error.clear();
        EXPECT_FALSE(hid::sim::LoadDevices(b, dir.Write("bad.json", c.text), factory, {}, &error)) << c.text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(b.Devices().size(), c.devicesKept) << c.text;
    }
    hid::sim::Bus none;
    EXPECT_FALSE(hid::sim::LoadDevices(none, dir.path() / "missing.json", factory, {}, &error));
    // A FIFO in the file's place is refused, not waited on; a file nested
    // too deeply is refused whole.
    const auto fifo = dir.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(hid::sim::LoadDevices(none, fifo, factory, {}, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    const auto deep = dir.Write("deep.json", std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_FALSE(hid::sim::LoadDevices(none, deep, factory, {}, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    EXPECT_FALSE(hid::sim::LoadDevices(none, good, nullptr, {}, &error));
    EXPECT_TRUE(none.Devices().empty());
}

TEST(SimTransport, TheProcessBusTakesTheFilesDevicesOnceAFactoryIsSet) {
    testsupport::ScopedTempDir dir;
    const auto file = dir.Write("devices.json", R"([{"pid": 1}, {"pid": 2}])");
    ::setenv("HID_SIM_DEVICES", file.c_str(), 1);
    auto early = hid::sim::MakeProcessTransport(); // no factory yet
    EXPECT_TRUE(early->Enumerate().empty());
    std::vector<hid::HotplugEvent> arrivals;
    early->SetHotplugCallback([&](const hid::HotplugEvent& e) { arrivals.push_back(e); });

    hid::sim::SetDeviceFactory([](const nlohmann::json& entry, const hid::sim::DeviceContext&) {
        return hid::sim::MadeDevice{Description(entry.at("pid").get<std::uint16_t>(), L"d"),
                                    std::make_shared<NotebookDevice>()};
    });
    EXPECT_EQ(early->Enumerate().size(), 6u);
    EXPECT_EQ(arrivals.size(), 6u);
    EXPECT_EQ(hid::sim::MakeProcessTransport()->Enumerate().size(), 6u); // made at once from now on
    ::unsetenv("HID_SIM_DEVICES");
    EXPECT_TRUE(hid::sim::MakeProcessTransport()->Enumerate().empty());
    early->SetHotplugCallback(nullptr);
}

TEST(SimTransport, ProcessTransportIsTheSimUnderTests) {
    // The test runner sets HID_TRANSPORT=sim.
    const char* env = std::getenv("HID_TRANSPORT");
    if (!env || std::string(env) != "sim")
        GTEST_SKIP() << "HID_TRANSPORT is not sim";
    EXPECT_STREQ(hid::transport().Name(), "sim");
}

// ---- the devices played from outside the program (HID_SIM_INPUT) ----

// One client connection to a socket: sends lines, reads answers.
class SocketClient {
public:
    explicit SocketClient(const std::filesystem::path& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // An answer that never comes fails the test instead of hanging it.
        const timeval limit{60, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    ~SocketClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    // Whether the server has closed the connection (what it still sends
    // first is read and dropped).
    bool Closed() {
        char c = 0;
        ssize_t n = 0;
        while ((n = ::recv(fd_, &c, 1, 0)) == 1) {
        }
        return n == 0;
    }
    // Sends a request and reads its answer up to `end` (the end included).
    std::string Ask(const std::string& request, const std::string& end = "\n") {
        const std::string line = request + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return "";
        std::string answer;
        char c = 0;
        while (answer.size() < end.size() ||
               answer.compare(answer.size() - end.size(), end.size(), end) != 0) {
            if (::recv(fd_, &c, 1, 0) != 1)
                break;
            answer += c;
        }
        return answer;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST_F(SimTest, InputSocketQueuesReportsAndListsWhatTheDeviceTook) {
    const auto id = Add(0x1441, L"m");
    const std::string serial = sim->Description(id).serial;
    testsupport::ScopedTempDir dir;
    std::string error;
    const auto socket = hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error);
    ASSERT_TRUE(socket) << error;
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "input").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SocketClient client(dir.path() / "input");
    ASSERT_TRUE(client.Connected());
    // Nobody reads the collection yet: the report reaches no one, and says so.
    EXPECT_EQ(client.Ask("input " + serial + " FF00 06 F4 00"), "ok 0\n");
    const auto read = OpenRead(id);
    EXPECT_EQ(client.Ask("input " + serial + " ff00 6 f4 80"), "ok 1\n");
    Bytes got(64, 0xEE);
    std::size_t n = 0;
    ASSERT_TRUE(hid::ReadInputReport(read, got.data(), got.size(), &n));
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{6, 0xF4, 0x80, 0}));

    EXPECT_EQ(client.Ask("reports " + serial), "\n"); // nothing taken yet: the empty line alone
    const auto write = OpenWrite(id);
    ASSERT_TRUE(SetReport(write, {7, 0x15, 0, 0x14, 0, 0, 0, 0}));
    sim->RefuseReport(id, 1);
    EXPECT_FALSE(SetReport(write, {7, 0x16, 0, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(client.Ask("reports " + serial, "\n\n"), ToHex({7, 0x15, 0, 0x14, 0, 0, 0, 0}) + "\n\n");
}

// Clients are served side by side: one that connected first and keeps
// asking (or says nothing for a while) keeps no other waiting.
TEST_F(SimTest, InputSocketAnswersEachClientWhileAnotherKeepsItsConnection) {
    const auto id = Add(0x1441, L"m");
    const std::string serial = sim->Description(id).serial;
    testsupport::ScopedTempDir dir;
    std::string error;
    const auto socket = hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error);
    ASSERT_TRUE(socket) << error;
    SocketClient first(dir.path() / "input");
    ASSERT_TRUE(first.Connected());
    EXPECT_EQ(first.Ask("reports " + serial), "\n");
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done && first.Ask("reports " + serial) == "\n") {
        }
    });
    for (int i = 0; i < 3; ++i) {
        SocketClient other(dir.path() / "input");
        ASSERT_TRUE(other.Connected());
        EXPECT_EQ(other.Ask("reports " + serial), "\n") << "client " << i << " waited for the first";
    }
    done = true;
    busy.join();
    EXPECT_EQ(first.Ask("reports " + serial), "\n");
}

// A client silent for the idle limit is let go; the others are not held up
// by it, before or after.
TEST_F(SimTest, InputSocketLetsGoOfAClientSilentForTheIdleLimit) {
    const auto id = Add(0x1441, L"m");
    const std::string serial = sim->Description(id).serial;
    testsupport::ScopedTempDir dir;
    std::string error;
    const auto socket = hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error,
                                                      std::chrono::milliseconds(50));
    ASSERT_TRUE(socket) << error;
    SocketClient silent(dir.path() / "input");
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.Closed());
    SocketClient next(dir.path() / "input");
    EXPECT_EQ(next.Ask("reports " + serial), "\n");
}

// A long answer (a whole register image's reports) reaches the client
// whole, however much more it is than the socket holds at once.
TEST_F(SimTest, InputSocketSendsALongAnswerWhole) {
    const auto id = Add(0x1441, L"m");
    const std::string serial = sim->Description(id).serial;
    const auto write = OpenWrite(id);
    constexpr int kReports = 20000;
    for (int i = 0; i < kReports; ++i)
        ASSERT_TRUE(SetReport(
            write, {7, 0x10, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0, 0, 0}));
    testsupport::ScopedTempDir dir;
    std::string error;
    const auto socket = hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error);
    ASSERT_TRUE(socket) << error;
    SocketClient client(dir.path() / "input");
    const std::string answer = client.Ask("reports " + serial, "\n\n");
    EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), kReports + 1);
    EXPECT_EQ(answer.rfind(ToHex({7, 0x10, 0x1F, 0x4E, 0, 0, 0, 0}) + "\n\n"), answer.size() - 25);
}

// The socket goes only into a folder of this user with mode 0700, as the
// program's other sockets: not a world-writable one like /tmp (of this
// user or another), not one others can read, not through a symlink.
TEST_F(SimTest, InputSocketListensOnlyInAFolderOfThisUsersAlone) {
    namespace fs = std::filesystem;
    for (const testsupport::FolderCase& c : testsupport::PrivateFolderCases("folder")) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedTempDir dir;
        const fs::path where = c.make(dir.path());
        std::string error;
        const auto socket = hid::sim::InputSocket::Listen(sim.shared(), where / "input", &error);
        EXPECT_EQ(socket != nullptr, c.isPrivate) << error;
        if (!c.isPrivate) {
            EXPECT_NE(error.find("not private"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(fs::symlink_status(where / "input")));
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "folder" / "input")));
        }
    }
}

// HID_SIM_INPUT's socket belongs to a transport that is never destroyed:
// it is removed when the process ends all the same.
TEST_F(SimTest, TheSocketOfTheEnvironmentIsRemovedWhenTheProcessEnds) {
    testsupport::ScopedTempDir dir;
    const std::filesystem::path path = dir.path() / "input";
    EXPECT_EXIT(
        {
            ::setenv("HID_SIM_INPUT", path.c_str(), 1);
            auto socket = hid::sim::InputSocket::FromEnvironment(sim.shared());
            if (!socket || !std::filesystem::is_socket(path))
                std::_Exit(2);
            socket.release(); // as the process's transport keeps it
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST_F(SimTest, InputSocketAnswersABadRequestWithItsFault) {
    const auto id = Add(0x1441, L"m");
    const std::string serial = sim->Description(id).serial;
    const std::string tooLong = " 06" + [] {
        std::string bytes;
        for (int i = 0; i < 64; ++i)
            bytes += " 00";
        return bytes;
    }();
    const std::pair<std::string, std::string> cases[] = {
        {"input NOPE FF00 06 F1 00", "error no device with the serial \"NOPE\""},
        {"input " + serial + " 1FF00 06", "error the usage page is not a hex number of 16 bits: \"1FF00\""},
        {"input " + serial + " FF00 06 1G", "error not a hex byte: \"1G\""},
        {"input " + serial + " FF00 06 100", "error not a hex byte: \"100\""},
        {"input " + serial + " FF00", "error no report bytes"},
        {"input " + serial + " FF00" + tooLong, "error a report has at most 64 bytes"},
        {"reports " + serial + " more", "error \"reports\" takes the serial only"},
        {"unplug " + serial, "error unknown request \"unplug\" (input, reports)"},
    };
    const auto read = OpenRead(id);
    ASSERT_NE(read, hid::kInvalidHandle);
    for (const auto& [request, answer] : cases)
        EXPECT_EQ(hid::sim::InputSocket::Answer(sim.bus(), request), answer) << request;
    EXPECT_EQ(hid::sim::InputSocket::Answer(sim.bus(), "input " + serial + " FF00 06"), "ok 1");
}

TEST_F(SimTest, InputSocketRefusesARelativePathAndAPathInUse) {
    testsupport::ScopedTempDir dir(true); // also the working folder
    std::string error;
    EXPECT_FALSE(hid::sim::InputSocket::Listen(sim.shared(), "input", &error));
    EXPECT_NE(error.find("absolute"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "input"));

    const auto first = hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(hid::sim::InputSocket::Listen(sim.shared(), dir.path() / "input", &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

} // namespace
