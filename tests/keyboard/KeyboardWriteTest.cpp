// The keyboard's Apply on a virtual keyboard: what reaches its memory, the
// runs, the save and the identity, and what a refusal or an image that does
// not fit leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KeyboardTestSupport.h"
#include "device/ApplyMessages.h"
#include "keyboard/KeyboardApply.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/ForwardingTransport.h"

using kbtest::AddStep;
using kbtest::Bind;
using kbtest::IsCommand;
using kbtest::MakeConfig;
using kbtest::RecordingSink;
using kbtest::ReportAddress;
using kbtest::SimKeyboard;
using kbtest::StoreWith;

namespace {

// 259 % 8 is 3, so the first run goes from 259 to the end of its 8-byte block at 263. That is five
// bytes, the pair (259, 5) the first test expects as its first commit.
constexpr std::uint16_t kImageBase = 259; // unaligned, above the name at 224..255

// A window of this thread that keeps what it receives.
class MessageWindow {
public:
    // The window procedure captures this, so the object must stay where it was built for as long
    // as the window exists. The destructor destroys the window before the vector it writes to goes
    // away.
    explicit MessageWindow(const wchar_t* title) {
        win::WindowCreateParams params;
        params.className = L"KeyboardTestWindow";
        params.title = title;
        params.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            // Only messages from WM_USER up are kept, so the window's own creation and system
            // traffic never enters received and tests can count exact arrivals. Every message
            // still goes on to DefWindowProc.
            if (m >= win::WM_USER)
                received.push_back({m, w});
            return win::DefWindowProc(h, m, w, l);
        };
        hwnd = win::CreateWindowEx(params);
    }
    ~MessageWindow() { win::DestroyWindow(hwnd); }
    // Dispatches every message waiting in this thread's queue until PeekMessage finds none, so
    // messages posted to the window reach received only once Pump has run.
    void Pump() {
        win::MSG msg;
        while (win::PeekMessage(msg))
            win::DispatchMessage(msg);
    }

    win::HWND hwnd = nullptr;
    // Message id and wParam of each kept message, in order of arrival; the progress test reads the
    // wParam as the percentage.
    std::vector<std::pair<win::UINT, win::WPARAM>> received;
};

class KeyboardWriteTest : public ::testing::Test {
protected:
    // Builds a fresh sim keyboard with its image at base and the product string product, then
    // gives apply one settings set: three key entries, lighting mode 5, Q bound to code 165 and
    // three macro steps. The product string decides the identity write: "Old Name" differs from
    // m_KBName "DemoKeyboard", so an apply rewrites the name and ids, while "DemoKeyboard" already
    // matches.
    void Prepare(std::uint16_t base, const wchar_t* product) {
        keyboard = std::make_unique<SimKeyboard>(base, product);
        KBConfigData config = MakeConfig({{L"0_0", 41}, {L"2_1", 20}, {L"7_19", 99}});
        // Mode 5 is what the last check of the first test reads back as the high nibble of the
        // byte at base + 2 of the next image.
        config.curselmode = 5;
        Bind(config, L"btn_KBKey_Q", 165, 0);
        MacroStepTable steps{};
        AddStep(steps, 4, 1, 2000);
        AddStep(steps, 4, 2, 12000);
        AddStep(steps, 5, 1, 0);
        apply.m_KBName = L"DemoKeyboard";
        apply.SetSettings(config, StoreWith({steps}));
    }

    std::unique_ptr<SimKeyboard> keyboard;
    // Built from the current edition's profile; each test gets a new fixture, so nothing one
    // ApplyAll leaves in apply reaches another test.
    KeyboardApply apply{testsupport::CurrentProfile()};
    RecordingSink sink;
};

TEST_F(KeyboardWriteTest, ImageReachesTheKeyboardInBlockRunsThenSaveAndIdentity) {
    Prepare(kImageBase, L"Old Name");
    // The expected bytes come from the same apply object before it writes, so memory is checked
    // against exactly what this settings set builds at this base.
    const KeyboardImage expected = apply.BuildImage(kImageBase);
    ASSERT_EQ(expected.status, KeyboardImageStatus::Ok);

    EXPECT_EQ(apply.ApplyAll(keyboard->handle, &sink), ApplyResult::Written);
    EXPECT_TRUE(sink.results.empty()); // the apply worker tells the outcome
    ASSERT_FALSE(sink.percents.empty());
    // Percentages may never go down, must end at 100 and never exceed it.
    EXPECT_TRUE(std::is_sorted(sink.percents.begin(), sink.percents.end()));
    EXPECT_EQ(sink.percents.back(), 100);
    EXPECT_LE(*std::max_element(sink.percents.begin(), sink.percents.end()), 100);

    // Memory and the saved image hold the whole image.
    for (const auto& [address, value] : expected.image) {
        // Each byte must be in the live memory and also in the saved copy, so the save must have
        // followed the runs that wrote it.
        ASSERT_EQ(keyboard->At(address), value) << address;
        ASSERT_EQ(keyboard->bus().SavedMemory(keyboard->id, address, 1).at(0), value) << address;
    }

    // Runs: at most 8 bytes inside one 8-byte block, the first one cut at
    // the block end after the unaligned base; then one save; then the name
    // and the ids just read from the keyboard.
    const auto sent = keyboard->Sent();
    // Each write report (command 0x09) becomes an (address, length) pair. Byte 7 holds the length
    // minus one, so 7 there means a full 8-byte run.
    std::vector<std::pair<int, int>> commits;
    // sent.size() means no save seen yet; a second save report finds save already moved and fails
    // the check.
    std::size_t save = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (IsCommand(sent[i], 0x09))
            commits.push_back({ReportAddress(sent[i]), sent[i][7] + 1});
        if (IsCommand(sent[i], 0x10)) {
            EXPECT_EQ(save, sent.size()) << "one save only";
            save = i;
        }
    }
    ASSERT_LT(save, sent.size());
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.front(), std::make_pair(int{kImageBase}, 5));
    for (const auto& [address, length] : commits) {
        EXPECT_LE(length, 8);
        // A run stays inside one aligned block when its offset in the block plus its length is at
        // most 8. The first run gives 3 + 5 = 8, and a run at 264 gives 0 + 8 = 8.
        EXPECT_LE(address % 8 + length, 8) << address;
    }
    // The last five runs are the identity: the 32 name bytes at 224..255 in four full blocks, then
    // the four id bytes at 3..6.
    std::vector<std::pair<int, int>> identity(commits.end() - 5, commits.end());
    EXPECT_EQ(identity, (std::vector<std::pair<int, int>>{{224, 8}, {232, 8}, {240, 8}, {248, 8}, {3, 4}}));
    // No 0x03 report may touch an image address (at or above the base) after the save, so all
    // image writes come before it; identity writes below the base may follow.
    for (std::size_t i = save + 1; i < sent.size(); ++i)
        EXPECT_FALSE(IsCommand(sent[i], 0x03) && ReportAddress(sent[i]) >= kImageBase)
            << "image after the save";

    // The twelve characters of the name are written one byte each, followed by a terminating zero.
    EXPECT_EQ(keyboard->bus().Memory(keyboard->id, 224, 13),
              (std::vector<std::uint8_t>{'D', 'e', 'm', 'o', 'K', 'e', 'y', 'b', 'o', 'a', 'r', 'd', 0}));
    EXPECT_EQ(keyboard->bus().Memory(keyboard->id, 3, 4),
              (std::vector<std::uint8_t>{0x34, 0x12, 0xFA, 0x30}));

    // The next image starts its first mode nibble from the mode written.
    EXPECT_EQ(apply.BuildImage(kImageBase).image.at(kImageBase + 2) >> 4, 5);
}

TEST_F(KeyboardWriteTest, RefusedReportEndsTheWriteWithoutSaveOrIdentity) {
    Prepare(kImageBase, L"Old Name");
    // Only 0x03 reports from matrix + 40 on are refused; reports below that address go through.
    const int matrix = kImageBase + kKeyboardMatrixOffset;
    keyboard->bus().RefuseWhen(keyboard->id, [matrix](const std::vector<std::uint8_t>& report) {
        return IsCommand(report, 0x03) && ReportAddress(report) >= matrix + 40;
    });

    EXPECT_EQ(apply.ApplyAll(keyboard->handle, &sink), ApplyResult::DeviceRefused);
    EXPECT_TRUE(sink.results.empty());
    ASSERT_FALSE(sink.percents.empty());
    // After a refusal the last percentage reported is 0, and 100 is never reported.
    EXPECT_EQ(sink.percents.back(), 0);
    EXPECT_TRUE(std::find(sink.percents.begin(), sink.percents.end(), 100) == sink.percents.end());

    const auto sent = keyboard->Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(IsCommand(sent.back(), 0x03)); // nothing after the refused report
    for (const auto& report : sent) {
        EXPECT_FALSE(IsCommand(report, 0x10)) << "save sent";
        // No save (0x10) and no identity write (0x03 below the base) may appear anywhere in what
        // was sent.
        EXPECT_FALSE(IsCommand(report, 0x03) && ReportAddress(report) < kImageBase) << "identity written";
    }
}

// At base 92 with a capacity of 511, even an empty configuration gives TooLarge, and this is found
// before any report is sent.
TEST_F(KeyboardWriteTest, ImageThatDoesNotFitSendsNothingAndWarnsTheOwner) {
    Prepare(92, L"DemoKeyboard");
    apply.m_Capacity = 511;
    MessageWindow owner(L"main");
    // With m_hOwner set, the size warning goes to this window.
    apply.m_hOwner = owner.hwnd;
    apply.SetSettings(MakeConfig({}), MacroStore(testsupport::CurrentProfile()));

    EXPECT_EQ(apply.ApplyAll(keyboard->handle, &sink), ApplyResult::TooLarge);
    EXPECT_TRUE(keyboard->Sent().empty());
    EXPECT_TRUE(sink.results.empty());
    // Progress is reported once, as 0.
    EXPECT_EQ(sink.percents, std::vector<int>{0});
    // Dispatches anything posted to the owner before the count is checked; exactly one
    // WM_MAX_DATA_WARN must arrive.
    owner.Pump();
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].first, WM_MAX_DATA_WARN);
}

TEST_F(KeyboardWriteTest, FailedBaseReadFailsTheApplyAndWritesNothing) {
    Prepare(kImageBase, L"Old Name");
    keyboard->bus().RefuseReport(keyboard->id, 1); // the 16-byte read of the base

    // A refused read of the base ends the apply as DeviceRefused before any write report or save
    // is sent, with a single 0 percentage.
    EXPECT_EQ(apply.ApplyAll(keyboard->handle, &sink), ApplyResult::DeviceRefused);
    EXPECT_EQ(sink.percents, std::vector<int>{0});
    EXPECT_TRUE(keyboard->Sent().empty()) << "nothing written, no save";
}

TEST_F(KeyboardWriteTest, ProgressWindowSeesPercentagesEndingAt100) {
    Prepare(kImageBase, L"DemoKeyboard");
    // The window titled "popApplyProgress" exists before the apply runs. The apply has no sink
    // here, and this window must collect the percentages.
    MessageWindow progress(L"popApplyProgress");

    EXPECT_EQ(apply.ApplyAll(keyboard->handle), ApplyResult::Written);
    ASSERT_FALSE(progress.received.empty());
    for (const auto& [message, percent] : progress.received) {
        EXPECT_EQ(message, WM_APPLY_PROGRESS);
        // wParam carries the percentage: each at most 100, the last exactly 100.
        EXPECT_LE(percent, 100u);
    }
    EXPECT_EQ(progress.received.back().second, 100u);
    // Name and ids already match: no identity write.
    for (const auto& report : keyboard->Sent())
        EXPECT_FALSE(IsCommand(report, 0x03) && ReportAddress(report) < kImageBase);
}

// The sim, except that the identity of a device (product string and ids)
// cannot be read.
class NoIdentityTransport : public testsupport::ForwardingTransport {
public:
    using ForwardingTransport::ForwardingTransport;
    // Reading the interface info fails, so the apply has no product string or ids of the device to
    // compare with.
    bool InterfaceOf(hid::Handle, hid::InterfaceInfo*) override { return false; }
};

TEST_F(KeyboardWriteTest, IdentityIsWrittenOnlyWhenItWasReadInTheSameApply) {
    Prepare(kImageBase, L"Old Name");
    // The sim transport is wrapped and installed for this apply only. The previous transport is
    // put back before any check, so later tests use the plain sim.
    auto previous = hid::SetTransport(
        std::make_unique<NoIdentityTransport>(hid::sim::MakeTransport(keyboard->sim.shared())));
    const ApplyResult result = apply.ApplyAll(keyboard->handle, &sink);
    hid::SetTransport(std::move(previous));

    // The image is still written and saved; only the identity write is left out, and m_Pid and
    // m_Vid stay 0.
    EXPECT_EQ(result, ApplyResult::Written);
    bool saved = false;
    for (const auto& report : keyboard->Sent()) {
        saved = saved || IsCommand(report, 0x10);
        EXPECT_FALSE(IsCommand(report, 0x03) && ReportAddress(report) < kImageBase) << "identity written";
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(apply.m_Pid, 0);
    EXPECT_EQ(apply.m_Vid, 0);
}

TEST_F(KeyboardWriteTest, NoWriteWithoutAKeyboard) {
    // An invalid handle gives NoDevice with a single 0 percentage and nothing in results; no
    // Prepare is needed.
    EXPECT_EQ(apply.ApplyAll(hid::kInvalidHandle, &sink), ApplyResult::NoDevice);
    EXPECT_TRUE(sink.results.empty());
    EXPECT_EQ(sink.percents, std::vector<int>{0});
}

TEST_F(KeyboardWriteTest, SaveGoesToTheKeyboardThatGotTheRuns) {
    Prepare(kImageBase, L"DemoKeyboard");
    // Another device is selected by the time the apply runs.
    testsupport::RegisterBus& bus = keyboard->bus();
    const hid::sim::DeviceId other = bus.AddDevice(RegisterDeviceSpec::Keyboard(0x4321, L"Other"));
    const hid::Handle otherHandle = hid::OpenInterface(bus.InterfacePath(other, 0xFF01), hid::Access::Write);
    // g_hDevWr now names the other device, but the save must still go to the handle passed to
    // ApplyAll.
    g_hDevWr = otherHandle;

    EXPECT_EQ(apply.ApplyAll(keyboard->handle, &sink), ApplyResult::Written);
    const auto sent = keyboard->Sent();
    const auto isSave = [](const auto& report) { return IsCommand(report, 0x10); };
    // Exactly one save goes to the first keyboard, the other device receives no set report at all,
    // and the saved byte at the base equals the live one.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), isSave), 1);
    EXPECT_TRUE(bus.SetReports(other).empty());
    EXPECT_EQ(bus.SavedMemory(keyboard->id, kImageBase, 1), bus.Memory(keyboard->id, kImageBase, 1));
    hid::CloseHandle(otherHandle);
}

} // namespace
