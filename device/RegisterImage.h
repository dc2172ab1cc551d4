// A device's configuration memory as the register writers build it: one byte
// per register address, ordered by address, addresses that the writer does
// not touch simply absent. Every writer builds one of these and hands it to
// WriteRegisterImage, which cuts it into runs and sends them, so the run
// discipline lives in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// An image either holds every byte its builder put, or is invalid: a put
// outside the 16-bit address space, or a second put to one address, makes it
// invalid instead of wrapping or overwriting, and a transfer refuses an
// invalid image whole.
class RegisterImage {
public:
    using Bytes = std::map<std::uint16_t, std::uint8_t>;
    using const_iterator = Bytes::const_iterator;
    using const_reverse_iterator = Bytes::const_reverse_iterator;

    // Sets one register (the value's low 8 bits).
    void Put(int address, int value);
    bool IsValid() const { return valid_; }

    const_iterator begin() const { return bytes_.begin(); }
    const_iterator end() const { return bytes_.end(); }
    const_reverse_iterator rbegin() const { return bytes_.rbegin(); }
    const_reverse_iterator rend() const { return bytes_.rend(); }
    const_iterator find(int address) const;
    std::size_t count(int address) const { return find(address) == end() ? 0 : 1; }
    std::uint8_t at(int address) const; // throws std::out_of_range for an address not set
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    void clear();

    bool operator==(const RegisterImage&) const = default;

private:
    Bytes bytes_;
    bool valid_ = true;
};

// Largest run the register transfer takes; a run never crosses a multiple of
// this either.
inline constexpr int kRegisterRunMax = 32;

// One register transfer step: consecutive addresses from `address` on.
struct RegisterRun {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RegisterRun&) const = default;
};

// Sets one register of an image (RegisterImage::Put).
inline void PutRegister(RegisterImage& image, int address, int value) {
    image.Put(address, value);
}

// Cuts the image below `writeEnd` into runs: ascending, at most `runMax`
// bytes (32 unless the device takes shorter runs), never crossing a
// multiple of `runMax`, stopping before an absent address.
std::vector<RegisterRun> CutRegisterRuns(const RegisterImage& image, int writeEnd,
                                         int runMax = kRegisterRunMax);

// What one write sends: the image's runs below writeEnd, each of at most
// runMax bytes, then (unless save is false) the save that makes them
// permanent.
struct ImageTransfer {
    RegisterImage image;
    int writeEnd = 0;
    int runMax = kRegisterRunMax;
    bool save = true;
};

// Where the runs go. WriteRun sends one run whole; Save makes the written
// configuration permanent. Both answer whether the device accepted it.
class RegisterTarget {
public:
    virtual ~RegisterTarget() = default;
    [[nodiscard]] virtual bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) = 0;
    [[nodiscard]] virtual bool Save() = 0;
};

enum class RegisterWriteResult {
    Written,     // every run and the save (when asked for) were accepted
    Invalid,     // the image is invalid: nothing was sent
    RunRefused,  // a run was refused: nothing after it was sent, no save
    SaveRefused, // every run went through but the save was refused
};

// Percent of the image's bytes written so far (0..100), after each run.
using RegisterProgress = std::function<void(int percent)>;

// Writes the runs of the transfer in ascending order, then one save when
// the transfer asks for it. An invalid image sends nothing. A refused run
// ends the transfer at once: no later run and no save follow, so the device
// never makes a half-written image permanent.
[[nodiscard]] RegisterWriteResult WriteRegisterImage(const ImageTransfer& transfer, RegisterTarget& target,
                                                     const RegisterProgress& progress = {});
