// The device-list half of FindDev: the built-in device table, the
// catalogue read at start-up, opening the two vendor collections of a
// device, and following arrivals and removals.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Log.h"
#include "device/CommandCodes.h"
#include "device/DeviceCatalogue.h"
#include "device/FindDev.h"
#include "device/VirtualDevicesFile.h"
#include "device/ZipArchive.h"
#include "platform/win/Debug.h"
#include "platform/win/Messages.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

using protocol::kFeatureReportId;
using protocol::kGenerationByte;
using protocol::kIdentityLength;
using protocol::kLineVendorId;
using protocol::kProbeLength;
using protocol::kReadUsagePage;
using protocol::kReportWordByte;
using protocol::kVendorUsage;
using protocol::kWriteUsagePage;

constexpr std::size_t kMaxInterfaces = 100;
constexpr int kAbsentReportWord = 255;
const wchar_t* const kPlaceholderName = L"Null";

// One row of the built-in device table.
struct BuiltInRow {
    DeviceKind type;
    int pid;
    const wchar_t* devName;
    const wchar_t* uiText;
    const wchar_t* notDeviceImage;
    const wchar_t* folder;
    const wchar_t* normalImage;
    const wchar_t* hotImage; // also the pushed image
};

constexpr BuiltInRow kBuiltInTable[] = {
    {DeviceKind::Mouse, 0x1441, L"Zel_Qor-VX1", L" Zel_Qor-VX1 ", L"MouseA", L"Mouse", L"1441A-1.png",
     L"1441A-2.png"},
    {DeviceKind::Mouse, 0x1441, L"Zel_Qor-VX2", L" Zel_Qor-VX2 ", L"MouseB", L"Mouse", L"1441B-1.png",
     L"1441B-2.png"},
    {DeviceKind::Mouse, 0x1441, L"Zel_Qor-VX3", L" Zel_Qor-VX3 ", L"MouseC", L"Mouse", L"1441C-1.png",
     L"1441C-2.png"},
    {DeviceKind::Mouse, 0x1441, L"Zel_Qor-VX4", L" Zel_Qor-VX4 ", L"MouseE", L"Mouse", L"1441E-1.png",
     L"1441E-2.png"},
    {DeviceKind::Mouse, 0x1441, L"Zel_Qor-VX5", L" Zel_Qor-VX5 ", L"MouseF", L"Mouse", L"1441F-1.png",
     L"1441F-2.png"},
    {DeviceKind::Keyboard, 0x2351, L"Zel_Qor-LT1", L" Zel_Qor-LT1 ", L"KeyboardA", L"Keyboard",
     L"2351A-1.png", L"2351A-2.png"},
    {DeviceKind::Keyboard, 0x2351, L"Zel_Qor-LT2", L" Zel_Qor-LT2", L"KeyboardB", L"Keyboard", L"2351B-1.png",
     L"2351B-2.png"},
    {DeviceKind::Keyboard, 0x2351, L"Zel_Qor-LT3", L" Zel_Qor-LT3", L"KeyboardC", L"Keyboard", L"2351C-1.png",
     L"2351C-2.png"},
    {DeviceKind::Keyboard, 0x1040, L"Null", L"Ui10", L"KeyboardD", L"Keyboard", L"1040D-1.png",
     L"1040D-2.png"},
    {DeviceKind::Pad, 0x3031, L"Zel_Qor-MAT1", L"Zel_Qor-MAT1", L"PadA", L"Pad", L"3031A-1.png",
     L"3031A-2.png"},
    {DeviceKind::Pad, 0x3031, L"Zel_Qor-MAT2", L"Zel_Qor-MAT2", L"PadB", L"Headphone", L"3031B-1.png",
     L"3031B-2.png"},
    {DeviceKind::Pad, 0x3001, L"Null", L"Ui3", L"PadA", L"Pad", L"1003_1.png", L"1003_2.png"},
    {DeviceKind::Pad, 0x4001, L"Null", L"Ui6", L"PadA", L"Pad", L"3001_1.png", L"3001_2.png"},
    {DeviceKind::Pad, 0x4001, L"Null", L"Ui7", L"PadA", L"Pad", L"3002_1.png", L"3002_2.png"},
};

const wchar_t* const kInitialTypeNames[] = {L"Mouse", L"Keyboard", L"Pad", L"Headphone"};

// Reader threads look at Exist and the handles of their entry while this
// thread changes them.
template <class T> void Publish(T& field, T value) {
    std::atomic_ref<T>(field).store(value);
}

bool IsPlaceholder(const DevEntry& entry) {
    return entry.DevName == kPlaceholderName;
}

// An open HID handle, closed when it goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(hid::Handle h) : h_(h) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : h_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = other.release();
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    hid::Handle get() const { return h_; }
    explicit operator bool() const { return hid::IsValid(h_); }
    hid::Handle release() {
        const hid::Handle h = h_;
        h_ = 0;
        return h;
    }
    void reset() {
        if (hid::IsValid(h_))
            hid::CloseHandle(h_);
        h_ = 0;
    }

private:
    hid::Handle h_ = 0;
};

// The read and write collections found so far on one physical device.
struct CollectionPair {
    std::string deviceKey;
    OwnedHandle read;
    OwnedHandle write;
    HidCaps caps;
};

CollectionPair& PairFor(std::vector<CollectionPair>& pairs, const std::string& deviceKey) {
    for (auto& pair : pairs)
        if (pair.deviceKey == deviceKey)
            return pair;
    pairs.push_back(CollectionPair{deviceKey, {}, {}, {}});
    return pairs.back();
}

HidCaps CapsOf(const hid::InterfaceInfo& info) {
    HidCaps caps;
    caps.Usage = info.usage;
    caps.UsagePage = info.usagePage;
    caps.InputReportByteLength = info.inputReportLength;
    caps.OutputReportByteLength = info.outputReportLength;
    caps.FeatureReportByteLength = info.featureReportLength;
    return caps;
}

// Reads feature report 7 of the given length into a buffer of its own.
bool ReadFeature7(hid::Handle write, std::uint8_t* buffer, std::size_t length) {
    std::fill(buffer, buffer + length, std::uint8_t{0});
    buffer[0] = kFeatureReportId;
    hid::DeviceLock lock(write);
    return hid::GetFeature(write, buffer, length);
}

// The generation probe of older devices: IsStore 1 wants byte 16 zero,
// IsStore 3 non-zero; other generations are accepted without probe.
bool AcceptedByProbe(int isStore, hid::Handle write) {
    if (isStore != 1 && isStore != 3)
        return true;
    std::uint8_t report[kProbeLength];
    if (!ReadFeature7(write, report, sizeof report) || report[0] != kFeatureReportId)
        return false;
    return isStore == 1 ? report[kGenerationByte] == 0 : report[kGenerationByte] != 0;
}

// True when both handles still reach the live device `deviceKey`.
bool StillOpenOn(const DevEntry& entry, const std::string& deviceKey) {
    hid::InterfaceInfo read;
    hid::InterfaceInfo write;
    return hid::GetInterfaceInfo(entry.hDevRd, &read) && hid::GetInterfaceInfo(entry.hDevWr, &write) &&
           read.deviceKey == deviceKey && write.deviceKey == deviceKey;
}

// Closes an entry's handles and marks it absent. Exist drops first, so a
// reader woken by the closing handle sees that its device is gone.
void MakeAbsent(DevEntry& entry) {
    const hid::Handle read = entry.hDevRd;
    const hid::Handle write = entry.hDevWr;
    Publish(entry.Exist, 0);
    entry.Path.Empty();
    entry.ReportWord = kAbsentReportWord;
    Publish(entry.hDevRd, hid::Handle{0});
    Publish(entry.hDevWr, hid::Handle{0});
    if (hid::IsValid(read))
        hid::CloseHandle(read);
    if (hid::IsValid(write) && write != read)
        hid::CloseHandle(write);
}

// The VID and PID of an interface name "\\?\HID#VID_xxxx&PID_yyyy...": the
// 17 characters after the 8-character prefix, when they have that form.
std::optional<std::pair<int, int>> ParseInterfaceIds(std::wstring_view name) {
    constexpr std::size_t kPrefix = 8;
    constexpr std::size_t kIdText = 17;
    if (name.size() < kPrefix + kIdText)
        return std::nullopt;
    const std::wstring_view ids = name.substr(kPrefix, kIdText);
    const auto hex = [](std::wstring_view digits) -> std::optional<int> {
        int value = 0;
        for (wchar_t c : digits) {
            int d;
            if (c >= L'0' && c <= L'9')
                d = c - L'0';
            else if (c >= L'a' && c <= L'f')
                d = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                d = c - L'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + d;
        }
        return value;
    };
    if (!win::EqualsNoCase(ids.substr(0, 4), L"VID_") || ids[8] != L'&' ||
        !win::EqualsNoCase(ids.substr(9, 4), L"PID_"))
        return std::nullopt;
    const auto vid = hex(ids.substr(4, 4));
    const auto pid = hex(ids.substr(13, 4));
    if (!vid || !pid)
        return std::nullopt;
    return std::make_pair(*vid, *pid);
}

// Only interface records with a name of at least 5 characters count.
std::optional<std::pair<int, int>> IdsOfRecord(const hid::HotplugEvent& record) {
    if (record.interfaceName.size() < 5)
        return std::nullopt;
    return ParseInterfaceIds(record.interfaceName);
}

bool HasChip(const std::vector<DevEntry>& list, const DuiLib::CDuiString& chip) {
    return std::any_of(list.begin(), list.end(), [&](const DevEntry& e) { return e.ChipString == chip; });
}

// Entries of a new catalogue that stand for the same device as the entry
// at the same place in the old list take over its open handles, so a
// re-read of an unchanged catalogue keeps the devices' handles (and the
// readers and senders using them) valid.
bool SameDevice(const DevEntry& a, const DevEntry& b) {
    return a.DevType == b.DevType && a.Vid == b.Vid && a.Pid == b.Pid && a.DevName == b.DevName &&
           a.DevCmpStr == b.DevCmpStr;
}

void TakeOverRuntimeState(DevEntry& to, const DevEntry& from) {
    to.ReportWord = from.ReportWord;
    to.Path = from.Path;
    to.Caps = from.Caps;
    to.hDevRd = from.hDevRd;
    to.hDevWr = from.hDevWr;
    to.Exist = from.Exist;
}

// What one interface answered when it was asked for its ids, product
// string and collection through a query handle.
struct InterfaceAnswer {
    std::string path;
    bool answered = false; // opened, and its ids read
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::optional<std::wstring> product;
    std::optional<hid::InterfaceInfo> info;
};

// Asks each of the first kMaxInterfaces interfaces once. A scan matches
// every entry of the list against these answers, so that it opens each
// interface once, not once for every entry.
std::vector<InterfaceAnswer> AskInterfaces() {
    auto interfaces = hid::EnumerateInterfaces();
    if (interfaces.size() > kMaxInterfaces)
        interfaces.resize(kMaxInterfaces);
    std::vector<InterfaceAnswer> answers;
    answers.reserve(interfaces.size());
    for (hid::InterfaceInfo& listed : interfaces) {
        InterfaceAnswer& answer = answers.emplace_back();
        answer.path = std::move(listed.path);
        OwnedHandle query(hid::OpenInterface(answer.path, hid::Access::Query));
        if (!query || !hid::GetAttributes(query.get(), &answer.vid, &answer.pid))
            continue;
        answer.answered = true;
        if (std::wstring product; hid::GetProductString(query.get(), &product))
            answer.product = std::move(product);
        if (hid::InterfaceInfo info; hid::GetInterfaceInfo(query.get(), &info))
            answer.info = std::move(info);
    }
    return answers;
}

// Opens the entry's device among the interfaces asked: 1 when both of its
// vendor collections are open (its handles, path and caps set), else 0.
int OpenOnInterfaces(DevEntry& entry, const std::vector<InterfaceAnswer>& interfaces);

} // namespace

FindDev::FindDev(const EditionProfile& edition) : m_Edition(&edition) {
    UseRegisterDevicesOnSim();
    for (const auto& row : kBuiltInTable) {
        DevEntry entry;
        entry.DevType = row.type;
        entry.Pid = row.pid;
        entry.Vid = kLineVendorId;
        entry.ReportWord = kAbsentReportWord;
        entry.DevName = row.devName;
        entry.UITextName = row.uiText;
        entry.NormalImage = row.normalImage;
        entry.HotImage = row.hotImage;
        entry.PushedImage = row.hotImage;
        entry.NotDeviceImage = row.notDeviceImage;
        entry.DevFolder = row.folder;
        entry.DevTypeString = DeviceKindWord(row.type);
        entry.DevCmpStr = 0;
        entry.DevNO = 0;
        entry.IsStore = 0;
        entry.StoreType = 0;
        m_QorDeive.push_back(std::move(entry));
    }
    for (const wchar_t* name : kInitialTypeNames)
        m_TypeNames.emplace_back(name);
}

bool FindDev::UnpackAndReadCatalogue() {
    const bool unpacked = std::exchange(m_CatalogueUnpacked, false) || UnpackCatalogue();
    m_CatalogueUnpacked = false;
    return unpacked && ReadCatalogue();
}

bool FindDev::UnpackCatalogue() {
    HZIP zip = OpenZipFile(win::ProgramPath(kCatalogueArchive), CatalogueArchivePassword());
    if (!zip) {
        win::OutputDebugStringA(
            "Unzip failed!err=" + std::to_string(static_cast<int>(g_ZipLastOpenResult.load())) + "\n");
        return false;
    }
    SetUnzipBaseDir(zip.get(), win::ProgramPathW(kCatalogueFolder));
    ZipEntry archive;
    GetZipItem(zip.get(), -1, &archive);
    win::OutputDebugStringA("Start Unzip...\n");
    // Reading the catalogue once after the last extracted entry gives the
    // list that a read after every extracted entry would end with.
    bool extracted = false;
    for (int i = 0; i < archive.index; ++i) {
        ZipEntry entry;
        if (GetZipItem(zip.get(), i, &entry) != kZipOk)
            continue;
        // An entry unpacked by an earlier start stays: writing the same
        // bytes again is what made every start slow.
        if (IsZipItemUnpacked(zip.get(), i, entry.name)) {
            extracted = true;
            continue;
        }
        const std::uint32_t rc = UnzipItem(zip.get(), i, entry.name);
        if (rc == kZipOk)
            extracted = true;
        else
            win::OutputDebugString(L"Unzip of \"" + entry.name + L"\" failed: " + std::to_wstring(rc) +
                                   L"\n");
    }
    CloseZipFile(zip);
    m_CatalogueUnpacked = extracted;
    return extracted;
}

bool FindDev::ReadCatalogue() {
    std::string error;
    std::vector<std::string> warnings;
    auto entries = ReadDeviceCatalogue(win::ProgramPath(kCatalogueFile), &error, &warnings);
    for (const auto& warning : warnings)
        win::OutputDebugStringA("Ndevice.json: " + warning + "\n");
    if (!entries) {
        win::OutputDebugStringA("Ndevice.json: " + error + "\n");
        return false;
    }

    // The selection records are made once per list: at the process's first
    // scan, and for a list that has none yet.
    const bool makeRecords = g_FirstScanDone.load() == 0 || m_ChipList.empty();
    m_TypeNames.clear();
    if (makeRecords)
        m_ChipList.clear();
    for (auto& entry : *entries) {
        if (std::find(m_TypeNames.begin(), m_TypeNames.end(), entry.DevTypeString) == m_TypeNames.end())
            m_TypeNames.push_back(entry.DevTypeString);
        if (makeRecords && std::none_of(m_ChipList.begin(), m_ChipList.end(),
                                        [&](const ChipEntry& c) { return c.ChipString == entry.ChipString; }))
            m_ChipList.push_back(ChipEntry{0, entry.ChipString, 0});
    }

    // Handles of entries that do not continue in the new list are closed;
    // the others carry over (see TakeOverRuntimeState).
    for (std::size_t i = 0; i < m_QorDeive.size(); ++i) {
        if (i < entries->size() && SameDevice((*entries)[i], m_QorDeive[i]))
            TakeOverRuntimeState((*entries)[i], m_QorDeive[i]);
        else
            MakeAbsent(m_QorDeive[i]);
    }
    if (entries->size() == m_QorDeive.size()) {
        // Same length: replace in place, so a reader looking at its entry
        // never sees the list's storage move.
        for (std::size_t i = 0; i < entries->size(); ++i)
            m_QorDeive[i] = std::move((*entries)[i]);
    } else {
        m_QorDeive = std::move(*entries);
    }
    return true;
}

void FindDev::InitDevList() {
    UnpackAndReadCatalogue();

    const std::vector<InterfaceAnswer> interfaces = AskInterfaces();
    for (auto& entry : m_QorDeive) {
        if (IsPlaceholder(entry))
            continue;
        if (OpenOnInterfaces(entry, interfaces) != 1) {
            MakeAbsent(entry);
            continue;
        }
        if (!HasChip(m_PresentList, entry.ChipString))
            m_PresentList.push_back(entry);
    }
    // In the present list the flag marks a copy as handled by a removal.
    for (auto& copy : m_PresentList)
        copy.Exist = 0;
    g_FirstScanDone = 1;
}

namespace {

int OpenOnInterfaces(DevEntry& entry, const std::vector<InterfaceAnswer>& interfaces) {
    // The two vendor collections are paired per physical device, so two
    // identical devices are never mixed up.
    std::vector<CollectionPair> pairs;

    for (const InterfaceAnswer& answer : interfaces) {
        const std::string& path = answer.path;
        if (!answer.answered || answer.vid != entry.Vid || answer.pid != entry.Pid)
            continue;
        if (entry.DevCmpStr == 1 &&
            (!answer.product || !win::EqualsNoCase(*answer.product, entry.DevName.str())))
            continue;
        if (!answer.info)
            continue;
        const hid::InterfaceInfo& info = *answer.info;

        const bool isRead = info.usagePage == kReadUsagePage && info.usage == kVendorUsage;
        const bool isWrite = info.usagePage == kWriteUsagePage && info.usage == kVendorUsage;
        if (!isRead && !isWrite)
            continue;
        CollectionPair& pair = PairFor(pairs, info.deviceKey);
        if (isRead && !pair.read) {
            pair.caps = CapsOf(info);
            pair.read = OwnedHandle(hid::OpenInterface(path, hid::Access::Read));
        } else if (isWrite && !pair.write) {
            pair.write = OwnedHandle(hid::OpenInterface(path, hid::Access::Write));
        }
        if (!pair.read || !pair.write)
            continue;

        // Both collections of one device are open.
        OwnedHandle read = std::move(pair.read);
        OwnedHandle write = std::move(pair.write);
        std::optional<int> reportWord;
        if (ReportsRegisterBase(entry.DevType)) {
            std::uint8_t identity[kIdentityLength];
            if (ReadFeature7(write.get(), identity, sizeof identity))
                reportWord = identity[kReportWordByte] | (identity[kReportWordByte + 1] << 8);
        }
        // The generation probe tells apart devices that share their ids and
        // product string (a classic and a newer model of one mouse).
        if (!AcceptedByProbe(entry.IsStore, write.get()))
            continue; // refused: its handles close here; try the next interface

        if (reportWord)
            entry.ReportWord = *reportWord;
        entry.Path = DuiLib::CDuiString(win::ToUpper(win::Utf8ToWide(path)));
        entry.Caps = pair.caps;
        if (entry.Exist == 1 && StillOpenOn(entry, info.deviceKey)) {
            // The entry already holds live handles on this very device:
            // keep them (readers and senders use them) and drop the new ones.
            return 1;
        }
        const hid::Handle oldRead = entry.hDevRd;
        const hid::Handle oldWrite = entry.hDevWr;
        Publish(entry.hDevRd, read.release());
        Publish(entry.hDevWr, write.release());
        Publish(entry.Exist, 1);
        if (hid::IsValid(oldRead))
            hid::CloseHandle(oldRead);
        if (hid::IsValid(oldWrite))
            hid::CloseHandle(oldWrite);
        return 1;
    }
    return 0;
}

} // namespace

DevResult FindDev::OpenDevice(DevEntry& entry) {
    return DevResult(OpenOnInterfaces(entry, AskInterfaces()) == 1);
}

DevResult FindDev::OnDeviceChange(std::uint32_t event, const hid::HotplugEvent& record) {
    if (event == win::DBT_DEVICEARRIVAL)
        return OnDeviceArrival(record);
    if (event == win::DBT_DEVICEREMOVECOMPLETE)
        return OnDeviceRemove(record);
    return DevResult(false);
}

DevResult FindDev::OnDeviceArrival(const hid::HotplugEvent& record) {
    const auto ids = IdsOfRecord(record);
    if (!ids)
        return DevResult(false);
    findDevID = *ids;
    const auto [vid, pid] = *ids;

    bool result = false;
    m_PresentList.clear();
    for (auto& entry : m_QorDeive) {
        if (IsPlaceholder(entry))
            continue;
        if (entry.Exist == 1) {
            if (!HasChip(m_PresentList, entry.ChipString))
                m_PresentList.push_back(entry);
        } else if (entry.Vid == vid && entry.Pid == pid && OpenDevice(entry)) {
            result = true;
            if (!HasChip(m_PresentList, entry.ChipString))
                m_PresentList.push_back(entry);
        }
    }
    for (auto& copy : m_PresentList)
        copy.Exist = 0;
    return DevResult(result);
}

DevResult FindDev::OnDeviceRemove(const hid::HotplugEvent& record) {
    const auto ids = IdsOfRecord(record);
    if (!ids)
        return DevResult(false);
    const auto [vid, pid] = *ids;

    bool result = false;
    for (std::size_t i = 0; i < m_QorDeive.size(); ++i) {
        DevEntry& entry = m_QorDeive[i];
        if (IsPlaceholder(entry) || entry.Vid != vid || entry.Pid != pid || entry.Exist != 1)
            continue;
        if (OpenDevice(entry)) {
            // Another interface of the device went away; it is still here.
            for (auto& copy : m_PresentList) {
                if (copy.ChipString == entry.ChipString && copy.Exist == 0) {
                    copy.Exist = 1;
                    break;
                }
            }
            result = true;
            continue;
        }
        // The device is gone.
        MakeAbsent(entry);
        result = true;
        if (Edition().keepsLog)
            Log::instance().log("Info ", "remove Device i = %d", static_cast<int>(i));
        for (auto& copy : m_PresentList) {
            if (copy.ChipString == entry.ChipString && copy.Exist == 1) {
                copy.Exist = 0;
                break;
            }
        }
    }
    return DevResult(result);
}

std::pair<int, int> FindDev::GetFindDevID() const {
    return findDevID;
}

std::vector<int> FindDev::PresentDevices() const {
    std::vector<int> present;
    std::vector<std::string> devices; // the physical devices met so far
    for (std::size_t i = 0; i < m_QorDeive.size(); ++i) {
        const DevEntry& entry = m_QorDeive[i];
        if (entry.Exist != 1 || !hid::IsValid(entry.hDevWr))
            continue;
        std::string device = hid::transport().DeviceKeyOf(entry.hDevWr);
        if (device.empty() || std::find(devices.begin(), devices.end(), device) != devices.end())
            continue;
        devices.push_back(std::move(device));
        present.push_back(static_cast<int>(i));
    }
    return present;
}

void FindDev::CloseAll() {
    for (auto& entry : m_QorDeive)
        MakeAbsent(entry);
    for (auto& copy : m_PresentList)
        copy.Exist = 0;
}
