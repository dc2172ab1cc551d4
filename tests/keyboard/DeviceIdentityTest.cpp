// Identity and register reads of the register-image devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardTestSupport.h"
#include "device/FindDev.h"
#include "support/EditionProfiles.h"

using kbtest::IsCommand;
using kbtest::ReportAddress;
using kbtest::SimKeyboard;

namespace {

// Collects, in send order, the address of each sent report whose command is 0x09. The tests treat
// these as the runs the write committed.
std::vector<int> CommitAddresses(SimKeyboard& device) {
    std::vector<int> addresses;
    for (const auto& report : device.Sent())
        if (IsCommand(report, 0x09))
            addresses.push_back(ReportAddress(report));
    return addresses;
}

TEST(DeviceIdentityTest, ReadsIdsAndBaseAddress) {
    // The sim is built with 0x1F3, which the test then expects as the feature word, and 0x4321,
    // expected as the pid. The vid 0x30FA is not passed here but is still expected.
    SimKeyboard device(0x1F3, L"DemoKeyboard", 0x4321);
    FindDev dev{testsupport::CurrentProfile()};
    int pid = 0, vid = 0;
    EXPECT_TRUE(dev.GetDevIdentity(device.handle, pid, vid));
    EXPECT_EQ(pid, 0x4321);
    EXPECT_EQ(vid, 0x30FA);
    EXPECT_EQ(dev.ReadFeatureWord(device.handle), 0x1F3);

    // A device that does not answer gives no base (not 0).
    device.bus().RefuseReport(device.id, 1);
    EXPECT_EQ(dev.ReadFeatureWord(device.handle), std::nullopt);

    // A device that is gone leaves the ids as they were.
    device.bus().Unplug(device.id);
    // Setting both ids to 7 first shows that a failed identity read leaves its outputs untouched.
    pid = vid = 7;
    EXPECT_FALSE(dev.GetDevIdentity(device.handle, pid, vid));
    EXPECT_EQ(pid, 7);
    EXPECT_EQ(vid, 7);
}

TEST(DeviceIdentityTest, ReadBlockReadsEightBytesAtAddress24) {
    SimKeyboard device(0);
    device.bus().SetMemory(device.id, 24, {1, 2, 3, 4, 5, 6, 7, 8});
    FindDev dev{testsupport::CurrentProfile()};
    std::uint8_t out[8] = {};
    EXPECT_TRUE(dev.ReadBlock(device.handle, out));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The sequence is numbered: staged selects 1–8, close 9, then pairs of read select and answer from
// 10 to 25 (the third answer is 15), and the final close 26. The answers show in the bus log but
// not in Sent, so the log holds 26 reports and Sent 18.
TEST(DeviceIdentityTest, ReadBlockSendsEveryReportWhateverFails) {
    // 8 staged selects, the close at 24, 8 read selects each with its
    // answer, the final close: 26 reports. A refused one anywhere fails the
    // read and zeroes the output, and the rest of the sequence still goes out.
    const struct {
        const char* step;
        int refused; // the n-th report of the sequence
    } cases[] = {
        {"first staged select", 1}, {"fifth staged select", 5}, {"close after the selects", 9},
        {"first read select", 10},  {"third answer", 15},       {"final close", 26},
    };
    for (const auto& c : cases) {
        SimKeyboard device(0);
        device.bus().SetMemory(device.id, 24, {1, 2, 3, 4, 5, 6, 7, 8});
        device.bus().RefuseReport(device.id, c.refused);
        FindDev dev{testsupport::CurrentProfile()};
        // Starting from all 9s makes the zeroing on failure visible.
        std::uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(dev.ReadBlock(device.handle, out)) << c.step;
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), std::vector<std::uint8_t>(8, 0)) << c.step;
        const auto log = device.bus().ReportLog(device.id);
        ASSERT_EQ(log.size(), 26u) << c.step;
        const auto sent = device.Sent();
        ASSERT_EQ(sent.size(), 18u) << c.step;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(sent[i],
                      (std::vector<std::uint8_t>{7, 0x18, 3, static_cast<std::uint8_t>(i), 24, 0, 0, 7}))
                << c.step;
            EXPECT_EQ(sent[9 + i],
                      (std::vector<std::uint8_t>{7, 0x18, 5, static_cast<std::uint8_t>(i), 24, 0, 0, 7}))
                << c.step;
        }
        // The close after the staged selects carries address 24, while the final close is all
        // zero.
        EXPECT_EQ(sent[8], (std::vector<std::uint8_t>{7, 0x18, 0, 0, 24, 0, 0, 0})) << c.step;
        EXPECT_EQ(sent[17], (std::vector<std::uint8_t>{7, 0x18, 0, 0, 0, 0, 0, 0})) << c.step;
    }
}

// When the name and both ids already match, no report is sent.
TEST(DeviceIdentityTest, MatchingIdentityIsNotWritten) {
    SimKeyboard device(0, L"DemoKeyboard", 0x1234);
    FindDev dev{testsupport::CurrentProfile()};
    EXPECT_TRUE(dev.WriteDevIdentity(device.handle, 224, L"DemoKeyboard", 0x1234, 0x30FA));
    EXPECT_TRUE(device.Sent().empty());
}

// The name is written in 8-byte runs from the given address, four runs for 32 bytes. The ids
// follow with a commit at 3, stored low byte first: 0x5678 gives 78 56, and 0x30FA gives FA 30.
TEST(DeviceIdentityTest, NameRunsGoToTheKindsAddresses) {
    const struct {
        int address;
        std::vector<int> commits;
    } cases[] = {
        {4000, {4000, 4008, 4016, 4024, 3}},
        {224, {224, 232, 240, 248, 3}},
    };
    for (const auto& c : cases) {
        SimKeyboard device(0, L"Other", 0x1234);
        FindDev dev{testsupport::CurrentProfile()};
        EXPECT_TRUE(dev.WriteDevIdentity(device.handle, c.address, L"Wanted", 0x5678, 0x30FA));
        EXPECT_EQ(CommitAddresses(device), c.commits);
        EXPECT_EQ(device.bus().Memory(device.id, static_cast<std::uint16_t>(c.address), 7),
                  (std::vector<std::uint8_t>{'W', 'a', 'n', 't', 'e', 'd', 0}));
        EXPECT_EQ(device.bus().Memory(device.id, 3, 4), (std::vector<std::uint8_t>{0x78, 0x56, 0xFA, 0x30}));
    }
}

// The name field holds at most 31 UTF-8 bytes and a 0. A character that does not fit whole is
// dropped, and the bytes after it are zeroed.
TEST(DeviceIdentityTest, LongNamesAreCutAtACharacterBoundary) {
    const struct {
        std::wstring name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        // 40 characters: the first 31 bytes and a 0.
        {std::wstring(40, L'x'),
         [] {
             std::vector<std::uint8_t> b(31, 'x');
             b.push_back(0);
             return b;
         }()},
        // 30 characters and an "é" of two bytes: the "é" does not fit whole.
        {std::wstring(30, L'y') + L"\u00E9",
         [] {
             std::vector<std::uint8_t> b(30, 'y');
             b.insert(b.end(), {0, 0});
             return b;
         }()},
        // 29 characters and an "é": 31 bytes exactly.
        {std::wstring(29, L'z') + L"\u00E9",
         [] {
             std::vector<std::uint8_t> b(29, 'z');
             b.insert(b.end(), {0xC3, 0xA9, 0});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SimKeyboard device(0, L"Other", 0x1234);
        // Filling the 32 bytes with 0xEE first shows that the write sets every byte of the field,
        // the padding zeros included.
        device.bus().SetMemory(device.id, 224, std::vector<std::uint8_t>(32, 0xEE));
        FindDev dev{testsupport::CurrentProfile()};
        EXPECT_TRUE(dev.WriteDevIdentity(device.handle, 224, DuiLib::CDuiString(c.name), 0x1234, 0x30FA));
        EXPECT_EQ(device.bus().Memory(device.id, 224, 32), c.bytes);
    }
}

// A zero pid, a zero vid or an empty name each make the write return false before any report goes
// out.
TEST(DeviceIdentityTest, ZeroIdsAndEmptyNamesAreNeverWritten) {
    SimKeyboard device(0, L"Other", 0x1234);
    FindDev dev{testsupport::CurrentProfile()};
    EXPECT_FALSE(dev.WriteDevIdentity(device.handle, 224, L"Wanted", 0, 0));
    EXPECT_FALSE(dev.WriteDevIdentity(device.handle, 224, L"Wanted", 0x1234, 0));
    EXPECT_FALSE(dev.WriteDevIdentity(device.handle, 224, L"", 0x1234, 0x30FA));
    EXPECT_TRUE(device.Sent().empty());
}

TEST(DeviceIdentityTest, RefusedNameRunStopsTheIdentityWrite) {
    SimKeyboard device(0, L"Other", 0x1234);
    // Refuses only the report with command 0x03 addressed to 232, the second name run. After the
    // refusal no later run and no id commit at 3 is sent.
    device.bus().RefuseWhen(device.id, [](const std::vector<std::uint8_t>& report) {
        return IsCommand(report, 0x03) && ReportAddress(report) == 232;
    });
    FindDev dev{testsupport::CurrentProfile()};
    EXPECT_FALSE(dev.WriteDevIdentity(device.handle, 224, L"Wanted", 0x1234, 0x30FA));
    EXPECT_EQ(CommitAddresses(device), std::vector<int>{224});
}

} // namespace
