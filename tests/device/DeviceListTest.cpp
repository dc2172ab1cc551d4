/*
 * Checks the device list FindDev. Each test writes a catalogue archive of NDevice elements into a
 * fresh working directory, adds simulated HID devices, then calls InitDevList or OnDeviceChange
 * and inspects m_QorDeive entries (Exist, handles, Path, ReportWord), m_PresentList, m_ChipList
 * and the open-handle counts the sim reports. The fixture resets the globals g_FirstScanDone and
 * g_hDevWr around each test and restores the Brisling edition afterwards, because several tests
 * switch editions. Tests that loop over cases or editions build their own RegisterSim bus and
 * FindDev on each pass, so no case sees another's devices or handles. QueryCounter wraps the
 * current HID transport to count query opens, and is swapped back out once the scan ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZipFixture.h"
#include "core/Edition.h"
#include "device/DeviceCatalogue.h"
#include "device/FindDev.h"
#include "device/VirtualDevicesFile.h"
#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ForwardingTransport.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"
#include "support/VirtualHidraw.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedTempDir;

// The window device-change codes that OnDeviceChange accepts; any other code, such as 0x0007 in
// ArrivalNeedsAnInterfaceNameWithIds, is refused even with a valid name.
constexpr std::uint32_t kArrival = win::DBT_DEVICEARRIVAL;
constexpr std::uint32_t kRemoval = win::DBT_DEVICEREMOVECOMPLETE;

// One catalogue element.
struct Element {
    // The defaults describe one mouse with PID 1441 and product string "Zel_Qor-VX4"; tests change
    // single fields to build other entries. cmp 1 makes the product string part of the match
    // (ProductStringMatching: with cmp 0 any product string matches), and chip groups entries into
    // m_ChipList and m_PresentList.
    int type = 1;
    const char* pid = "1441";
    const char* name = "Zel_Qor-VX4";
    int cmp = 1;
    int isStore = 4;
    const char* chip = "CHIP";

    // Builds one NDevice element. Vid is always "30FA" and DevFolder always "Demo"; PID goes in as
    // hex text, while cmp and isStore go in as JSON numbers.
    std::string Json() const {
        return std::string("{\"DevType\": ") + std::to_string(type) + ", \"Vid\": \"30FA\", \"Pid\": \"" +
               pid + "\", \"DevName\": \"" + name + "\", \"DevCmpStr\": " + std::to_string(cmp) +
               ", \"IsStore\": " + std::to_string(isStore) + ", \"ChipString\": \"" + chip +
               "\", \"DevFolder\": \"Demo\", \"UITextName\": [68]}";
    }
};

// The working directory is a fresh folder; HID is the sim.
class DeviceListTest : public ::testing::Test {
protected:
    // A scan by an earlier test must not carry over: InitDevList sets g_FirstScanDone to 1, and
    // g_hDevWr must read as invalid until a selection sets it.
    DeviceListTest() {
        g_FirstScanDone = 0;
        g_hDevWr = hid::kInvalidHandle;
    }
    // SetEdition is process-wide, so a test that switched to Wrenfold would otherwise leave later
    // tests running in that edition.
    ~DeviceListTest() override {
        SetEdition(Edition::Brisling);
        g_FirstScanDone = 0;
        g_hDevWr = hid::kInvalidHandle;
    }

    // Writes the archive kCatalogueArchive holding Ndevice.json, encrypted with the given
    // password, or with CatalogueArchivePassword() when none is given. Because this is a void
    // helper, a failing ASSERT here only returns from the helper, and the test goes on.
    static void WriteCatalogueArchive(const std::string& json, const char* password = nullptr) {
        const std::string shipped = CatalogueArchivePassword();
        fs::create_directories("res/Home/Icons");
        ASSERT_TRUE(testsupport::MakeZip(kCatalogueArchive, {{"Ndevice.json", json}},
                                         password ? password : shipped.c_str()));
    }
    // Joins the elements with ", " into {"NDevice": [...]}; an empty vector gives an empty array.
    static void WriteCatalogue(const std::vector<Element>& elements) {
        std::string json = "{\"NDevice\": [";
        for (std::size_t i = 0; i < elements.size(); ++i)
            json += (i ? ", " : "") + elements[i].Json();
        WriteCatalogueArchive(json + "]}");
    }
    // Returns the key of the physical device behind a handle, or an empty string when the lookup
    // fails. Comparing it with DeviceKey(id) shows which sim device an entry really opened.
    static std::string KeyOf(hid::Handle h) {
        hid::InterfaceInfo info;
        return hid::GetInterfaceInfo(h, &info) ? info.deviceKey : std::string();
    }
    // Gives the interface path in the wide form that OnDeviceChange receives; usage defaults to 1.
    std::wstring Name(hid::sim::DeviceId id, std::uint16_t page, std::uint16_t usage = 1) {
        return win::Utf8ToWide(sim->InterfacePath(id, page, usage));
    }

    ScopedTempDir dir{true};
    testsupport::RegisterSim sim;
    // Declared last, so it is built after the temp dir and the sim and destroyed before them.
    FindDev list{testsupport::CurrentProfile()};
};

// Each case gets a fresh bus, a fresh catalogue and a fresh FindDev, so a device matched in one
// case cannot be found in the next.
TEST_F(DeviceListTest, ProductStringMatching) {
    struct Case {
        Edition edition;
        int cmp;
        const wchar_t* product;
        int expected;
    };
    // For example, cmp 1 with "Zel_Qor-VX5" against the catalogue name "Zel_Qor-VX4" gives Exist
    // 0, while cmp 0 accepts "Something else" on VID and PID alone.
    const Case cases[] = {
        {Edition::Brisling, 1, L"zel_qor-VX4", 1}, // letter case ignored
        {Edition::Brisling, 1, L"Zel_Qor-VX5", 0},
        {Edition::Brisling, 0, L"Something else", 1}, // VID and PID suffice
        {Edition::Wrenfold, 1, L"zel_qor-VX4", 1},    // both programs find a device alike
        {Edition::Wrenfold, 1, L"Zel_Qor-VX5", 0},
    };
    for (const Case& c : cases) {
        testsupport::RegisterSim bus;
        SetEdition(c.edition);
        g_FirstScanDone = 0;
        Element mouse;
        mouse.cmp = c.cmp;
        WriteCatalogue({mouse});
        const auto id = bus->AddDevice(RegisterDeviceSpec::Mouse(0x1441, c.product));
        FindDev devices{testsupport::CurrentProfile()};
        devices.InitDevList();
        ASSERT_EQ(devices.m_QorDeive.size(), 1u);
        const DevEntry& e = devices.m_QorDeive[0];
        SCOPED_TRACE(win::WideToUtf8(c.product));
        EXPECT_EQ(e.Exist, c.expected);
        // A matched device holds two open handles, read and write; an unmatched one holds none.
        EXPECT_EQ(bus->OpenHandles(id), 2 * c.expected);
        EXPECT_EQ(g_hDevWr.load(), hid::kInvalidHandle); // only a selection sets it
        if (c.expected) {
            EXPECT_EQ(KeyOf(e.hDevRd), bus->DeviceKey(id));
            EXPECT_EQ(KeyOf(e.hDevWr), bus->DeviceKey(id));
            // Path is the upper-cased wide path of the 0xFF01 write collection, while Caps
            // describes the 0xFF00 read collection and its 64-byte input reports.
            EXPECT_EQ(e.Path, win::ToUpper(win::Utf8ToWide(bus->InterfacePath(id, 0xFF01))));
            EXPECT_EQ(e.Caps.UsagePage, 0xFF00);
            EXPECT_EQ(e.Caps.InputReportByteLength, 64);
            EXPECT_EQ(e.ReportWord, 255); // a mouse has no identity read
        }
    }
}

// OpenDevice is called on an entry set by hand, without InitDevList, so only IsStore and the
// generation the device reports decide the result.
TEST_F(DeviceListTest, GenerationProbe) {
    struct Case {
        int isStore;
        std::uint8_t generation;
        int expected;
    };
    // Traced: {1, 3, 0} means IsStore 1 probes, the device reports generation 3, and it is refused
    // with no handle left open. {0, 3, 1} and {4, 0, 1} are accepted without any probe.
    const Case cases[] = {{1, 0, 1}, {1, 3, 0}, {3, 3, 1}, {3, 0, 0}, {0, 3, 1}, {4, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("IsStore " + std::to_string(c.isStore) + ", generation " + std::to_string(c.generation));
        testsupport::RegisterSim bus;
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = c.generation;
        const auto id = bus->AddDevice(spec);
        FindDev devices{testsupport::CurrentProfile()};
        // Before InitDevList the list already holds the built-in table; its first row is
        // overwritten with the PID and IsStore under test.
        DevEntry& e = devices.m_QorDeive[0];
        e.Pid = 0x1441;
        e.IsStore = c.isStore;
        EXPECT_EQ(static_cast<bool>(devices.OpenDevice(e)), c.expected == 1);
        // A refused device keeps no handle open.
        EXPECT_EQ(bus->OpenHandles(id), 2 * c.expected);
        // A 32-byte GetFeature in the sim's report log counts as the generation probe. Only
        // IsStore 1 and 3 send one.
        int probes = 0;
        for (const auto& r : bus->ReportLog(id))
            probes += r.type == hid::sim::ReportRecord::Type::GetFeature && r.bytes.size() == 32;
        EXPECT_EQ(probes, c.isStore == 1 || c.isStore == 3 ? 1 : 0);
    }
}

// wired and receiver share the chip "CHIP" under PIDs 1441 and 1442, so both entries are present
// but give one present copy. m_ChipList gets one element per chip string, including "OTHER", whose
// device is absent.
TEST_F(DeviceListTest, TwoEntriesOfOneChipMakeOnePresentCopy) {
    Element wired;
    Element receiver;
    receiver.pid = "1442";
    Element other;
    other.pid = "1443";
    other.chip = "OTHER";
    WriteCatalogue({wired, receiver, other});
    sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    sim->AddDevice(RegisterDeviceSpec::Mouse(0x1442, L"Zel_Qor-VX4"));
    list.InitDevList();

    ASSERT_EQ(list.m_QorDeive.size(), 3u);
    EXPECT_EQ(list.m_QorDeive[0].Exist, 1);
    EXPECT_EQ(list.m_QorDeive[1].Exist, 1);
    EXPECT_EQ(list.m_QorDeive[2].Exist, 0);
    ASSERT_EQ(list.m_PresentList.size(), 1u);
    EXPECT_EQ(list.m_PresentList[0].ChipString, L"CHIP");
    EXPECT_EQ(list.m_PresentList[0].Exist, 0); // the copy's flag starts cleared
    ASSERT_EQ(list.m_ChipList.size(), 2u);
    EXPECT_EQ(list.m_ChipList[1].ChipString, L"OTHER");
    // A completed InitDevList marks the first scan as done.
    EXPECT_EQ(g_FirstScanDone.load(), 1);
}

// The device is added unplugged, so InitDevList finds nothing. After Plug the list learns of it
// only through OnDeviceChange.
TEST_F(DeviceListTest, ArrivalNeedsAnInterfaceNameWithIds) {
    WriteCatalogue({Element{}});
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"), false);
    list.InitDevList();
    ASSERT_EQ(list.m_QorDeive[0].Exist, 0);
    sim->Plug(id);

    // Each name breaks a different part of the form \\?\HID#VID_xxxx&PID_xxxx#...: empty, the
    // prefix alone, too short, a wrong separator, VID and PID swapped, a non-hex digit, and no '#'
    // after HID.
    const wchar_t* const bad[] = {
        L"",
        L"\\\\?\\",
        L"\\\\?\\HID#VID_30FA&PID_144", // too short
        L"\\\\?\\HID#VID_30FA+PID_1441#x",
        L"\\\\?\\HID#PID_1441&VID_30FA#x",
        L"\\\\?\\HID#VID_30FA&PID_14G1#x",
        L"\\\\?\\HIDVID_30FA&PID_1441#x",
    };
    for (const wchar_t* name : bad) {
        EXPECT_FALSE(list.OnDeviceChange(kArrival, {true, name})) << win::WideToUtf8(name);
    }
    // GetFindDevID stays at (-1, -1) as long as no arrival name has been parsed.
    const std::pair<int, int> unset{-1, -1};
    EXPECT_EQ(list.GetFindDevID(), unset);
    EXPECT_EQ(list.m_QorDeive[0].Exist, 0);
    EXPECT_EQ(sim->OpenHandles(id), 0);
    EXPECT_FALSE(list.OnDeviceChange(0x0007, {true, Name(id, 0xFF00)}));

    // A valid arrival name records the parsed VID and PID and opens the device.
    EXPECT_TRUE(list.OnDeviceChange(kArrival, {true, Name(id, 0xFF00)}));
    EXPECT_EQ(list.GetFindDevID(), std::make_pair(0x30FA, 0x1441));
    EXPECT_EQ(list.m_QorDeive[0].Exist, 1);
    ASSERT_EQ(list.m_PresentList.size(), 1u);
    // A second arrival of the same device changes nothing.
    EXPECT_FALSE(list.OnDeviceChange(kArrival, {true, Name(id, 0xFF01)}));
    // Still two handles: the repeated arrival opened nothing more.
    EXPECT_EQ(sim->OpenHandles(id), 2);
}

// Unlike a mouse, whose ReportWord stays 255, the keyboard's ReportWord is read from the device
// when it opens (0x0102 here).
TEST_F(DeviceListTest, RemovalOfOneInterfaceKeepsTheDevice) {
    Element keyboard;
    keyboard.type = 2;
    keyboard.pid = "2351";
    keyboard.name = "Zel_Qor-LT1";
    WriteCatalogue({keyboard});
    RegisterDeviceSpec spec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    spec.reportWord = 0x0102;
    const auto id = sim->AddDevice(spec);
    list.InitDevList();
    DevEntry& e = list.m_QorDeive[0];
    ASSERT_EQ(e.Exist, 1);
    EXPECT_EQ(e.ReportWord, 0x0102);
    EXPECT_EQ(g_hDevWr.load(), hid::kInvalidHandle);
    const hid::Handle read = e.hDevRd;
    const hid::Handle write = e.hDevWr;

    // The ordinary keyboard collection goes away; the vendor ones remain.
    EXPECT_TRUE(list.OnDeviceChange(kRemoval, {false, Name(id, 0x01, 0x06)}));
    EXPECT_EQ(e.Exist, 1);
    EXPECT_EQ(e.hDevRd, read);
    EXPECT_EQ(e.hDevWr, write);
    EXPECT_EQ(sim->OpenHandles(id), 2);
    EXPECT_EQ(list.m_PresentList[0].Exist, 1);

    // Unplug raises one hotplug event per collection. Only the first event makes a change; the
    // rest find the entry already cleared and return false.
    std::vector<hid::HotplugEvent> events;
    hid::SetHotplugCallback([&](const hid::HotplugEvent& ev) { events.push_back(ev); });
    sim->Unplug(id);
    ASSERT_FALSE(events.empty());
    // Removing the vendor collection resets the whole entry: Exist, both handles, Path, ReportWord
    // back to 255, and the present copy's flag.
    EXPECT_TRUE(list.OnDeviceChange(kRemoval, events[0]));
    EXPECT_EQ(e.Exist, 0);
    EXPECT_EQ(e.hDevRd, 0);
    EXPECT_EQ(e.hDevWr, 0);
    EXPECT_TRUE(e.Path.IsEmpty());
    EXPECT_EQ(e.ReportWord, 255);
    EXPECT_EQ(sim->OpenHandles(id), 0);
    EXPECT_EQ(list.m_PresentList[0].Exist, 0);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_FALSE(list.OnDeviceChange(kRemoval, events[i]));
}

// Every pass must leave the built-in 14-row table: first with no archive, then with one under the
// wrong password, then with a malformed element (a numeric Pid and no other fields).
TEST_F(DeviceListTest, WithoutAUsableCatalogueTheBuiltInTableStays) {
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Any name"));
    sim->AddDevice(RegisterDeviceSpec::Keyboard(0x1040, L"Null"));
    enum class Archive { None, WrongPassword, Malformed };
    for (Archive archive : {Archive::None, Archive::WrongPassword, Archive::Malformed}) {
        if (archive == Archive::WrongPassword)
            WriteCatalogueArchive(R"({"NDevice": []})", "another password");
        if (archive == Archive::Malformed)
            WriteCatalogueArchive(R"({"NDevice": [{"Pid": 1441}]})");
        // Handles are counted relative to before, so that handles still open from the previous
        // pass's FindDev do not count.
        const int before = sim->OpenHandles(id);
        FindDev devices{testsupport::CurrentProfile()};
        devices.InitDevList();
        ASSERT_EQ(devices.m_QorDeive.size(), 14u);
        const DevEntry& first = devices.m_QorDeive[0];
        EXPECT_EQ(first.Vid, 0x30FA);
        EXPECT_EQ(first.Pid, 0x1441);
        EXPECT_EQ(first.DevName, L"Zel_Qor-VX1");
        EXPECT_EQ(first.UITextName, L" Zel_Qor-VX1 ");
        EXPECT_EQ(first.NotDeviceImage, L"MouseA");
        EXPECT_EQ(first.DevFolder, L"Mouse");
        EXPECT_EQ(devices.m_QorDeive[10].DevFolder, L"Headphone");
        EXPECT_EQ(devices.m_QorDeive[13].NormalImage, L"3002_1.png");
        EXPECT_EQ(devices.m_QorDeive[13].PushedImage, L"3002_2.png");
        // The built-in table brings four type names; the shipped catalogue brings three.
        EXPECT_EQ(devices.m_TypeNames.size(), 4u);
        // Rows 1 to 5 match any 0x1441 device; the "Null" row is never opened.
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(devices.m_QorDeive[static_cast<std::size_t>(i)].Exist, i < 5 ? 1 : 0) << i;
        EXPECT_EQ(devices.m_PresentList.size(), 1u);
        // Five rows match the 0x1441 device, with two handles each: 10.
        EXPECT_EQ(sim->OpenHandles(id) - before, 10);
        // Reopening the list leaks no handle.
        devices.InitDevList();
        EXPECT_EQ(sim->OpenHandles(id) - before, 10);
    }
}

// The password stored under [Catalogue] ArchivePassword in kCatalogueSettingsFile is the one
// CatalogueArchivePassword returns, and it opens an archive encrypted with it.
TEST_F(DeviceListTest, PasswordSettingAndReReadCatalogue) {
    fs::create_directories("res");
    ASSERT_TRUE(win::WritePrivateProfileString(L"Catalogue", L"ArchivePassword", L"Setting-Password",
                                               kCatalogueSettingsFile));
    EXPECT_EQ(CatalogueArchivePassword(), "Setting-Password");
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    WriteCatalogueArchive("{\"NDevice\": [" + Element{}.Json() + "]}", "Setting-Password");
    list.InitDevList();
    ASSERT_EQ(list.m_QorDeive.size(), 1u);
    ASSERT_EQ(list.m_QorDeive[0].Exist, 1);
    const hid::Handle read = list.m_QorDeive[0].hDevRd;
    const hid::Handle write = list.m_QorDeive[0].hDevWr;

    // Every selection reads the catalogue again: the same device keeps its
    // handles, and none is leaked.
    list.InitDevList();
    EXPECT_EQ(list.m_QorDeive[0].hDevRd, read);
    EXPECT_EQ(list.m_QorDeive[0].hDevWr, write);
    EXPECT_EQ(sim->OpenHandles(id), 2);

    // An entry that leaves the catalogue gives its handles back.
    Element other;
    other.pid = "1442";
    WriteCatalogueArchive("{\"NDevice\": [" + other.Json() + "]}", "Setting-Password");
    list.InitDevList();
    ASSERT_EQ(list.m_QorDeive.size(), 1u);
    // The new catalogue has only PID 1442, which is absent, and the handles the old 1441 entry
    // held on the mouse are all closed.
    EXPECT_EQ(list.m_QorDeive[0].Exist, 0);
    EXPECT_EQ(sim->OpenHandles(id), 0);
}

// Both entries have PID 1441 and cmp 1, so only the product string decides: the device named
// "Zel_Qor-VX2" must open entry 1 and never entry 0.
TEST_F(DeviceListTest, BothProgramsFollowAHotPlugAlike) {
    for (Edition edition : {Edition::Brisling, Edition::Wrenfold}) {
        SCOPED_TRACE(edition == Edition::Wrenfold ? "Wrenfold" : "Brisling");
        SetEdition(edition);
        g_FirstScanDone = 0;
        testsupport::RegisterSim bus;
        FindDev devices{testsupport::CurrentProfile()};
        Element first;
        first.name = "Zel_Qor-VX1";
        first.chip = "VX1";
        Element second;
        second.name = "Zel_Qor-VX2";
        second.chip = "VX2";
        WriteCatalogue({first, second});
        const auto id = bus->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX2"), false);
        devices.InitDevList();
        std::vector<hid::HotplugEvent> events;
        hid::SetHotplugCallback([&](const hid::HotplugEvent& ev) { events.push_back(ev); });
        bus->Plug(id);
        ASSERT_FALSE(events.empty());

        // The entry whose name the device carries opens it.
        EXPECT_TRUE(devices.OnDeviceChange(kArrival, events.back()));
        EXPECT_EQ(devices.m_QorDeive[0].Exist, 0);
        EXPECT_EQ(devices.m_QorDeive[1].Exist, 1);
        ASSERT_EQ(devices.m_PresentList.size(), 1u);
        EXPECT_EQ(devices.m_PresentList[0].ChipString, L"VX2");
        // PresentDevices returns the catalogue indices of the present entries.
        EXPECT_EQ(devices.PresentDevices(), std::vector<int>{1});

        events.clear();
        bus->Unplug(id);
        ASSERT_FALSE(events.empty());
        EXPECT_TRUE(devices.OnDeviceChange(kRemoval, events[0]));
        EXPECT_EQ(devices.m_QorDeive[1].Exist, 0);
        EXPECT_EQ(bus->OpenHandles(id), 0);
        EXPECT_TRUE(devices.PresentDevices().empty());
        // Replays every removal event, the first included; once the entry is cleared, each one
        // returns false.
        for (const auto& event : events)
            EXPECT_FALSE(devices.OnDeviceChange(kRemoval, event));
        // Clears the callback, so the lambda, which refers to a vector local to this pass, is not
        // called after the pass ends.
        hid::SetHotplugCallback(nullptr);
    }
}

// Two entries that open one device (a second name for it that takes any
// product string) give it one tile, one reader and one write.
TEST_F(DeviceListTest, EntriesThatOpenOneDeviceListItOnce) {
    // named and anyName (cmp 0) both match the same mouse, so both are Exist 1. PresentDevices
    // still lists the mouse once, at index 0, followed by the pad at 2.
    Element named;
    named.chip = "NAMED";
    Element anyName;
    anyName.cmp = 0;
    anyName.chip = "ANY";
    Element pad;
    pad.type = 3;
    pad.pid = "3031";
    pad.name = "Zel_Qor-MAT1";
    pad.chip = "PAD";
    WriteCatalogue({named, anyName, pad});
    const auto mouse = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    sim->AddDevice(RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
    list.InitDevList();
    ASSERT_EQ(list.m_QorDeive.size(), 3u);
    for (const DevEntry& e : list.m_QorDeive)
        EXPECT_EQ(e.Exist, 1);
    EXPECT_EQ(KeyOf(list.m_QorDeive[1].hDevWr), sim->DeviceKey(mouse));
    EXPECT_EQ(list.PresentDevices(), (std::vector<int>{0, 2}));
}

// Through hidraw a device replugged on the same port comes back on the same
// node with the same physical device; the list hears of the removal only
// after the device is back (the events wait for the UI thread). The dead
// handles must not be kept.
TEST_F(DeviceListTest, AReplugOnTheSamePortThroughHidapiGivesTheEntryNewHandles) {
    WriteCatalogue({Element{}});
    // Routes HID through a virtual hidraw kernel, where the mouse is plugged on port 1.
    testsupport::ScopedHidapi hidapi;
    auto mouse = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    hidapi.kernel->Plug(1, mouse->Description(), mouse);
    list.InitDevList();
    DevEntry& entry = list.m_QorDeive[0];
    ASSERT_EQ(entry.Exist, 1);
    const hid::Handle oldRead = entry.hDevRd;
    const hid::Handle oldWrite = entry.hDevWr;
    const std::string port = KeyOf(oldWrite);

    std::vector<hid::HotplugEvent> posted;
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) { posted.push_back(e); });
    // Unplug and Plug both happen before the list handles any event, so all six events are
    // replayed afterwards, in the order they were posted.
    hidapi.kernel->Unplug(1);
    hidapi.kernel->Plug(1, mouse->Description(), mouse);
    ASSERT_EQ(posted.size(), 6u);
    hid::SetHotplugCallback(nullptr);
    for (const auto& e : posted)
        static_cast<void>(list.OnDeviceChange(e.arrival ? kArrival : kRemoval, e));

    EXPECT_EQ(entry.Exist, 1);
    EXPECT_NE(entry.hDevWr, oldWrite);
    EXPECT_NE(entry.hDevRd, oldRead);
    EXPECT_EQ(KeyOf(entry.hDevWr), port); // the same device on the same port
    // A feature report sent through the new write handle must succeed and one sent through the old
    // handle must fail, which shows the entry no longer holds the dead handle.
    const std::uint8_t close[] = {7, 0x18, 0x00, 0, 0, 0, 0, 0};
    EXPECT_TRUE(hid::SetFeature(entry.hDevWr, close, sizeof close));
    EXPECT_FALSE(hid::SetFeature(oldWrite, close, sizeof close));
    EXPECT_EQ(hidapi.kernel->OpenFiles(1), 2); // only the entry's two handles are open on it
}

// The first device lacks the vendor write collection, so the entry takes both its collections from
// the second device and opens nothing on the first.
TEST_F(DeviceListTest, CollectionsArePairedPerPhysicalDevice) {
    WriteCatalogue({Element{}});
    // The first device's write collection is missing: its read collection
    // must not be paired with the second device's write collection.
    RegisterDeviceSpec half = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
    half.vendorWrite = false;
    const auto first = sim->AddDevice(half);
    const auto second = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    list.InitDevList();
    const DevEntry& e = list.m_QorDeive[0];
    ASSERT_EQ(e.Exist, 1);
    EXPECT_EQ(KeyOf(e.hDevRd), sim->DeviceKey(second));
    EXPECT_EQ(KeyOf(e.hDevWr), sim->DeviceKey(second));
    EXPECT_EQ(sim->OpenHandles(first), 0);

    // The device stays present when its twin goes away.
    EXPECT_TRUE(list.OnDeviceChange(kRemoval, {false, Name(first, 0xFF00)}));
    EXPECT_EQ(e.Exist, 1);
}

TEST_F(DeviceListTest, OnlyTheFirstHundredInterfacesAreVisited) {
    // With 32 fillers there are 96 filler interfaces, so the pad's collections are the 97th and
    // 98th and the open succeeds. With 33 fillers they fall at 100 and 101, and it fails.
    for (int fillers : {33, 32}) {
        testsupport::RegisterSim bus;
        for (int i = 0; i < fillers; ++i)
            bus->AddDevice(RegisterDeviceSpec::Mouse(0x0001, L"Filler")); // three collections each
        const auto id =
            bus->AddDevice(RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1")); // vendor collections only
        FindDev devices{testsupport::CurrentProfile()};
        // Row 9 of the built-in table is the pad's PID 3031, checked before opening.
        DevEntry& e = devices.m_QorDeive[9];
        ASSERT_EQ(e.Pid, 0x3031);
        // 33 fillers: the read collection is the 100th interface, the
        // write collection the 101st.
        EXPECT_EQ(static_cast<bool>(devices.OpenDevice(e)), fillers != 33) << fillers;
        EXPECT_EQ(bus->OpenHandles(id), fillers == 33 ? 0 : 2) << fillers;
    }
}

// Counts the interfaces opened for a query, passing every call on.
class QueryCounter : public testsupport::ForwardingTransport {
public:
    using ForwardingTransport::ForwardingTransport;
    // Counts only opens with Query access; read and write opens pass through uncounted.
    int queries = 0;

    hid::Handle Open(const std::string& path, hid::Access access) override {
        queries += access == hid::Access::Query ? 1 : 0;
        return ForwardingTransport::Open(path, access);
    }
};

// A start with many devices: the scan asks each interface once, whatever the
// number of catalogue entries, and finds what matching every entry against
// every interface finds.
TEST_F(DeviceListTest, AScanAsksEachInterfaceOnceForAllEntries) {
    // Four entries over 41 interfaces: 10 fillers and 3 identical VX2 mice with three collections
    // each, plus the pad's two. The VX4 and "missing" entries have no device with their PID, so
    // they stay absent.
    for (Edition edition : {Edition::Brisling, Edition::Wrenfold}) {
        SCOPED_TRACE(edition == Edition::Wrenfold ? "Wrenfold" : "Brisling");
        SetEdition(edition);
        g_FirstScanDone = 0;
        testsupport::RegisterSim bus;
        Element vx4;
        Element vx2;
        vx2.pid = "1442";
        vx2.name = "Zel_Qor-VX2";
        Element missing;
        missing.pid = "1443";
        Element mat;
        mat.type = 3;
        mat.pid = "3031";
        mat.name = "Zel_Qor-MAT1";
        WriteCatalogue({vx4, vx2, missing, mat});
        std::vector<hid::sim::DeviceId> vx2s;
        for (int i = 0; i < 10; ++i)
            bus->AddDevice(RegisterDeviceSpec::Mouse(0x0001, L"Filler")); // three collections each
        for (int i = 0; i < 3; ++i)
            vx2s.push_back(bus->AddDevice(RegisterDeviceSpec::Mouse(0x1442, L"Zel_Qor-VX2")));
        const auto pad = bus->AddDevice(RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
        const std::size_t interfaces = hid::EnumerateInterfaces().size();
        ASSERT_EQ(interfaces, 10u * 3 + 3 * 3 + 2);

        // SetTransport(nullptr) hands back the installed transport, which the counter wraps and
        // forwards to. counted keeps a reference because the unique_ptr is moved away.
        auto counter = std::make_unique<QueryCounter>(hid::SetTransport(nullptr));
        QueryCounter& counted = *counter;
        hid::SetTransport(std::move(counter));
        FindDev devices{testsupport::CurrentProfile()};
        devices.InitDevList();
        const int queries = counted.queries;
        // The counter is taken back out, and Release returns the transport it wrapped, which is
        // reinstalled.
        const auto restored = hid::SetTransport(nullptr);
        hid::SetTransport(static_cast<QueryCounter&>(*restored).Release());

        // One query per interface, 41, even though there are four entries to match.
        EXPECT_EQ(queries, static_cast<int>(interfaces));
        ASSERT_EQ(devices.m_QorDeive.size(), 4u);
        EXPECT_EQ(devices.m_QorDeive[0].Exist, 0);
        EXPECT_EQ(devices.m_QorDeive[1].Exist, 1);
        EXPECT_EQ(devices.m_QorDeive[2].Exist, 0);
        EXPECT_EQ(devices.m_QorDeive[3].Exist, 1);
        // The first of the identical devices, both of its collections.
        EXPECT_EQ(KeyOf(devices.m_QorDeive[1].hDevRd), bus->DeviceKey(vx2s[0]));
        EXPECT_EQ(KeyOf(devices.m_QorDeive[1].hDevWr), bus->DeviceKey(vx2s[0]));
        EXPECT_EQ(bus->OpenHandles(vx2s[1]), 0);
        EXPECT_EQ(bus->OpenHandles(pad), 2);
        EXPECT_EQ(devices.m_QorDeive[3].Path, win::ToUpper(win::Utf8ToWide(bus->InterfacePath(pad, 0xFF01))));
        devices.CloseAll();
    }
}

TEST_F(DeviceListTest, ShippedCatalogueWithTheDemoDevices) {
    fs::create_directories("res/Home/Icons");
    // Uses the shipped archive and sim-devices.json, so the shipped files must stay in step: six
    // entries in this folder order, each present, each with its pictures unpacked.
    fs::copy_file(fs::path(SOURCE_ROOT) / "res/Home/Icons/Ndevice.zip", kCatalogueArchive);
    std::string error;
    ASSERT_TRUE(hid::sim::LoadDevices(sim.bus(), fs::path(SOURCE_ROOT) / "res/sim-devices.json",
                                      &MakeRegisterDeviceFromEntry, {}, &error))
        << error;
    list.InitDevList();

    const wchar_t* const folders[] = {L"DemoMouseV4", L"DemoMouseV1",  L"DemoMouseV3",
                                      L"DemoMouseV0", L"DemoKeyboard", L"DemoPad"};
    ASSERT_EQ(list.m_QorDeive.size(), std::size(folders));
    for (std::size_t i = 0; i < std::size(folders); ++i) {
        const DevEntry& e = list.m_QorDeive[i];
        EXPECT_EQ(e.DevFolder, folders[i]);
        EXPECT_EQ(e.Exist, 1) << i;
        // Each of an entry's four picture names must exist as a file under res/Home/Icons after
        // unpacking.
        for (const DuiLib::CDuiString* image :
             {&e.NormalImage, &e.HotImage, &e.PushedImage, &e.NotDeviceImage})
            EXPECT_TRUE(fs::is_regular_file(fs::path("res/Home/Icons") / win::WideToUtf8(image->str())))
                << win::WideToUtf8(image->str());
    }
    EXPECT_EQ(list.m_QorDeive[0].UITextName, L"Zel VX4");
    EXPECT_EQ(list.m_PresentList.size(), 6u);
    EXPECT_EQ(list.m_TypeNames.size(), 3u);
}

// The classic and the newer VX2 share ids and product string and differ by
// generation: in either program, with both or with one of them connected,
// each entry opens its own device or none, and each present device is
// listed once.
TEST_F(DeviceListTest, BothProgramsTellTheDemoDevicesApart) {
    // Index-aligned with the catalogue entries: the write handle of entry i must be opened on a
    // device whose path contains serials[i].
    const char* const serials[] = {"DEMO-VX4", "DEMO-VX2C", "DEMO-VX2P", "DEMO-VX0", "DEMO-LT1", "DEMO-MAT1"};
    const std::string shipped = ScopedTempDir::Read(fs::path(SOURCE_ROOT) / "res/sim-devices.json");
    fs::create_directories("res/Home/Icons");
    fs::copy_file(fs::path(SOURCE_ROOT) / "res/Home/Icons/Ndevice.zip", kCatalogueArchive);
    for (Edition edition : {Edition::Brisling, Edition::Wrenfold}) {
        // Three passes per edition: first one where, as the assertions below require, every entry
        // is present, then one pass with each VX2 left out in turn.
        for (const char* missing : {"", "DEMO-VX2C", "DEMO-VX2P"}) {
            SCOPED_TRACE(std::string(edition == Edition::Wrenfold ? "Wrenfold" : "Brisling") +
                         ", without \"" + missing + "\"");
            SetEdition(edition);
            g_FirstScanDone = 0;
            testsupport::RegisterSim bus;
            // The shipped devices file without the missing device.
            nlohmann::json devicesFile = nlohmann::json::parse(shipped);
            auto& listed = devicesFile["devices"];
            // erase returns the next element, so the iterator advances only when nothing was
            // erased.
            for (auto it = listed.begin(); it != listed.end();)
                it = (*it)["serial"] == missing ? listed.erase(it) : it + 1;
            // The edited devices file goes into the temp working directory, and LoadDevices reads
            // it from there.
            std::ofstream("devices.json", std::ios::binary | std::ios::trunc) << devicesFile.dump();
            std::string error;
            ASSERT_TRUE(
                hid::sim::LoadDevices(bus.bus(), "devices.json", &MakeRegisterDeviceFromEntry, {}, &error))
                << error;

            FindDev devices{testsupport::CurrentProfile()};
            devices.InitDevList();
            ASSERT_EQ(devices.m_QorDeive.size(), std::size(serials));
            std::vector<int> present;
            for (std::size_t i = 0; i < std::size(serials); ++i) {
                const DevEntry& e = devices.m_QorDeive[i];
                const bool connected = std::string_view(serials[i]) != missing;
                ASSERT_EQ(e.Exist, connected ? 1 : 0) << serials[i];
                if (!connected)
                    continue;
                present.push_back(static_cast<int>(i));
                hid::InterfaceInfo info;
                ASSERT_TRUE(hid::GetInterfaceInfo(e.hDevWr, &info));
                EXPECT_NE(info.path.find(serials[i]), std::string::npos)
                    << "the entry of " << serials[i] << " opened " << info.path;
            }
            EXPECT_EQ(devices.PresentDevices(), present);
            devices.CloseAll();
        }
    }
}

TEST_F(DeviceListTest, ALaterStartLeavesTheUnpackedCatalogueInPlaceAndMendsWhatChanged) {
    fs::create_directories("res/Home/Icons");
    fs::copy_file(fs::path(SOURCE_ROOT) / "res/Home/Icons/Ndevice.zip", kCatalogueArchive);
    ASSERT_TRUE(list.UnpackAndReadCatalogue());
    const fs::path icons = "res/Home/Icons";
    // Maps each file under res/Home/Icons to its inode. The test takes a changed inode as a file
    // written again and an unchanged one as a file left alone.
    const auto inodes = [&] {
        std::map<std::string, ino_t> found;
        for (const auto& file : fs::recursive_directory_iterator(icons)) {
            struct stat st {};
            if (file.is_regular_file() && ::stat(file.path().c_str(), &st) == 0)
                found[file.path().string()] = st.st_ino;
        }
        return found;
    };
    const auto first = inodes();
    ASSERT_GT(first.size(), 2u);
    const std::string catalogue = testsupport::ScopedTempDir::Read(kCatalogueFile);
    const std::string image = (icons / win::WideToUtf8(list.m_QorDeive[0].NormalImage.str())).string();
    const std::string picture = testsupport::ScopedTempDir::Read(image);

    // Nothing changed: no file is written again.
    FindDev again{testsupport::CurrentProfile()};
    ASSERT_TRUE(again.UnpackAndReadCatalogue());
    EXPECT_EQ(inodes(), first);
    EXPECT_EQ(again.m_QorDeive.size(), list.m_QorDeive.size());

    // A damaged picture and an edited catalogue are unpacked again; the rest stays.
    std::ofstream(image, std::ios::binary | std::ios::trunc) << "not a picture";
    std::ofstream(kCatalogueFile, std::ios::binary | std::ios::app) << " ";
    FindDev mended{testsupport::CurrentProfile()};
    ASSERT_TRUE(mended.UnpackAndReadCatalogue());
    // Both damaged files are restored to their original bytes.
    EXPECT_EQ(testsupport::ScopedTempDir::Read(image), picture);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(kCatalogueFile), catalogue);
    const auto after = inodes();
    // Exactly the two damaged files get new inodes. kCatalogueFile is normalized so that its
    // string matches the form of the directory iterator's paths.
    for (const auto& [file, inode] : first)
        EXPECT_EQ(after.at(file) != inode,
                  file == image || file == fs::path(kCatalogueFile).lexically_normal().string())
            << file;
}

} // namespace
