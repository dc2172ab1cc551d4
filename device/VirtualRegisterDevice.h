// A device of the product line on the virtual bus, as the command channel
// sees the hardware: a 64 KiB register memory fed by the staged write,
// commit, close, read and save commands of feature report 7, answers to the
// state, identity and probe reads, and a record of the direct commands.
//
//   07 18 03 i aLo aHi d n-1   stage byte i of the run at the address
//   07 18 09 00 aLo aHi 00 n-1 commit: staged bytes of the run land in memory
//   07 18 00 ...               close: staged bytes not committed are dropped
//   07 18 05 i aLo aHi 00 n-1  select byte i for the next state read
//   07 18 10 ...               save: memory is copied to the saved image
// Every other command is accepted and recorded. A device made with
// refuseWrites refuses the write, commit and save commands (the set report
// fails and nothing changes) and answers everything else as usual. A
// device made with stallWrites leaves every register write unanswered (a
// device that stops answering part-way): the bus holds the sender until
// the host gives the transfer up and the report fails (SimBus.h), and the
// memory stays as it was. Gets of report 7 answer by
// length (CommandCodes.h): 8 bytes = state, 16 = identity, 32 = probe.
//
// The device has one node with several top-level collections, as the
// hardware does: an ordinary mouse or keyboard collection (report 1) if
// any, the vendor read collection (input report 6) and the vendor write
// collection (feature report 7).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/CommandCodes.h"
#include "platform/hid/sim/VirtualDevice.h"

// The ordinary (non-vendor) collection a device carries besides the two
// vendor collections.
// The numbers are kept in state files.
enum class OrdinaryCollection : std::uint8_t { None = 0, Mouse = 1, Keyboard = 2 };

struct RegisterDeviceSpec {
    std::uint16_t vendorId = protocol::kLineVendorId;
    std::uint16_t productId = 0;
    std::wstring product;
    OrdinaryCollection ordinary = OrdinaryCollection::Mouse;
    bool vendorRead = true;                 // collection 0xFF00/1 present
    bool vendorWrite = true;                // collection 0xFF01/1 present
    std::uint16_t inputReportLength = 64;   // of the vendor read collection, with the id byte
    std::uint16_t featureReportLength = 65; // of the vendor write collection, with the id byte
    std::uint16_t reportWord = 0;           // answer of the identity read
    std::uint8_t generation = 0;            // answer of the probe read
    int profile = 0;                        // 0..3, answer of the state read
    std::string serial;                     // part of the paths; "" = the bus numbers it
    bool refuseWrites = false;              // register writes, commits and saves are refused
    bool stallWrites = false;               // register writes get no answer (the device hangs)

    static RegisterDeviceSpec Mouse(std::uint16_t pid, std::wstring product);
    static RegisterDeviceSpec Keyboard(std::uint16_t pid, std::wstring product);
    static RegisterDeviceSpec Pad(std::uint16_t pid, std::wstring product);
};

// The HID report descriptor of such a device.
std::vector<std::uint8_t> RegisterDeviceDescriptor(const RegisterDeviceSpec& spec);

class VirtualRegisterDevice : public hid::sim::VirtualDevice {
public:
    explicit VirtualRegisterDevice(const RegisterDeviceSpec& spec);

    bool SetFeature(const hid::InterfaceInfo& iface, const std::uint8_t* data, std::size_t length) override;
    bool GetFeature(const hid::InterfaceInfo& iface, std::uint8_t* data, std::size_t length) override;
    bool LeavesUnanswered(const hid::InterfaceInfo& iface, const std::uint8_t* data,
                          std::size_t length) const override;

    // The device description with the current report word, generation and profile.
    RegisterDeviceSpec Spec() const;
    hid::sim::DeviceDescription Description() const;

    std::vector<std::uint8_t> Memory(std::uint16_t address, std::size_t n) const;
    std::vector<std::uint8_t> SavedMemory(std::uint16_t address, std::size_t n) const;
    void SetMemory(std::uint16_t address, const std::vector<std::uint8_t>& bytes);
    void SetProfile(int profile);
    void SetReportWord(std::uint16_t word);
    void SetGeneration(std::uint8_t generation);
    // Every set report that was not a register command, in order.
    std::vector<std::vector<std::uint8_t>> DirectCommands() const;

    // From now on each save also replaces the device's state file in the
    // folder (VirtualDeviceState.h); a write that fails is told to warn.
    void KeepStateIn(std::filesystem::path folder, std::function<void(const std::string&)> warn);
    // Powers up with what was saved in an earlier run: the saved memory is
    // the memory too, and the profile is the saved one.
    void Restore(const std::vector<std::uint8_t>& savedMemory, int profile);

private:
    void registerCommand(const std::uint8_t* b);
    // Writes the saved memory and identity to the state folder, if any.
    void keepState();
    static std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& from, std::uint16_t address,
                                           std::size_t n);

    mutable std::mutex mutex_;
    RegisterDeviceSpec spec_;
    std::vector<std::uint8_t> memory_;             // empty until the first write: all zero
    std::vector<std::uint8_t> saved_;              // empty until the first save or restore
    std::map<std::uint32_t, std::uint8_t> staged_; // absolute address -> byte
    std::uint32_t selected_ = 0;                   // address picked by a read select
    std::vector<std::vector<std::uint8_t>> direct_;
    std::filesystem::path stateFolder_; // empty: nothing is kept
    std::function<void(const std::string&)> warn_;
};
