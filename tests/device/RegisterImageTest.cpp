// Cutting a register image into runs, and the register transfer's order of
// runs, save and progress.
#include <gtest/gtest.h>

#include <vector>

#include "RunDiscipline.h"
#include "device/RegisterImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using registertest::ExpectRunDiscipline;

// Each case fills its ranges with a*7 and cuts at the write end. {0,101} gives three full 32-byte
// blocks and a 5-byte tail at 96. {30,35} splits at the block boundary 32 into 2 and 3 bytes.
// {0,2},{3,4} splits at the gap at 2. {3960,3975} with write end 3970 gives 3960..3967, then 3968
// (124*32) up to 3969, and drops the rest. An empty image gives no runs.
TEST(RegisterRuns, CutsAtBoundariesGapsAndTheWriteEnd) {
    struct Case {
        std::vector<std::pair<int, int>> ranges; // [first, end)
        int writeEnd;
        std::vector<std::pair<int, int>> runs; // address, length
    };
    const Case cases[] = {
        {{{0, 101}}, 4040, {{0, 32}, {32, 32}, {64, 32}, {96, 5}}},
        {{{30, 35}}, 4040, {{30, 2}, {32, 3}}},
        {{{0, 2}, {3, 4}}, 4040, {{0, 2}, {3, 1}}},
        {{{3960, 3975}}, 3970, {{3960, 8}, {3968, 2}}},
        {{}, 4040, {}},
    };
    for (const Case& c : cases) {
        RegisterImage image;
        for (auto [first, end] : c.ranges)
            for (int a = first; a < end; ++a)
                PutRegister(image, a, a * 7);
        // Only addresses below the write end are cut into runs; the checks below compare each
        // run's address and byte count with the expected pair.
        const auto runs = CutRegisterRuns(image, c.writeEnd);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].address, c.runs[i].first);
            EXPECT_EQ(static_cast<int>(runs[i].bytes.size()), c.runs[i].second);
        }
        // Also checks that every run carries the image's own bytes, stays inside one 32-byte
        // block, and that the runs together cover every address below the write end.
        ExpectRunDiscipline(image, c.writeEnd, runs);
    }
}

// Records each run it is handed, refuses the run whose 1-based position equals refuseRun (-1 never
// matches), and counts saves, answering with saveOk.
class RecordingTarget : public RegisterTarget {
public:
    bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) override {
        runs.push_back({address, Bytes(data, data + length)});
        // The size is taken after the push, so the refused run is still recorded and refuseRun = 3
        // refuses the third run.
        return static_cast<int>(runs.size()) != refuseRun;
    }
    bool Save() override {
        ++saves;
        return saveOk;
    }
    std::vector<RegisterRun> runs;
    int refuseRun = -1;
    int saves = 0;
    bool saveOk = true;
};

// The 200 bytes from 0 cut into seven runs: six full blocks, then 192..199.
TEST(RegisterRuns, RefusedRunEndsTheTransferWithoutSave) {
    RegisterImage image;
    for (int a = 0; a < 200; ++a)
        PutRegister(image, a, a);
    std::vector<int> progress;
    RecordingTarget target;
    // The transfer must stop at the third run: only three runs reach the target and Save is never
    // called.
    target.refuseRun = 3;
    EXPECT_EQ(WriteRegisterImage({image, 4040}, target, [&](int p) { progress.push_back(p); }),
              RegisterWriteResult::RunRefused);
    EXPECT_EQ(target.runs.size(), 3u);
    EXPECT_EQ(target.saves, 0);
    // Progress is reported only after accepted runs, and the values match the share of bytes sent:
    // 32 of 200 is 16, 64 of 200 is 32.
    EXPECT_EQ(progress, (std::vector<int>{16, 32}));

    RecordingTarget ok;
    progress.clear();
    EXPECT_EQ(WriteRegisterImage({image, 4040}, ok, [&](int p) { progress.push_back(p); }),
              RegisterWriteResult::Written);
    EXPECT_EQ(ok.saves, 1);
    // A full transfer ends its progress at 100.
    EXPECT_EQ(progress.back(), 100);
    // The same target is reused; saves keeps counting, so only the result is checked once Save
    // answers false.
    ok.saveOk = false;
    // No progress callback is passed here, so the callback is optional.
    EXPECT_EQ(WriteRegisterImage({image, 4040}, ok), RegisterWriteResult::SaveRefused);
}

// Each case checks validity, then address 0: it holds 1 only when the first put went to 0, so
// neither 0x10000 nor -1 landed there. A second put to one address spoils the image even with the
// same value.
TEST(RegisterImage, AddressPast16BitsOrWrittenTwiceMakesTheImageInvalid) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> puts; // address, value
        bool valid;
    };
    const Case cases[] = {
        {"distinct addresses", {{0, 1}, {0xFFFF, 2}}, true},
        {"an address past 16 bits", {{0, 1}, {0x10000, 2}}, false},
        {"a negative address", {{-1, 1}}, false},
        {"one address twice, same value", {{5, 1}, {5, 1}}, false},
        {"one address twice, other value", {{5, 1}, {5, 2}}, false},
    };
    for (const Case& c : cases) {
        RegisterImage image;
        for (auto [address, value] : c.puts)
            PutRegister(image, address, value);
        EXPECT_EQ(image.IsValid(), c.valid) << c.what;
        // Nothing wraps: address 0x10000 never lands on 0.
        EXPECT_EQ(image.count(0) ? image.at(0) : -1, c.puts.front().first == 0 ? 1 : -1) << c.what;
    }
}

// The loop already put address 3, so this second put spoils the image. The transfer then sends no
// run, does not save and reports no progress.
TEST(RegisterImage, TransferRefusesAnInvalidImageWhole) {
    RegisterImage image;
    for (int a = 0; a < 40; ++a)
        PutRegister(image, a, a);
    PutRegister(image, 3, 9);
    RecordingTarget target;
    std::vector<int> progress;
    EXPECT_EQ(WriteRegisterImage({image, 4040}, target, [&](int p) { progress.push_back(p); }),
              RegisterWriteResult::Invalid);
    EXPECT_TRUE(target.runs.empty());
    EXPECT_EQ(target.saves, 0);
    EXPECT_TRUE(progress.empty());
}

// 40 bytes from 0 cut into 0..31 and 32..39, two runs. With save cleared the transfer still
// reports Written without calling Save, while the earlier tests show one save by default.
TEST(RegisterImage, TransferWithoutSaveSendsTheRunsOnly) {
    RegisterImage image;
    for (int a = 0; a < 40; ++a)
        PutRegister(image, a, a);
    RecordingTarget target;
    ImageTransfer transfer{image, 4040};
    transfer.save = false;
    EXPECT_EQ(WriteRegisterImage(transfer, target), RegisterWriteResult::Written);
    EXPECT_EQ(target.runs.size(), 2u);
    EXPECT_EQ(target.saves, 0);
}

} // namespace
