// The apply worker on a virtual mouse: the register image lands in the
// device's memory, progress reaches 100; a device that goes away mid-write
// ends the apply as a failure without a save.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "MouseFixture.h"
#include "core/Edition.h"
#include "device/ApplyMessages.h"
#include "device/ApplyThread.h"
#include "mouse/MouseWriter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"
#include "support/SimRun.h"

namespace {

using hid::sim::ToHex;

class RecordingSink : public ApplyProgressSink {
public:
    void OnApplyProgress(int percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void OnApplyFinished(ApplyResult r) override {
        std::lock_guard<std::mutex> lock(mutex);
        result = r;
        ++finished;
        finishedAt = std::chrono::steady_clock::now();
    }
    std::mutex mutex;
    std::vector<int> progress;
    std::function<void(int)> onProgress;
    ApplyResult result = ApplyResult::NoDevice;
    int finished = 0;
    std::chrono::steady_clock::time_point finishedAt;
};

class MouseApplyTest : public ::testing::Test {
protected:
    explicit MouseApplyTest(std::uint16_t pid = 0x1040) {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(pid, L"Demo Mouse"));
        entry.DevType = DeviceKind::Mouse;
        entry.Vid = 0x30FA;
        entry.Pid = pid;
        entry.Exist = 1;
        entry.IsStore = 4;
        entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        g_hDevWr = entry.hDevWr;
        devices = {entry};
    }
    ~MouseApplyTest() override { g_hDevWr = hid::kInvalidHandle; }

    // The apply as the page makes it on the UI thread, run on this thread.
    ApplyResult Apply() {
        job = MakeMouseApplyJob(model, devices[selected], &sink);
        return RunApply(job);
    }
    // The model as the last apply's image writer held it.
    const MouseApply4th& Written() const { return static_cast<const MouseImageWriter&>(*job.writer).Model(); }

    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const auto& r : sim->SetReports(id))
            out.push_back(ToHex(r.bytes));
        return out;
    }
    bool SaveSent() {
        for (const auto& r : sim->SetReports(id))
            if (r.bytes[1] == 0x18 && r.bytes[2] == 0x10)
                return true;
        return false;
    }

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    DevEntry entry;
    std::vector<DevEntry> devices;
    int selected = 0;
    MouseApply4th model{testsupport::CurrentProfile()};
    RecordingSink sink;
    ApplyJob job{testsupport::CurrentProfile()};
};

TEST_F(MouseApplyTest, FixtureImageLandsInTheDeviceMemoryAndIsSaved) {
    mousefixture::Fill(model);
    ApplyWorker worker;
    worker.Start(MakeMouseApplyJob(model, devices[selected], &sink));
    worker.Join();
    ASSERT_EQ(sink.result, ApplyResult::Written);
    EXPECT_EQ(sink.finished, 1);
    ASSERT_FALSE(sink.progress.empty());
    EXPECT_EQ(sink.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(sink.progress.begin(), sink.progress.end()));

    const auto sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "07 18 10 00 00 00 00 00");
    EXPECT_EQ(sent.back(), "07 18 00 00 00 00 00 00");

    // The image is in the device's memory and its saved copy; the first and
    // the last run are also read back through the register read sequence.
    // VID 30FA / PID 1040: the writer's copy has no custom identity, the
    // page's model keeps its own flag.
    EXPECT_EQ(model.m_CustomIdEn, 1);
    MouseApply4th written = model;
    written.m_CustomIdEn = 0;
    const MouseImage built = written.BuildImage();
    const auto runs = CutRegisterRuns(built.image, built.writeEnd);
    for (const RegisterRun& run : runs) {
        EXPECT_EQ(sim->Memory(id, run.address, run.bytes.size()), run.bytes) << "run at " << run.address;
        EXPECT_EQ(sim->SavedMemory(id, run.address, run.bytes.size()), run.bytes);
    }
    for (const RegisterRun* run : {&runs.front(), &runs.back()}) {
        std::vector<std::uint8_t> back(run->bytes.size());
        ASSERT_TRUE(model.m_FindDev.ReadRegisters(entry.hDevWr, run->address, back.data(),
                                                  static_cast<int>(back.size())));
        EXPECT_EQ(back, run->bytes);
    }
    EXPECT_EQ(sim->Memory(id, 2, 1), std::vector<std::uint8_t>{0});
}

// The worker wakes precisely for the pauses (its own thread only), and the
// device still gets every report in the transfer's order with no pause
// shorter than the protocol's: staged bytes, 4 ms, commit, 12 ms, close for
// each run; then the save, 5 ms, close.
TEST_F(MouseApplyTest, TheWorkerKeepsEveryReportInOrderAndNoPauseShorter) {
    using namespace std::chrono;
    mousefixture::Fill(model);
    const std::uint64_t callerSlack = win::ThreadTimerSlackNs();
    std::uint64_t workerSlack = 0;
    sink.onProgress = [&](int) { workerSlack = win::ThreadTimerSlackNs(); };
    ApplyWorker worker;
    worker.Start(MakeMouseApplyJob(model, devices[selected], &sink));
    worker.Join();
    ASSERT_EQ(sink.result, ApplyResult::Written);
    EXPECT_EQ(workerSlack, 1000u);
    EXPECT_EQ(win::ThreadTimerSlackNs(), callerSlack);

    // What must reach the device, from the image the worker's copy built.
    MouseApply4th written = model;
    written.m_CustomIdEn = 0; // 30FA/1040: the line's own ids
    const MouseImage built = written.BuildImage();
    struct Expected {
        std::string bytes;
        milliseconds pauseAfter;
    };
    const auto hex = [](std::initializer_list<int> b) {
        std::vector<std::uint8_t> v;
        for (int x : b)
            v.push_back(static_cast<std::uint8_t>(x));
        return ToHex(v);
    };
    std::vector<Expected> expected;
    for (const RegisterRun& run : CutRegisterRuns(built.image, built.writeEnd)) {
        const int lo = run.address & 0xFF, hi = run.address >> 8;
        const int last = static_cast<int>(run.bytes.size()) - 1;
        for (int i = 0; i <= last; ++i)
            expected.push_back({hex({0x07, 0x18, 0x03, i, lo, hi, run.bytes[i], last}), milliseconds(0)});
        expected.back().pauseAfter = milliseconds(4);
        expected.push_back({hex({0x07, 0x18, 0x09, 0, lo, hi, 0, last}), milliseconds(12)});
        expected.push_back({hex({0x07, 0x18, 0x00, 0, lo, hi, 0, 0}), milliseconds(0)});
    }
    expected.push_back({"07 18 10 00 00 00 00 00", milliseconds(5)});
    expected.push_back({"07 18 00 00 00 00 00 00", milliseconds(0)});

    const auto log = sim->SetReports(id);
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        ASSERT_EQ(ToHex(log[i].bytes), expected[i].bytes) << "report " << i;
        if (i + 1 < log.size()) {
            EXPECT_GE(log[i + 1].time - log[i].time, expected[i].pauseAfter) << "after report " << i;
        }
    }
}

// The worker tells its progress while the device pauses: a percentage
// reaches the sink only once the run it counts is on the device (its close
// sent), one for each run and then 100; the outcome comes last, no sooner
// than the 20 ms the device settles after its last report.
TEST_F(MouseApplyTest, ProgressFollowsTheRunsAndTheOutcomeTheDevicesSettling) {
    mousefixture::Fill(model);
    const auto closes = [&] {
        std::size_t n = 0;
        for (const auto& r : sim->SetReports(id))
            n += r.bytes[1] == 0x18 && r.bytes[2] == 0x00 ? 1 : 0;
        return n;
    };
    std::vector<std::size_t> closedWhenTold;
    sink.onProgress = [&](int) { closedWhenTold.push_back(closes()); };
    ASSERT_EQ(Apply(), ApplyResult::Written);

    const auto log = sim->SetReports(id);
    std::size_t runs = 0; // the image's runs: the closes before the save
    for (const auto& r : log) {
        if (r.bytes[1] == 0x18 && r.bytes[2] == 0x10)
            break;
        runs += r.bytes[1] == 0x18 && r.bytes[2] == 0x00 ? 1 : 0;
    }
    ASSERT_GT(runs, 1u);
    ASSERT_EQ(sink.progress.size(), runs + 1);
    EXPECT_EQ(sink.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(sink.progress.begin(), sink.progress.end()));
    for (std::size_t i = 0; i < runs; ++i)
        EXPECT_GE(closedWhenTold[i], i + 1) << "progress " << i << " told before its run ended";
    EXPECT_EQ(closedWhenTold.back(), closes()); // 100 once the device has everything
    EXPECT_EQ(sink.finished, 1);
    EXPECT_GE(sink.finishedAt - log.back().time, std::chrono::milliseconds(20));
}

TEST_F(MouseApplyTest, UnplugMidWriteReportsFailureWithoutSave) {
    mousefixture::Fill(model);
    bool unplugged = false;
    sink.onProgress = [&](int percent) {
        if (!unplugged && percent >= 20) {
            unplugged = true;
            sim->Unplug(id);
        }
    };
    EXPECT_EQ(Apply(), ApplyResult::DeviceRefused);
    EXPECT_TRUE(unplugged);
    EXPECT_EQ(sink.result, ApplyResult::DeviceRefused);
    EXPECT_EQ(sink.progress.back(), 0);
    EXPECT_FALSE(SaveSent());
}

TEST_F(MouseApplyTest, RefusedReportLeavesNoSaveInTheLog) {
    mousefixture::Fill(model);
    sim->RefuseReport(id, 40);
    EXPECT_EQ(Apply(), ApplyResult::DeviceRefused);
    EXPECT_FALSE(SaveSent());
    EXPECT_FALSE(sim->SetReports(id).empty());
    EXPECT_EQ(sink.progress.back(), 0);
}

TEST_F(MouseApplyTest, OversizedImagePostsTheWarningAndSendsNothing) {
    win::WindowCreateParams params;
    params.className = L"MainWnd";
    params.proc = [](win::HWND, win::UINT, win::WPARAM, win::LPARAM) -> win::LRESULT { return 0; };
    const win::HWND main = win::CreateWindowEx(params);
    ASSERT_NE(main, nullptr);
    mousefixture::BindOversizedMacro(model);
    model.m_hMainWnd = main;
    EXPECT_EQ(Apply(), ApplyResult::TooLarge);
    EXPECT_TRUE(sim->SetReports(id).empty());
    EXPECT_EQ(sink.progress, std::vector<int>{0}); // a failure shows 0
    win::MSG msg;
    ASSERT_TRUE(win::PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_MAX_DATA_WARN);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    win::DestroyWindow(main);
}

TEST_F(MouseApplyTest, SaveGoesToTheDeviceTheRunsWentTo) {
    // Another mouse is selected by the time the runs end: the save still
    // goes to the device that took the runs.
    const auto other = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Other"));
    g_hDevWr = hid::OpenInterface(sim->InterfacePath(other, 0xFF01), hid::Access::Write);
    model.m_Kind[0][0] = 1;
    EXPECT_EQ(Apply(), ApplyResult::Written);
    EXPECT_TRUE(SaveSent());
    EXPECT_TRUE(sim->SetReports(other).empty());
}

// Both programs' mouse writes in one process, with no edition set: each
// model writes as its own program's profile says, one after the other on
// the same mouse.
TEST_F(MouseApplyTest, BothProgramsWriteTheirOwnWayInOneProcess) {
    struct Case {
        Edition edition;
        std::uint8_t signature; // byte 0 of the image
        bool nameAfterSave;
    };
    for (const Case& c : {Case{Edition::Brisling, 0x5A, false}, Case{Edition::Wrenfold, 0x00, true},
                          Case{Edition::Brisling, 0x5A, false}}) {
        SCOPED_TRACE(c.edition == Edition::Wrenfold ? "Wrenfold" : "Brisling");
        sim->SetMemory(id, 0, std::vector<std::uint8_t>(8, 0));
        sim->SetMemory(id, 4000, std::vector<std::uint8_t>(12, 0));
        model = MouseApply4th(EditionProfile::Of(c.edition));
        model.m_Kind[0][0] = 1;
        model.DEV_STRING = L"Zel VX4 Pro";
        ASSERT_EQ(Apply(), ApplyResult::Written);
        EXPECT_EQ(sim->Memory(id, 0, 1), std::vector<std::uint8_t>{c.signature});
        const std::vector<std::uint8_t> name = sim->Memory(id, 4000, 11);
        EXPECT_EQ(std::string(name.begin(), name.end()) == "Zel VX4 Pro", c.nameAfterSave);
    }
    EXPECT_EQ(CurrentEdition(), Edition::Brisling);
}

class ForeignIdApplyTest : public MouseApplyTest {
protected:
    ForeignIdApplyTest() : MouseApplyTest(0x1441) {}
};

TEST_F(ForeignIdApplyTest, IdentityIsWrittenOnlyForADeviceWhoseIdsWereRead) {
    model.m_CustomIdEn = 1;
    devices[0].Exist = 0; // never opened in this run
    EXPECT_EQ(Apply(), ApplyResult::NoDevice);
    EXPECT_TRUE(sim->SetReports(id).empty());

    devices[0].Exist = 1;
    model.m_CustomVid = 0x30FA;
    model.m_CustomPid = 0x1040;
    ASSERT_EQ(Apply(), ApplyResult::Written);
    EXPECT_EQ(Written().m_CustomIdEn, 1);
    EXPECT_EQ(sim->Memory(id, 2, 5), (std::vector<std::uint8_t>{0xA5, 0x40, 0x10, 0xFA, 0x30}));
}

// ---- older generations ----

TEST_F(MouseApplyTest, GenerationZeroSendsDirectCommands) {
    devices[0].IsStore = 0;
    model.m_CurProfile = 0;
    model.m_LedMode = 2;
    model.m_FireValue = 800;
    model.m_CurDpi = 1;
    model.m_DpiCode = {5, 7, 0x15, 3, 5, 5};
    model.m_Kind[0][0] = 29; // media key -> 10
    model.m_Kind[0][1] = 50; // macro -> 31
    model.m_Kind[0][2] = 20; // no key function on these devices -> 0
    EXPECT_EQ(Apply(), ApplyResult::Written);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 14u + 2 + 4 + 2);
    EXPECT_EQ(sent[0], "07 10 01 0A 00 00 00 00");
    EXPECT_EQ(sent[1], "07 10 02 1F 00 00 00 00");
    EXPECT_EQ(sent[2], "07 10 03 00 00 00 00 00");
    EXPECT_EQ(sent[14], "07 12 64 00 00 00 00 00");
    EXPECT_EQ(sent[15], "07 11 00 00 00 00 00 00");
    EXPECT_EQ(sent[18], "07 09 41 5A 0F 00 00 00"); // level 2: code 0x15, current level 1
    EXPECT_EQ(sent[20], "07 13 7F 26 00 00 20 07"); // mode value 0x602
    EXPECT_EQ(sent[21], "07 09 01 " + ToHex({static_cast<std::uint8_t>((0x602 + 16 * 7 - 128) & 0xFF)}) +
                            " 00 00 00 00");
    EXPECT_EQ(sink.result, ApplyResult::Written);
}

TEST_F(MouseApplyTest, RefusedDirectCommandFailsTheApply) {
    struct Case {
        const char* command;
        std::uint8_t b1;
    };
    const Case cases[] = {{"fire rate", 0x12}, {"DPI level", 0x09}, {"mode", 0x13}, {"key map", 0x10}};
    for (const Case& c : cases) {
        sim->ClearLog(id);
        sim->ClearRefusals(id);
        sink.progress.clear();
        devices[0].IsStore = 1;
        const std::uint8_t refused = c.b1;
        sim->RefuseWhen(
            id, [refused](const std::vector<std::uint8_t>& b) { return b.size() > 1 && b[1] == refused; });
        EXPECT_EQ(Apply(), ApplyResult::DeviceRefused) << c.command;
        EXPECT_EQ(sink.result, ApplyResult::DeviceRefused) << c.command;
        ASSERT_FALSE(sink.progress.empty()) << c.command;
        EXPECT_EQ(sink.progress.back(), 0) << c.command;
    }
}

TEST_F(MouseApplyTest, KindOneFireValueAndKindTwoLevelPrefix) {
    devices[0].IsStore = 2;
    model.m_CurProfile = 0;
    model.m_FireValue = 800;
    model.m_Kind[0][0] = 16;
    EXPECT_EQ(Apply(), ApplyResult::Written);
    const auto sent = Sent();
    EXPECT_EQ(sent[0], "07 10 01 10 00 00 00 00");
    EXPECT_EQ(sent[14], "07 12 00 32 00 00 00 00");
    EXPECT_EQ(sent[16], "07 1C 00 20 00 00 00 00");
    EXPECT_EQ(LegacyModeValue(1, 13, 3), 0x703);
    EXPECT_EQ(LegacyModeValue(1, 4, 3), 0x304);
    EXPECT_EQ(LegacyModeValue(0, 0, 1), 0x301);
    EXPECT_EQ(LegacyModeValue(0, 5, 1), 0);
}

} // namespace

namespace {

// A writer of another kind that counts its calls and refuses its write.
class RefusingPadWriter : public DeviceWriter {
public:
    explicit RefusingPadWriter(int& calls) : calls_(calls) {}
    DeviceKind Kind() const override { return DeviceKind::Pad; }
    ApplyResult ReadIdentity(FindDev&, hid::Handle) override {
        ++calls_;
        return ApplyResult::Written;
    }
    BuiltImage BuildImage() override { return {}; }
    ApplyResult Write(FindDev&, hid::Handle, const ImageTransfer&, const RegisterProgress&) override {
        return ApplyResult::DeviceRefused;
    }

private:
    int& calls_;
};

TEST_F(MouseApplyTest, WrenfoldWorkerRunsTheWriterItIsHanded) {
    SetEdition(Edition::Wrenfold);
    model = MouseApply4th(testsupport::WrenfoldProfile());
    model.m_Kind[0][0] = 1;
    EXPECT_EQ(Apply(), ApplyResult::Written);
    EXPECT_EQ(sink.progress.back(), 100);
    EXPECT_EQ(sim->Memory(id, 0, 2), (std::vector<std::uint8_t>{0x00, 0x23})); // no 0x5A in Wrenfold

    int padCalls = 0;
    ApplyJob pad{testsupport::CurrentProfile()};
    pad.writer = std::make_unique<RefusingPadWriter>(padCalls);
    pad.handle = entry.hDevWr;
    pad.sink = &sink;
    EXPECT_EQ(RunApply(pad), ApplyResult::DeviceRefused);
    EXPECT_EQ(padCalls, 1);
    EXPECT_EQ(sink.result, ApplyResult::DeviceRefused);
    SetEdition(Edition::Brisling);
}

// Wrenfold writes no identity into the image; after the save it gives the
// mouse the catalogue name the page copied in, with the ids just read from
// this mouse, and leaves a mouse that already holds them untouched.
TEST_F(MouseApplyTest, WrenfoldWritesTheCatalogueNameAfterTheSaveOnly) {
    SetEdition(Edition::Wrenfold);
    model = MouseApply4th(testsupport::WrenfoldProfile());
    struct Case {
        const wchar_t* name;
        bool written;
    };
    const Case cases[] = {{L"", false}, {L"Demo Mouse", false}, {L"Zel VX4 Pro", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.name));
        model.DEV_STRING = c.name;
        model.m_CustomIdEn = 1; // Brisling's custom identity has no say here
        ASSERT_EQ(Apply(), ApplyResult::Written);
        EXPECT_EQ(sim->Memory(id, 0, 1), std::vector<std::uint8_t>{0x00});
        const std::vector<std::uint8_t> ids = sim->Memory(id, 3, 4);
        const std::vector<std::uint8_t> name = sim->Memory(id, 4000, 12);
        if (!c.written) {
            EXPECT_EQ(ids, std::vector<std::uint8_t>(4, 0));
            EXPECT_EQ(name, std::vector<std::uint8_t>(12, 0));
            continue;
        }
        EXPECT_EQ(ids, (std::vector<std::uint8_t>{0x40, 0x10, 0xFA, 0x30}));
        EXPECT_EQ(std::string(name.begin(), name.end() - 1), "Zel VX4 Pro");
        // The identity follows the save: the saved memory does not hold it.
        EXPECT_EQ(sim->SavedMemory(id, 4000, 3), std::vector<std::uint8_t>(3, 0));
    }
    SetEdition(Edition::Brisling);
}

// A person applies settings to a virtual mouse, ends the program and starts
// it again: the mouse holds what the apply saved; bytes written later but
// never saved are gone.
TEST(VirtualMouseAcrossRuns, HoldsWhatTheApplySavedAndForgetsWhatWasNotSaved) {
    testsupport::ScopedTempDir dir;
    const auto devices = dir.Write(
        "devices.json",
        R"([{"pid": "1040", "product": "Demo Mouse", "kind": "mouse", "generation": 4, "serial": "M1"}])");
    const auto state = dir.path() / "state";
    std::vector<std::uint8_t> saved;
    std::uint16_t identityWord = 0;
    {
        testsupport::SimRun run(devices, state);
        DevEntry entry;
        entry.DevType = DeviceKind::Mouse;
        entry.Vid = 0x30FA;
        entry.Pid = 0x1040;
        entry.Exist = 1;
        entry.IsStore = 4;
        entry.hDevWr = hid::OpenInterface(run.WritePath("M1"), hid::Access::Write);
        MouseApply4th model{testsupport::CurrentProfile()};
        mousefixture::Fill(model);
        RecordingSink sink;
        ApplyJob job = MakeMouseApplyJob(model, entry, &sink);
        ASSERT_EQ(RunApply(job), ApplyResult::Written);
        saved = run.Device("M1").SavedMemory(0, protocol::kRegisterSpace);
        ASSERT_NE(saved, std::vector<std::uint8_t>(protocol::kRegisterSpace, 0));
        EXPECT_EQ(run.Device("M1").Memory(0, protocol::kRegisterSpace), saved);
        // Written after the apply, never saved.
        const std::uint8_t late[] = {0xEE, 0xEE};
        ASSERT_TRUE(model.m_FindDev.WriteBlock(entry.hDevWr, 0x20, late, 2));
        EXPECT_NE(run.Device("M1").Memory(0x20, 2),
                  std::vector<std::uint8_t>(saved.begin() + 0x20, saved.begin() + 0x22));
        const auto word = model.m_FindDev.ReadFeatureWord(entry.hDevWr);
        ASSERT_TRUE(word);
        identityWord = static_cast<std::uint16_t>(*word);
        hid::CloseHandle(entry.hDevWr);
    } // the program ends

    testsupport::SimRun again(devices, state);
    EXPECT_EQ(again.Device("M1").Memory(0, protocol::kRegisterSpace), saved);
    EXPECT_EQ(again.Device("M1").SavedMemory(0, protocol::kRegisterSpace), saved);
    const hid::Handle h = hid::OpenInterface(again.WritePath("M1"), hid::Access::Write);
    FindDev channel{testsupport::CurrentProfile()};
    std::uint8_t back[2] = {};
    ASSERT_TRUE(channel.ReadRegisters(h, 0x20, back, 2));
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 2),
              std::vector<std::uint8_t>(saved.begin() + 0x20, saved.begin() + 0x22));
    EXPECT_EQ(channel.ReadFeatureWord(h), identityWord);
    hid::CloseHandle(h);
    EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
}

} // namespace
