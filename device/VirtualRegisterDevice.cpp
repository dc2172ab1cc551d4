/*
 * Simulates a register device on the virtual bus. Set reports of feature report 7 that carry the
 * register selector are decoded into staged writes, commits, closes, read selects and saves
 * against a register space that is only allocated on its first write. Any other set report is
 * recorded byte for byte. Get reports are answered by their length, from the spec's profile,
 * report word and generation or from the selected register byte. Every public method takes the one
 * mutex. RegisterDeviceDescriptor builds the HID descriptor from the spec through
 * DescriptorWriter, and Restore and KeepStateIn tie the saved image to a state file that each save
 * rewrites.
 */
#include "device/VirtualRegisterDevice.h"

#include <algorithm>

#include "device/StateReport.h"
#include "device/VirtualDeviceState.h"

using namespace protocol;

namespace {

// A register space that was never written reads as zeros and holds no
// storage: a bus of many devices costs nothing for the memory they never use.
std::uint8_t ByteAt(const std::vector<std::uint8_t>& space, std::size_t address) {
    // The address is in range here because every caller reduces it modulo kRegisterSpace first
    // (Slice, and selected_ when it is set).
    return space.empty() ? 0 : space[address];
}

// Every write to memory goes through here, so that indexing by any address modulo kRegisterSpace
// lands inside the vector.
std::vector<std::uint8_t>& Allocated(std::vector<std::uint8_t>& space) {
    if (space.empty())
        space.assign(kRegisterSpace, 0);
    return space;
}

// A full-size copy for the state file: a save before any write leaves saved_ empty, and this still
// gives kRegisterSpace zero bytes.
std::vector<std::uint8_t> Whole(const std::vector<std::uint8_t>& space) {
    return space.empty() ? std::vector<std::uint8_t>(kRegisterSpace, 0) : space;
}

// Items of a HID report descriptor.
class DescriptorWriter {
public:
    // The descriptor built so far, in the order of the calls.
    std::vector<std::uint8_t> bytes;

    // A short item with the smallest data size that holds the value.
    void Item(std::uint8_t prefix, std::uint32_t value) {
        // Usage 0x238, for example, needs two bytes and comes out as 0x0A 0x38 0x02: prefix 0x08
        // with size code 2, then the value low byte first.
        Sized(prefix, value, value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4);
    }
    // The same for a signed value (logical extents).
    void SignedItem(std::uint8_t prefix, std::int32_t value) {
        // -32767 fits in two bytes and is written as 0x16 0x01 0x80: the low 16 bits of its two's
        // complement, low byte first.
        const int size = value >= -128 && value <= 127 ? 1 : value >= -32768 && value <= 32767 ? 2 : 4;
        Sized(prefix, static_cast<std::uint32_t>(value), size);
    }
    // The low two bits of the prefix must be clear: they receive size code 1, 2 or 3, where 3
    // stands for four data bytes. Bytes of the value beyond the chosen size are dropped.
    void Sized(std::uint8_t prefix, std::uint32_t value, int size) {
        if (size == 1) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(prefix | 1), static_cast<std::uint8_t>(value)});
        } else if (size == 2) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(prefix | 2), static_cast<std::uint8_t>(value),
                          static_cast<std::uint8_t>(value >> 8)});
        } else {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(prefix | 3), static_cast<std::uint8_t>(value),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 24)});
        }
    }
    // The prefixes are the HID short-item tags: usage page, usage, usage minimum and maximum,
    // logical minimum and maximum, report id, report size and count, the main items Input, Output
    // and Feature, and Collection (0xA0) with End Collection (0xC0).
    void UsagePage(std::uint16_t page) { Item(0x04, page); }
    void Usage(std::uint16_t usage) { Item(0x08, usage); }
    void UsageRange(std::uint16_t first, std::uint16_t last) {
        Item(0x18, first);
        Item(0x28, last);
    }
    void Logical(std::int32_t min, std::int32_t max) {
        SignedItem(0x14, min);
        SignedItem(0x24, max);
    }
    void ReportId(std::uint8_t id) { Item(0x84, id); }
    void Fields(std::uint32_t bits, std::uint32_t count) {
        Item(0x74, bits);
        Item(0x94, count);
    }
    void Input(std::uint8_t flags) { Item(0x80, flags); }
    void Output(std::uint8_t flags) { Item(0x90, flags); }
    void Feature(std::uint8_t flags) { Item(0xB0, flags); }
    void Application(std::uint16_t page, std::uint16_t usage) {
        UsagePage(page);
        Usage(usage);
        Item(0xA0, 0x01);
    }
    void Physical() { Item(0xA0, 0x00); }
    void End() { bytes.push_back(0xC0); }
};

// The mouse and keyboard collections both use this report id.
constexpr std::uint8_t kOrdinaryReportId = 1;
constexpr std::uint8_t kData = 0x02;     // data, variable, absolute
constexpr std::uint8_t kRelative = 0x06; // data, variable, relative
constexpr std::uint8_t kArray = 0x00;    // data, array
constexpr std::uint8_t kConstant = 0x01;

// Buttons, X/Y, wheel and pan: 7 bytes after the report id.
void WriteMouse(DescriptorWriter& w) {
    w.Application(0x01, 0x02);
    w.ReportId(kOrdinaryReportId);
    w.Usage(0x01);
    w.Physical();
    w.UsagePage(0x09);
    w.UsageRange(1, 8);
    w.Logical(0, 1);
    w.Fields(1, 8);
    w.Input(kData);
    w.UsagePage(0x01);
    w.Usage(0x30);
    w.Usage(0x31);
    w.Logical(-32767, 32767);
    w.Fields(16, 2);
    w.Input(kRelative);
    w.Usage(0x38);
    w.Logical(-127, 127);
    w.Fields(8, 1);
    w.Input(kRelative);
    // The pan field keeps the -127..127 extents set for the wheel, because logical extents are
    // global items and carry over to later fields.
    w.UsagePage(0x0C);
    w.Usage(0x238);
    w.Fields(8, 1);
    w.Input(kRelative);
    // The first End closes the physical collection and the second closes the application
    // collection.
    w.End();
    w.End();
}

// Modifiers, a reserved byte and six keys in; five LEDs and padding out.
void WriteKeyboard(DescriptorWriter& w) {
    w.Application(0x01, 0x06);
    w.ReportId(kOrdinaryReportId);
    w.UsagePage(0x07);
    w.UsageRange(0xE0, 0xE7);
    w.Logical(0, 1);
    w.Fields(1, 8);
    w.Input(kData);
    // The reserved byte is a constant field of eight bits.
    w.Fields(8, 1);
    w.Input(kConstant);
    w.UsagePage(0x08);
    w.UsageRange(1, 5);
    w.Fields(1, 5);
    w.Output(kData);
    // Three constant bits pad the five LED bits out to one whole output byte.
    w.Fields(3, 1);
    w.Output(kConstant);
    w.UsagePage(0x07);
    // Six array slots of one byte each. Each slot holds a key usage from 0 to 0xFF.
    w.UsageRange(0, 0xFF);
    w.Logical(0, 0xFF);
    w.Fields(8, 6);
    w.Input(kArray);
    w.End();
}

// A vendor collection of one report of `length` bytes with its id byte.
void WriteVendor(DescriptorWriter& w, std::uint16_t page, std::uint8_t reportId, std::uint16_t length,
                 bool feature) {
    w.Application(page, kVendorUsage);
    w.ReportId(reportId);
    w.Usage(kVendorUsage);
    w.Logical(0, 0xFF);
    // The report count leaves out the id byte, so 64 becomes 63 data bytes. The floor of 2 keeps a
    // length of 0 or 1 from wrapping and gives at least one field.
    w.Fields(8, std::max<std::uint16_t>(length, 2) - 1u);
    if (feature)
        w.Feature(kData);
    else
        w.Input(kData);
    w.End();
}

} // namespace

RegisterDeviceSpec RegisterDeviceSpec::Mouse(std::uint16_t pid, std::wstring product) {
    RegisterDeviceSpec s;
    s.productId = pid;
    s.product = std::move(product);
    s.ordinary = OrdinaryCollection::Mouse;
    return s;
}

RegisterDeviceSpec RegisterDeviceSpec::Keyboard(std::uint16_t pid, std::wstring product) {
    // Keyboard and Pad take Mouse's defaults and change only the ordinary collection.
    RegisterDeviceSpec s = Mouse(pid, std::move(product));
    s.ordinary = OrdinaryCollection::Keyboard;
    return s;
}

RegisterDeviceSpec RegisterDeviceSpec::Pad(std::uint16_t pid, std::wstring product) {
    RegisterDeviceSpec s = Mouse(pid, std::move(product));
    s.ordinary = OrdinaryCollection::None;
    return s;
}

// The top-level collections are concatenated in a fixed order: ordinary, then vendor read, then
// vendor write. A Pad with both vendor flags off yields an empty descriptor.
std::vector<std::uint8_t> RegisterDeviceDescriptor(const RegisterDeviceSpec& spec) {
    DescriptorWriter w;
    if (spec.ordinary == OrdinaryCollection::Mouse)
        WriteMouse(w);
    else if (spec.ordinary == OrdinaryCollection::Keyboard)
        WriteKeyboard(w);
    if (spec.vendorRead)
        WriteVendor(w, kReadUsagePage, kInputReportId, spec.inputReportLength, false);
    if (spec.vendorWrite)
        WriteVendor(w, kWriteUsagePage, kFeatureReportId, spec.featureReportLength, true);
    return w.bytes;
}

VirtualRegisterDevice::VirtualRegisterDevice(const RegisterDeviceSpec& spec) : spec_(spec) {
    // The profile is kept in 0..3 by masking, so 5 becomes 1. SetProfile and Restore mask it the
    // same way.
    spec_.profile &= 3;
}

hid::sim::DeviceDescription VirtualRegisterDevice::Description() const {
    std::lock_guard lock(mutex_);
    hid::sim::DeviceDescription d;
    d.vendorId = spec_.vendorId;
    d.productId = spec_.productId;
    d.product = spec_.product;
    d.serial = spec_.serial;
    // The descriptor is rebuilt from the current spec on every call.
    d.reportDescriptor = RegisterDeviceDescriptor(spec_);
    return d;
}

RegisterDeviceSpec VirtualRegisterDevice::Spec() const {
    std::lock_guard lock(mutex_);
    return spec_;
}

bool VirtualRegisterDevice::LeavesUnanswered(const hid::InterfaceInfo&, const std::uint8_t* b,
                                             std::size_t length) const {
    // A stalled device answers everything (reads, its description) but its
    // register writes.
    std::lock_guard lock(mutex_);
    // Only a register write matches here. Commits, read selects, closes and saves of a stalled
    // device are still answered.
    return spec_.stallWrites && length >= kCommandLength && b[0] == kFeatureReportId && b[1] == kRegister &&
           b[2] == kRegWrite;
}

bool VirtualRegisterDevice::SetFeature(const hid::InterfaceInfo&, const std::uint8_t* b, std::size_t length) {
    std::lock_guard lock(mutex_);
    // Reports that are too short or are not register commands are recorded whole in direct_.
    // Register commands are never recorded.
    if (length >= kCommandLength && b[0] == kFeatureReportId && b[1] == kRegister) {
        // A refused command returns before anything is staged, so memory_, staged_ and saved_ stay
        // as they were. Close and read select still work.
        if (spec_.refuseWrites && (b[2] == kRegWrite || b[2] == kRegCommit || b[2] == kRegSave))
            return false;
        registerCommand(b);
    } else
        direct_.emplace_back(b, b + length);
    return true;
}

void VirtualRegisterDevice::registerCommand(const std::uint8_t* b) {
    // Bytes 4 and 5 hold the base address, low byte first; byte 3 is the offset within the run;
    // byte 7 is the run length minus one. For example, 07 18 03 02 00 10 AB 03 stages 0xAB at
    // 0x1002.
    const std::uint32_t base = b[4] | (b[5] << 8);
    const std::uint32_t index = b[3];
    const std::uint32_t count = b[7] + 1u;
    switch (b[2]) {
    case kRegWrite:
        // Staging is by absolute address and wraps at the end of the space. A second write to the
        // same address replaces the first.
        staged_[(base + index) % kRegisterSpace] = b[6];
        break;
    case kRegCommit:
        // Only staged bytes inside base..base+count-1 land, with count from 1 to 256. Any other
        // staged byte is dropped by the clear below.
        for (std::uint32_t i = 0; i < count; ++i) {
            auto it = staged_.find((base + i) % kRegisterSpace);
            if (it != staged_.end())
                Allocated(memory_)[it->first] = it->second;
        }
        staged_.clear();
        break;
    case kRegClose:
        staged_.clear();
        break;
    case kRegRead:
        // The next state-length GetFeature answers the byte at this address.
        selected_ = (base + index) % kRegisterSpace;
        break;
    case kRegSave:
        // The save copies memory_ even while it is still empty; keepState then expands it through
        // Whole.
        saved_ = memory_;
        keepState();
        break;
    default:
        break;
    }
}

bool VirtualRegisterDevice::GetFeature(const hid::InterfaceInfo&, std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    // The whole buffer is zeroed first, so unused bytes read as zero. A length other than the
    // three known ones gets only the report id.
    std::fill(data, data + length, std::uint8_t{0});
    data[0] = kFeatureReportId;
    if (length == kStateLength) {
        data[kRegisterByte] = ByteAt(memory_, selected_);
        SetStateProfile(std::span<std::uint8_t, kStateLength>(data, kStateLength), spec_.profile);
    } else if (length == kIdentityLength) {
        // The report word goes out low byte first.
        data[kReportWordByte] = static_cast<std::uint8_t>(spec_.reportWord & 0xFF);
        data[kReportWordByte + 1] = static_cast<std::uint8_t>(spec_.reportWord >> 8);
    } else if (length == kProbeLength) {
        data[kGenerationByte] = spec_.generation;
    }
    return true;
}

// Addresses wrap at the end of the space: in the 64 KiB space, address 0xFFFF with n = 2 reads
// 0xFFFF and then 0.
std::vector<std::uint8_t> VirtualRegisterDevice::Slice(const std::vector<std::uint8_t>& from,
                                                       std::uint16_t address, std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ByteAt(from, (address + i) % kRegisterSpace);
    return out;
}

std::vector<std::uint8_t> VirtualRegisterDevice::Memory(std::uint16_t address, std::size_t n) const {
    std::lock_guard lock(mutex_);
    return Slice(memory_, address, n);
}

std::vector<std::uint8_t> VirtualRegisterDevice::SavedMemory(std::uint16_t address, std::size_t n) const {
    std::lock_guard lock(mutex_);
    return Slice(saved_, address, n);
}

// This writes straight into memory, bypassing staging, and leaves saved_ alone. An empty input
// leaves an unallocated memory unallocated.
void VirtualRegisterDevice::SetMemory(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    if (bytes.empty())
        return;
    std::vector<std::uint8_t>& memory = Allocated(memory_);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        memory[(address + i) % kRegisterSpace] = bytes[i];
}

void VirtualRegisterDevice::SetProfile(int profile) {
    std::lock_guard lock(mutex_);
    spec_.profile = profile & 3;
}

void VirtualRegisterDevice::SetReportWord(std::uint16_t word) {
    std::lock_guard lock(mutex_);
    spec_.reportWord = word;
}

void VirtualRegisterDevice::SetGeneration(std::uint8_t generation) {
    std::lock_guard lock(mutex_);
    spec_.generation = generation;
}

std::vector<std::vector<std::uint8_t>> VirtualRegisterDevice::DirectCommands() const {
    std::lock_guard lock(mutex_);
    return direct_;
}

// Nothing is written now. Only later saves reach keepState with this folder.
void VirtualRegisterDevice::KeepStateIn(std::filesystem::path folder,
                                        std::function<void(const std::string&)> warn) {
    std::lock_guard lock(mutex_);
    stateFolder_ = std::move(folder);
    warn_ = std::move(warn);
}

void VirtualRegisterDevice::Restore(const std::vector<std::uint8_t>& savedMemory, int profile) {
    std::lock_guard lock(mutex_);
    // The image is padded with zeros or cut to the size of the space, so a short image reads zeros
    // past its end. Writes staged before the restore are dropped.
    saved_.assign(kRegisterSpace, 0);
    std::copy_n(savedMemory.begin(), std::min(savedMemory.size(), kRegisterSpace), saved_.begin());
    memory_ = saved_;
    staged_.clear();
    spec_.profile = profile & 3;
}

// Runs under the mutex, from the save command. A failed write leaves the device's state unchanged
// and is only reported when a warn callback was given.
void VirtualRegisterDevice::keepState() {
    if (stateFolder_.empty())
        return;
    std::string error;
    if (!WriteDeviceState(stateFolder_, SavedDevice{spec_, Whole(saved_)}, &error) && warn_)
        warn_("device " + spec_.serial + ": what it saved is not kept: " + error);
}
