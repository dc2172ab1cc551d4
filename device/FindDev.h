// The device list and the feature-report command channel of the product
// line. One FindDev knows the supported devices (m_QorDeive), opens the two
// vendor collections of each one that is plugged in and follows arrivals and
// removals; the same object sends the commands of feature report 7 (each
// report composed in a buffer of its own call). The settings model of a
// mouse carries a FindDev as its first part.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/EditionProfile.h"
#include "device/DeviceKind.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/hid/Hid.h"

// Capabilities of one top-level collection (the parts the programs use).
struct HidCaps {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0; // including the report id byte
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;
};

// One known device. Reader threads look at Exist, hDevRd and Caps of their
// entry while the UI thread may change them: they read through
// std::atomic_ref (the entry stays a plain, copyable record).
struct DevEntry {
    DeviceKind DevType = DeviceKind{0}; // a number of no kind until set
    int Pid = 0;
    int Vid = 0;
    int ReportWord = 255;       // bytes 14..15 of the identity read; 255 until read
    DuiLib::CDuiString DevName; // product string to match; "Null" = placeholder
    DuiLib::CDuiString UITextName;
    DuiLib::CDuiString Path; // interface path, upper case; empty while absent
    int Exist = 0;           // 1 while found and both handles open
    hid::Handle hDevWr = 0;  // vendor collection 0xFF01/1 (feature report 7)
    hid::Handle hDevRd = 0;  // vendor collection 0xFF00/1 (input report 6)
    DuiLib::CDuiString NormalImage;
    DuiLib::CDuiString HotImage;
    DuiLib::CDuiString PushedImage;
    DuiLib::CDuiString NotDeviceImage;
    DuiLib::CDuiString DevFolder;
    DuiLib::CDuiString DevTypeString;
    int Width = 100;
    int Height = 100;
    std::array<int, 4> Padding{0, 0, 0, 0}; // left, top, right, bottom
    int DevCmpStr = 1;                      // 1: product string must equal DevName
    int DevNO = 0;
    int IsStore = 0; // protocol generation: 0, 1, 3 legacy; 4 register image
    int StoreType = 0;
    DuiLib::CDuiString ChipString; // key of the physical device
    HidCaps Caps;                  // caps of the read collection
};

// One record of the chip list: {0, ChipString, 0}.
struct ChipEntry {
    int Head = 0;
    DuiLib::CDuiString ChipString;
    int Tail = 0;
};

// What an operation of FindDev gave: done (every report accepted, the
// device found and opened, its identity read) or not. Checked as a
// condition: `if (result)`, `if (!result)`.
class [[nodiscard]] DevResult {
public:
    constexpr explicit DevResult(bool done) : m_Done(done) {}
    constexpr explicit operator bool() const { return m_Done; }

private:
    bool m_Done;
};

class FindDev {
public:
    // ---- device list (DeviceList.cpp) ----
    // The list and the channel as the program of `edition` keeps and drives them.
    explicit FindDev(const EditionProfile& edition);
    virtual ~FindDev() = default;

    // The program's profile this list and channel follow.
    const EditionProfile& Edition() const { return *m_Edition; }

    // Unpacks and reads the catalogue, then opens every present device.
    void InitDevList();
    // Done when the entry's device was found and both handles opened.
    DevResult OpenDevice(DevEntry& entry);
    // event 0x8000 (arrival) or 0x8004 (removal complete): done when the
    // list changed; other events change nothing.
    DevResult OnDeviceChange(std::uint32_t event, const hid::HotplugEvent& record);
    DevResult OnDeviceArrival(const hid::HotplugEvent& record);
    DevResult OnDeviceRemove(const hid::HotplugEvent& record);
    // Closes the handles of every entry and marks it absent (the end of the
    // program: readers waiting on a handle wake up).
    void CloseAll();
    // (VID, PID) of the last arrival.
    std::pair<int, int> GetFindDevID() const;
    // The present entries in list order, one for each physical device (of
    // entries that open the same device, the first): a device has one tile,
    // one reader and one write of each "Apply to all".
    std::vector<int> PresentDevices() const;
    // Unpacks ./res/Home/Icons/Ndevice.zip and reads the catalogue; true
    // when the catalogue replaced the device list. After UnpackCatalogue the
    // next call only reads it.
    bool UnpackAndReadCatalogue();
    // Unpacks every entry of the archive that is not in place yet (missing,
    // or not the archive's bytes); true when the catalogue is in place. A
    // start does it before its window shows, so that the window is drawn
    // before anything is written to the disk.
    bool UnpackCatalogue();
    // Reads ./res/Home/Icons/Ndevice.json into the device list; false (the
    // list unchanged) when it is missing or malformed.
    bool ReadCatalogue();

    // ---- command channel (CommandChannel.cpp) ----
    // Writes one run (1..32 bytes, not crossing a 32-byte boundary) starting
    // at a register address: staged bytes, commit, close, with the
    // profile's pauses. Done when every report was accepted (also where the
    // profile sends the close after a refused commit).
    DevResult WriteBlock(hid::Handle handle, int address, const std::uint8_t* data, int n);
    // Makes the written configuration permanent (on g_hDevWr): done when
    // the save report and the closing report were both accepted.
    DevResult SaveConfig();
    // The same on a given handle: an apply saves on the device its runs went to.
    DevResult SaveConfig(hid::Handle handle);
    // Level select of older devices on g_hDevWr: [07 09 p q], q = a + 16 b + 0x80;
    // nothing is sent (and done) when skip is non-zero. Not done when the
    // report was refused.
    DevResult SendCmd09(int a, int p, int b, int skip);
    // The device sends the 16-bit consumer-control usage to the host; done
    // when the report was accepted.
    DevResult SendConsumerKey(int usage);
    // Reads n (1..32) register bytes at an address into out; every report of
    // the read is sent even when one fails; not done when a report failed.
    DevResult ReadRegisters(hid::Handle handle, int address, std::uint8_t* out, int n);
    // Hands work to the next pause of this channel (after staged bytes, a
    // commit, a save, a read step, or Pause): the pause fixes its end
    // first, then runs the work in the order it was handed over, so the
    // work costs the transfer nothing while it is shorter than the pause.
    // An apply tells its progress and its log lines this way: waking the
    // thread that takes them keeps the sender busy for a while. For a
    // channel that one thread sends on.
    void DuringNextPause(std::function<void()> work);
    // A pause of at least ms from now that runs the work handed to it.
    void Pause(int ms);
    // Runs the work that no pause has taken yet.
    void RunPauseWork();

    // ---- device identity and register reads (DeviceIdentity.cpp) ----
    // Product id and vendor id of the device behind the handle (its product
    // string must be readable too); not done with both outputs unchanged
    // when they cannot be read.
    DevResult GetDevIdentity(hid::Handle handle, int& productId, int& vendorId);
    // Bytes 14 and 15 (little-endian) of the 16-byte feature report 7: the
    // base address of the configuration area; nothing when the device does
    // not answer (a base of 0 would put the image over the identity block).
    [[nodiscard]] std::optional<int> ReadFeatureWord(hid::Handle handle);
    // The 8 register bytes at address 24; every report is sent whatever
    // fails; not done (out zeroed) when a report failed.
    DevResult ReadBlock(hid::Handle handle, std::uint8_t (&out)[8]);
    // Makes the device carry the name (32 bytes at address: UTF-8 cut to 31
    // bytes at a character boundary, then zeros) and the ids (4 bytes at
    // address 3). Nothing is written when the device already carries them.
    // Done when the device carries them afterwards; not done when its
    // identity cannot be read, an id is 0 or beyond 16 bits, the name is
    // empty, or a report was refused (the write stops there).
    DevResult WriteDevIdentity(hid::Handle handle, int address, const DuiLib::CDuiString& name, int productId,
                               int vendorId);

    // ---- the device list ----
    std::vector<DevEntry> m_PresentList; // copies of the present devices, one per chip
    std::vector<DevEntry> m_QorDeive;    // every supported device
    std::vector<DuiLib::CDuiString> m_TypeNames;
    std::vector<ChipEntry> m_ChipList;
    std::pair<int, int> findDevID{-1, -1}; // (VID, PID) of the last arrival

private:
    const EditionProfile* m_Edition; // one of the two programs' profiles, never null
    // UnpackCatalogue has run and no UnpackAndReadCatalogue since.
    bool m_CatalogueUnpacked = false;
    std::vector<std::function<void()>> m_PauseWork; // for the next pause, in order

public:
    // Sends one 8-byte command report [07 b1 .. b7] on a handle; false when
    // refused. Each report is composed in a buffer of its own call, so
    // senders on several threads never mix their bytes.
    [[nodiscard]] bool SendCommand(hid::Handle handle, std::uint8_t b1, std::uint8_t b2 = 0,
                                   std::uint8_t b3 = 0, std::uint8_t b4 = 0, std::uint8_t b5 = 0,
                                   std::uint8_t b6 = 0, std::uint8_t b7 = 0);
};

// Consumer-control usage sent for a key's function code (29..39); 0 when
// the code has none.
int ConsumerUsageForFunction(int functionCode);

// Write handle of the selected device; -1 while none is selected.
extern std::atomic<hid::Handle> g_hDevWr;
// Set to 1 at the end of the first InitDevList.
extern std::atomic<int> g_FirstScanDone;
