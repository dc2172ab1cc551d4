// The identity write after an image, as each kind's rule has it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/DeviceWriter.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kNameAt = 224;
const Bytes kNoIds(4, 0);
// Little-endian, product id first: 0x5678 gives 78 56 and 0x30FA gives FA 30, the four bytes
// expected from register 3 on after a write.
const Bytes kWantedIds{0x78, 0x56, 0xFA, 0x30}; // pid 0x5678, vid 0x30FA

// One row of the table: the rule, name, product id and whether the ids were read go in, and the
// expected result and whether ids and name land in memory come out.
struct IdentityCase {
    const char* what;
    IdentityRule rule;
    const wchar_t* name;
    int productId;
    bool idsRead;
    ApplyResult result;
    bool written;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.what;
}

class IdentityAfterImageTest : public ::testing::TestWithParam<IdentityCase> {
protected:
    IdentityAfterImageTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
        // Opens the 0xFF01 interface for writing, and the destructor closes this handle, so each
        // case gets a fresh simulated mouse and handle.
        handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }
    ~IdentityAfterImageTest() override { hid::CloseHandle(handle); }

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    hid::Handle handle = hid::kInvalidHandle;
    FindDev channel{testsupport::WrenfoldProfile()};
};

TEST_P(IdentityAfterImageTest, WritesOrSkipsByTheKindsRule) {
    const IdentityCase& c = GetParam();
    const IdentityAfterImage identity{c.rule, c.name, c.productId, 0x30FA, c.idsRead};
    EXPECT_EQ(WriteIdentityAfterImage(channel, handle, identity), c.result);
    // A write leaves kWantedIds at registers 3 to 6, while a skip or a refusal leaves them zero.
    EXPECT_EQ(sim->Memory(id, 3, 4), c.written ? kWantedIds : kNoIds);
    const Bytes name = sim->Memory(id, kNameAt, 6);
    // The name is read back as six single bytes at kNameAt, so "Wanted" is expected one byte per
    // character, or six zero bytes when nothing was written.
    EXPECT_EQ(std::string(name.begin(), name.end()),
              c.written ? std::string("Wanted") : std::string(6, '\0'));
}

constexpr IdentityRule kSkipping{kNameAt, true, true, nullptr};      // the mouse's rule
constexpr IdentityRule kNamed{kNameAt, false, true, nullptr};        // the keyboard's rule
// The rows show the split: kStrict refuses an empty name but silently skips unread ids, kNamed
// refuses zero ids but skips an empty name, and kSkipping treats zero ids as unread.
constexpr IdentityRule kStrict{kNameAt, false, false, "not read\n"}; // the pad's and shared lighting's

INSTANTIATE_TEST_SUITE_P(
    Rules, IdentityAfterImageTest,
    ::testing::Values(
        IdentityCase{"ReadIdsAndANameAreWritten", kStrict, L"Wanted", 0x5678, true, ApplyResult::Written,
                     true},
        IdentityCase{"UnreadIdsSkipTheWrite", kStrict, L"Wanted", 0x5678, false, ApplyResult::Written, false},
        IdentityCase{"ZeroIdsCountAsUnread", kSkipping, L"Wanted", 0, true, ApplyResult::Written, false},
        IdentityCase{"ZeroIdsAreRefusedByTheDevice", kNamed, L"Wanted", 0, true, ApplyResult::DeviceRefused,
                     false},
        IdentityCase{"AnEmptyNameSkipsTheWrite", kNamed, L"", 0x5678, true, ApplyResult::Written, false},
        IdentityCase{"AnEmptyNameIsRefused", kStrict, L"", 0x5678, true, ApplyResult::DeviceRefused, false}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.what); });

TEST(IdentityAfterImage, ARefusedNameRunFailsTheStep) {
    testsupport::RegisterSim sim;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
    const hid::Handle handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    // Refuses every report whose bytes 1 and 2 hold this pair, which is the name run here, so the
    // whole step reports DeviceRefused and the ids at register 3 stay zero.
    sim->RefuseWhen(id, [](const Bytes& b) { return b[1] == 0x18 && b[2] == 0x09; });
    FindDev channel{testsupport::WrenfoldProfile()};
    const IdentityAfterImage identity{IdentityRule{kNameAt, false, true, nullptr}, L"Wanted", 0x5678, 0x30FA,
                                      true};
    EXPECT_EQ(WriteIdentityAfterImage(channel, handle, identity), ApplyResult::DeviceRefused);
    EXPECT_EQ(sim->Memory(id, 3, 4), kNoIds);
    hid::CloseHandle(handle);
}

} // namespace
