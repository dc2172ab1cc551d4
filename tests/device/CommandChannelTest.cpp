/*
 * Tests FindDev's register command channel against a simulated mouse that logs every feature
 * report it gets, with its time and whether it was accepted. A write run sends one staged report
 * per byte (07 18 03), then a commit (07 18 09), then a close (07 18 00). A read stages zeros,
 * closes, then alternates read commands (07 18 05) with GetFeature answers and closes again. A
 * save sends 07 18 10 and then a close. The fixture opens one write handle and also puts it in
 * g_hDevWr, which the calls without a handle use and the destructor resets.
 */
#include <chrono>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"

namespace {

using hid::sim::ReportRecord;
using hid::sim::ToHex;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// A register-image mouse on the sim, its write handle selected.
class CommandChannelTest : public ::testing::Test {
protected:
    CommandChannelTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
        handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        g_hDevWr = handle;
    }
    ~CommandChannelTest() override { g_hDevWr = hid::kInvalidHandle; }

    // Only set-feature reports, in order, as hex. ReportLog also has the GetFeature answers of
    // reads.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const ReportRecord& r : sim->SetReports(id))
            out.push_back(ToHex(r.bytes));
        return out;
    }
    // Reports of the log whose command byte 2 (after 07 18) is cmd.
    std::vector<ReportRecord> Register(std::uint8_t cmd) {
        std::vector<ReportRecord> out;
        for (const ReportRecord& r : sim->SetReports(id))
            if (r.bytes[1] == 0x18 && r.bytes[2] == cmd)
                out.push_back(r);
        return out;
    }

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    hid::Handle handle = hid::kInvalidHandle;
    // dev uses the Brisling profile. Tests that compare editions build their own FindDev from
    // EditionProfile::Of.
    FindDev dev{testsupport::BrislingProfile()};
};

// Address 0x1234 goes low byte first (34 12). The last byte is the length minus one, 0 here.
// Commit and close repeat the address.
TEST_F(CommandChannelTest, OneByteRunSendsWriteCommitClose) {
    const std::uint8_t data[] = {0x5A};
    EXPECT_TRUE(dev.WriteBlock(handle, 0x1234, data, 1));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"07 18 03 00 34 12 5A 00", "07 18 09 00 34 12 00 00",
                                                "07 18 00 00 34 12 00 00"}));
    EXPECT_EQ(sim->Memory(id, 0x1234, 1), Bytes{0x5A});
}

// Report i carries index i, address E0 03, data[i] and 31 (32 - 1). Thirty-two bytes is the
// largest run, since 33 is refused below.
TEST_F(CommandChannelTest, FullRunAt0x3E0CarriesIndexAddressAndLength) {
    Bytes data(32);
    std::iota(data.begin(), data.end(), 0x40);
    EXPECT_TRUE(dev.WriteBlock(handle, 0x3E0, data.data(), 32));
    const auto writes = Register(0x03);
    ASSERT_EQ(writes.size(), 32u);
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].bytes,
                  (Bytes{7, 0x18, 0x03, static_cast<std::uint8_t>(i), 0xE0, 0x03, data[i], 31}));
    EXPECT_EQ(ToHex(Register(0x09).at(0).bytes), "07 18 09 00 E0 03 00 1F");
    EXPECT_EQ(sim->Memory(id, 0x3E0, 32), data);
}

// With the third staged report refused, nothing more is sent in either edition: no commit, and
// memory at 0x100 stays zero.
TEST_F(CommandChannelTest, RefusedThirdByteEndsTheRunWithoutCommit) {
    for (Edition edition : {Edition::Brisling, Edition::Wrenfold}) {
        FindDev channel(EditionProfile::Of(edition));
        sim->ClearLog(id);
        sim->RefuseReport(id, 3);
        const Bytes data = {1, 2, 3, 4, 5};
        EXPECT_FALSE(channel.WriteBlock(handle, 0x100, data.data(), 5));
        const auto sent = sim->SetReports(id);
        ASSERT_EQ(sent.size(), 3u);
        for (const auto& r : sent)
            EXPECT_EQ(r.bytes[2], 0x03);
        EXPECT_FALSE(sent[2].accepted);
        EXPECT_EQ(sim->Memory(id, 0x100, 5), Bytes(5, 0));
    }
}

// When the commit is refused, Brisling stops after two staged reports and the commit (three).
// Wrenfold sends a fourth report, the close at 0x20.
TEST_F(CommandChannelTest, RefusedCommitFailsInBothEditions) {
    struct Case {
        Edition edition;
        std::size_t reports;
    };
    for (const Case& c : {Case{Edition::Brisling, 3}, Case{Edition::Wrenfold, 4}}) {
        FindDev channel(EditionProfile::Of(c.edition));
        sim->ClearLog(id);
        sim->RefuseWhen(id, [](const Bytes& b) { return b[1] == 0x18 && b[2] == 0x09; });
        const Bytes data = {9, 8};
        EXPECT_FALSE(channel.WriteBlock(handle, 0x20, data.data(), 2));
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.reports); // Wrenfold still closes the step
        if (c.edition == Edition::Wrenfold) {
            EXPECT_EQ(sent.back(), "07 18 00 00 20 00 00 00");
        }
        // Refusals persist on the sim across the loop, so they are cleared before the next edition
        // runs.
        sim->ClearRefusals(id);
    }
}

// Zero, negative and 33-byte lengths and null data all fail before any report goes out. The
// invalid handle is checked only for its false result.
TEST_F(CommandChannelTest, BadArgumentsSendNothing) {
    const Bytes data(40, 1);
    EXPECT_FALSE(dev.WriteBlock(handle, 0, data.data(), 0));
    EXPECT_FALSE(dev.WriteBlock(handle, 0, data.data(), -1));
    EXPECT_FALSE(dev.WriteBlock(handle, 0, data.data(), 33));
    EXPECT_FALSE(dev.WriteBlock(handle, 0, nullptr, 1));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(dev.WriteBlock(hid::kInvalidHandle, 0, data.data(), 1));
}

// A three-byte run logs five reports: staged at [0..2], commit at [3], close at [4]. So [3]-[2] is
// the pause before the commit and [4]-[3] the pause after it. Brisling needs 4 and 12 ms, Wrenfold
// 2 and 8.
TEST_F(CommandChannelTest, PausesOfARunAndOfTheSave) {
    // Lower bounds only: the device must get at least the protocol's pauses.
    struct Case {
        Edition edition;
        milliseconds afterStaged, afterCommit;
    };
    for (const Case& c : {Case{Edition::Brisling, milliseconds(4), milliseconds(12)},
                          Case{Edition::Wrenfold, milliseconds(2), milliseconds(8)}}) {
        FindDev channel(EditionProfile::Of(c.edition));
        sim->ClearLog(id);
        const Bytes data = {1, 2, 3};
        ASSERT_TRUE(channel.WriteBlock(handle, 0x40, data.data(), 3));
        const auto log = sim->SetReports(id);
        ASSERT_EQ(log.size(), 5u);
        EXPECT_GE(log[3].time - log[2].time, c.afterStaged);
        EXPECT_GE(log[4].time - log[3].time, c.afterCommit);
    }
    sim->ClearLog(id);
    // No handle is passed, so the save goes through g_hDevWr and needs at least 5 ms between the
    // save report and its close.
    EXPECT_TRUE(dev.SaveConfig());
    const auto log = sim->SetReports(id);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(ToHex(log[0].bytes), "07 18 10 00 00 00 00 00");
    EXPECT_EQ(ToHex(log[1].bytes), "07 18 00 00 00 00 00 00");
    EXPECT_GE(log[1].time - log[0].time, milliseconds(5));
}

// Work handed to the channel runs on the sending thread in its next pause,
// in the order handed over: after a run's staged bytes, before its commit.
// What no pause took runs at RunPauseWork, once.
TEST_F(CommandChannelTest, WorkHandedToTheNextPauseRunsInItInOrder) {
    std::vector<std::pair<int, std::size_t>> ran; // the work's number, reports the device had then
    const auto work = [&](int n) {
        // Each work records how many set reports the device had when it ran. For a three-byte run,
        // 3 means after the staged bytes and before the commit.
        return [&ran, this, n] { ran.emplace_back(n, sim->SetReports(id).size()); };
    };
    dev.DuringNextPause(work(1));
    dev.DuringNextPause(work(2));
    const Bytes data = {1, 2, 3};
    ASSERT_TRUE(dev.WriteBlock(handle, 0x40, data.data(), 3));
    EXPECT_EQ(ran, (std::vector<std::pair<int, std::size_t>>{{1, 3}, {2, 3}}));

    // With no transfer running, work 3 waits for RunPauseWork. It runs once over two calls and
    // sees all 5 reports of the finished run.
    dev.DuringNextPause(work(3));
    EXPECT_EQ(ran.size(), 2u);
    dev.RunPauseWork();
    dev.RunPauseWork();
    EXPECT_EQ(ran, (std::vector<std::pair<int, std::size_t>>{{1, 3}, {2, 3}, {3, 5}}));

    // The save's pause takes it too, between the save and its close.
    dev.DuringNextPause(work(4));
    // The earlier run left 5 set reports and the save report is the 6th, so work 4 ran after the
    // save and before its close.
    ASSERT_TRUE(dev.SaveConfig(handle));
    EXPECT_EQ(ran.back(), (std::pair<int, std::size_t>{4, 6}));
    EXPECT_EQ(Sent().back(), "07 18 00 00 00 00 00 00");
}

// Eight bytes at 0x0818 are written and saved. The read then logs 8 staged zeros, a close, 8
// read/answer pairs and a final close: 26 reports.
TEST_F(CommandChannelTest, WrittenBytesReadBackAndSaveMakesThemPermanent) {
    const Bytes data = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
    ASSERT_TRUE(dev.WriteBlock(handle, 0x0818, data.data(), 8));
    ASSERT_TRUE(dev.SaveConfig());
    EXPECT_EQ(sim->SavedMemory(id, 0x0818, 8), data);

    sim->ClearLog(id);
    std::uint8_t back[8] = {};
    ASSERT_TRUE(dev.ReadRegisters(handle, 0x0818, back, 8));
    EXPECT_EQ(Bytes(back, back + 8), data);
    EXPECT_EQ(sim->Memory(id, 0x0818, 8), data); // the read's staged zeros are never committed

    const auto log = sim->ReportLog(id);
    ASSERT_EQ(log.size(), 8u + 1u + 16u + 1u);
    // The read's staged reports carry data 0 and length-minus-one 7. Its read commands use 05 with
    // the same address and length.
    EXPECT_EQ(ToHex(log[0].bytes), "07 18 03 00 18 08 00 07");
    EXPECT_EQ(ToHex(log[8].bytes), "07 18 00 00 18 08 00 00");
    EXPECT_EQ(ToHex(log[9].bytes), "07 18 05 00 18 08 00 07");
    EXPECT_EQ(log[10].type, ReportRecord::Type::GetFeature);
    EXPECT_EQ(log[10].bytes.size(), 8u);
    EXPECT_EQ(ToHex(log.back().bytes), "07 18 00 00 00 00 00 00");
    // 2 ms between the steps of a read.
    EXPECT_GE(log[1].time - log[0].time, milliseconds(2));
    // The close after a read's staged bytes waits at least 4 ms, longer than the 2 ms between the
    // other steps.
    EXPECT_GE(log[8].time - log[7].time, milliseconds(4));
    EXPECT_GE(log[10].time - log[9].time, milliseconds(2));
    EXPECT_GE(log.back().time - log[log.size() - 2].time, milliseconds(2));
}

TEST_F(CommandChannelTest, ReadFailingPartWayStillSendsTheWholeSequence) {
    // A read of 2 bytes: staged 1, staged 2, close, read 1, get 1, read 2,
    // get 2, close. A refused report fails the read, but every later report
    // is still sent, the closing one last.
    struct Case {
        const char* step;
        int refused; // the n-th report of the sequence
        ReportRecord::Type type;
    };
    const Case cases[] = {
        {"first staged byte", 1, ReportRecord::Type::SetFeature},
        {"second staged byte", 2, ReportRecord::Type::SetFeature},
        {"close after the staged bytes", 3, ReportRecord::Type::SetFeature},
        {"first read command", 4, ReportRecord::Type::SetFeature},
        {"first answer", 5, ReportRecord::Type::GetFeature},
        {"closing report", 8, ReportRecord::Type::SetFeature},
    };
    for (const Case& c : cases) {
        sim->ClearLog(id);
        sim->RefuseReport(id, c.refused);
        std::uint8_t back[2] = {};
        EXPECT_FALSE(dev.ReadRegisters(handle, 0, back, 2)) << c.step;
        const auto log = sim->ReportLog(id);
        ASSERT_EQ(log.size(), 8u) << c.step;
        EXPECT_EQ(log[c.refused - 1].type, c.type) << c.step;
        // These reports are the same whichever step was refused, so a refusal changes only the
        // result, not the sequence. The second read command carries index 01.
        EXPECT_EQ(ToHex(log[2].bytes), "07 18 00 00 00 00 00 00") << c.step;
        EXPECT_EQ(ToHex(log[3].bytes), "07 18 05 00 00 00 00 01") << c.step;
        EXPECT_EQ(ToHex(log[5].bytes), "07 18 05 01 00 00 00 01") << c.step;
        EXPECT_EQ(ToHex(log.back().bytes), "07 18 00 00 00 00 00 00") << c.step;
    }
}

// The save report is refused and the save fails, yet the close still follows it.
TEST_F(CommandChannelTest, RefusedSaveReportFailsTheSaveAndStillCloses) {
    sim->RefuseWhen(id, [](const Bytes& b) { return b[1] == 0x18 && b[2] == 0x10; });
    EXPECT_FALSE(dev.SaveConfig(handle));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"07 18 10 00 00 00 00 00", "07 18 00 00 00 00 00 00"}));
}

TEST_F(CommandChannelTest, ConsumerKeyAndLevelSelect) {
    EXPECT_TRUE(dev.SendConsumerKey(0x223));
    // Marked skipped: it returns true and sends nothing, so only the consumer key and the 0x102
    // call appear in the log.
    EXPECT_TRUE(dev.SendCmd09(3, 2, 1, 1)); // skipped
    EXPECT_TRUE(dev.SendCmd09(3, 0x102, 1, 0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"07 17 02 23 00 00 00 00", "07 09 02 93 00 00 00 00"}));

    // Calls that take no handle use g_hDevWr; with it invalid, they fail.
    g_hDevWr = hid::kInvalidHandle;
    EXPECT_FALSE(dev.SendConsumerKey(0xE9));
    EXPECT_FALSE(dev.SaveConfig());
}

// Function codes 29 to 39 map to consumer usages; 28 and 40, just outside that range, give 0.
TEST(ConsumerUsage, TableMapsFunctionCodes) {
    struct Case {
        int code, usage;
    };
    for (const Case& c : {Case{29, 0x223}, Case{30, 0x183}, Case{31, 0x18A}, Case{32, 0xE9}, Case{33, 0xEA},
                          Case{34, 0xB6}, Case{35, 0xB5}, Case{36, 0xE2}, Case{37, 0xCD}, Case{38, 0x192},
                          Case{39, 0xB7}, Case{28, 0}, Case{40, 0}})
        EXPECT_EQ(ConsumerUsageForFunction(c.code), c.usage) << c.code;
}

TEST_F(CommandChannelTest, UnplugMidRunFailsAndLaterRunsFailToo) {
    std::atomic<int> removals{0};
    // Counts removal events; arrivals add nothing. The callback captures a local by reference, so
    // it is cleared before the test returns.
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) { removals += e.arrival ? 0 : 1; });
    // The fifth staged report unplugs the device: five staged reports are logged, no commit is
    // sent, and the later run at 0x208 fails too, leaving all 16 bytes zero.
    sim->UnplugAtReport(id, 5);
    const Bytes data(8, 0x77);
    EXPECT_FALSE(dev.WriteBlock(handle, 0x200, data.data(), 8));
    EXPECT_EQ(Register(0x03).size(), 5u);
    EXPECT_TRUE(Register(0x09).empty());
    EXPECT_FALSE(dev.WriteBlock(handle, 0x208, data.data(), 8));
    EXPECT_EQ(sim->Memory(id, 0x200, 16), Bytes(16, 0));
    EXPECT_EQ(removals, 3);
    hid::SetHotplugCallback(nullptr);
}

TEST_F(CommandChannelTest, TransfersOnOneDeviceDoNotInterleave) {
    // Two threads write runs to the same device through two handles; the
    // device lock keeps every run's reports together.
    const hid::Handle other = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    FindDev dev2{testsupport::BrislingProfile()};
    auto writer = [](FindDev& d, hid::Handle h, int base) {
        // Runs from thread a go to 0x1000, 0x1020 and 0x1040, and runs from b to 0x20xx. Byte 5,
        // the address high byte, therefore tells the threads apart.
        const Bytes data(4, static_cast<std::uint8_t>(base >> 8));
        for (int run = 0; run < 3; ++run)
            EXPECT_TRUE(d.WriteBlock(h, base + run * 32, data.data(), 4));
    };
    std::thread a(writer, std::ref(dev), handle, 0x1000);
    std::thread b(writer, std::ref(dev2), other, 0x2000);
    a.join();
    b.join();
    const auto log = sim->SetReports(id);
    // Six runs of 4 staged reports, a commit and a close give 36 reports. If runs never
    // interleave, every block of six shares one byte 5.
    ASSERT_EQ(log.size(), 6u * 6u);
    for (std::size_t run = 0; run < 6; ++run) {
        const auto& first = log[run * 6].bytes;
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(log[run * 6 + k].bytes[5], first[5]) << "run " << run << " report " << k;
    }
}

} // namespace
