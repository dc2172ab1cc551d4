/*
 * Turns a virtual device's identity and memory into a checksummed byte layout, and parses that
 * layout back with strict checks. One such file is kept per serial in a folder. EncodeDeviceState
 * and DecodeDeviceState mirror each other field for field. Reader turns any overrun into a single
 * short-read flag, which is checked after the fields are taken. The read and write functions first
 * require the serial to be a plain file name. Reading also rejects a file whose stored serial
 * differs from the one asked for.
 */
#include "device/VirtualDeviceState.h"

#include <algorithm>
#include <system_error>

#include <zlib.h>

#include "device/CommandCodes.h"
#include "device/DeviceCatalogue.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

namespace {

constexpr std::string_view kMagic = "SIMSTATE";
constexpr std::uint16_t kVersion = 1;
constexpr std::string_view kExtension = ".state";
// Keeps a serial's length within the single length byte that EncodeDeviceState writes.
constexpr std::size_t kMaxSerial = 64;

// Low byte first, e.g. 0x30FA is written as FA 30.
void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half then high half, so 0x00010000 is written as 00 00 01 00.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::uint32_t Crc(std::string_view bytes) {
    // zlib's crc32 started from 0 gives the CRC-32 of just these bytes.
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Reads fields in order; any read past the end marks it short.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool shortRead() const { return short_; }
    std::size_t position() const { return at_; }

    std::string_view Take(std::size_t n) {
        // at_ never passes the end, so the subtraction cannot wrap. Once the flag is set, every
        // later take is empty, so later length fields read as 0 and no read goes past the end.
        if (short_ || bytes_.size() - at_ < n) {
            short_ = true;
            return {};
        }
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    // Little-endian; a short read yields 0, or only the bytes that were taken.
    std::uint32_t Number(std::size_t size) {
        const std::string_view b = Take(size);
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
        return v;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

std::optional<SavedDevice> Fail(std::string* problem, std::string why) {
    if (problem)
        *problem = std::move(why);
    return std::nullopt;
}

} // namespace

bool IsStateSerial(std::string_view serial) {
    // Empty names, names over 64 bytes and control characters are refused before the
    // path-component check.
    if (serial.empty() || serial.size() > kMaxSerial)
        return false;
    for (char c : serial)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return IsSinglePathComponent(win::Utf8ToWide(serial));
}

std::filesystem::path StateFileOf(const std::filesystem::path& folder, std::string_view serial) {
    return folder / (std::string(serial) + std::string(kExtension));
}

// None, and any value the switch does not list, reach the final return and give "pad".
const char* KindName(OrdinaryCollection kind) {
    switch (kind) {
    case OrdinaryCollection::Mouse:
        return "mouse";
    case OrdinaryCollection::Keyboard:
        return "keyboard";
    case OrdinaryCollection::None:
        break;
    }
    return "pad";
}

std::string EncodeDeviceState(const SavedDevice& device) {
    const RegisterDeviceSpec& id = device.identity;
    const std::string product = win::WideToUtf8(id.product);
    std::string out(kMagic);
    Put16(out, kVersion);
    Put16(out, id.vendorId);
    Put16(out, id.productId);
    out.push_back(static_cast<char>(id.ordinary));
    out.push_back(static_cast<char>(id.generation));
    Put16(out, id.reportWord);
    // Masked so the stored byte is 0 to 3, which the decoder's range check accepts.
    out.push_back(static_cast<char>(id.profile & 3));
    out.push_back(static_cast<char>(id.serial.size()));
    out += id.serial;
    Put16(out, static_cast<std::uint32_t>(product.size()));
    out += product;
    Put32(out, static_cast<std::uint32_t>(device.memory.size()));
    out.append(device.memory.begin(), device.memory.end());
    // The checksum covers every byte written before it, magic included.
    Put32(out, Crc(out));
    return out;
}

std::optional<SavedDevice> DecodeDeviceState(std::string_view bytes, std::string* problem) {
    constexpr std::size_t kCrcSize = 4;
    // At least the magic and a checksum must be present before anything else is parsed.
    if (bytes.size() < kMagic.size() + kCrcSize || bytes.substr(0, kMagic.size()) != kMagic)
        return Fail(problem, "not a virtual device state file");
    // The Reader sees only the body, so no field can consume the checksum bytes.
    const std::string_view body = bytes.substr(0, bytes.size() - kCrcSize);
    Reader r(body);
    r.Take(kMagic.size());
    const std::uint32_t version = r.Number(2);
    // A version that could not be read in full is not judged here; the short-read check below
    // reports it instead.
    if (!r.shortRead() && version != kVersion)
        return Fail(problem, "unknown format version " + std::to_string(version));
    SavedDevice d;
    RegisterDeviceSpec& id = d.identity;
    id.vendorId = static_cast<std::uint16_t>(r.Number(2));
    id.productId = static_cast<std::uint16_t>(r.Number(2));
    const std::uint32_t kind = r.Number(1);
    id.generation = static_cast<std::uint8_t>(r.Number(1));
    id.reportWord = static_cast<std::uint16_t>(r.Number(2));
    id.profile = static_cast<int>(r.Number(1));
    id.serial = std::string(r.Take(r.Number(1)));
    id.product = win::Utf8ToWide(r.Take(r.Number(2)));
    const std::uint32_t memoryLength = r.Number(4);
    // Checked before taking the memory, so a wrong length is reported by its value rather than as
    // a cut-short file.
    if (!r.shortRead() && memoryLength != protocol::kRegisterSpace)
        return Fail(problem, "memory of " + std::to_string(memoryLength) + " bytes, not " +
                                 std::to_string(protocol::kRegisterSpace));
    const std::string_view memory = r.Take(memoryLength);
    if (r.shortRead())
        return Fail(problem, "the file is cut short");
    // Extra bytes between the memory and the checksum are refused.
    if (r.position() != body.size())
        return Fail(problem, "the file is longer than its contents");
    // The checksum is the trailing four bytes, read little-endian.
    if (Reader(bytes.substr(body.size())).Number(kCrcSize) != Crc(body))
        return Fail(problem, "the checksum does not match: the file is corrupt");
    // Range checks come after the checksum, so a damaged file reports corruption rather than a bad
    // identity.
    if (kind > static_cast<std::uint32_t>(OrdinaryCollection::Keyboard) || id.profile > 3)
        return Fail(problem, "the identity is out of range");
    id.ordinary = static_cast<OrdinaryCollection>(kind);
    d.memory.assign(memory.begin(), memory.end());
    return d;
}

StateRead ReadDeviceState(const std::filesystem::path& folder, std::string_view serial) {
    StateRead read;
    if (!IsStateSerial(serial)) {
        read.problem = "\"" + std::string(serial) + "\" is not a plain name";
        return read;
    }
    const std::filesystem::path file = StateFileOf(folder, serial);
    std::error_code ec;
    // exists reports errors through ec instead of throwing; a false result, whatever its cause, is
    // treated as no file.
    if (!std::filesystem::exists(file, ec)) {
        read.missing = true;
        read.problem = "no saved state in " + file.string();
        return read;
    }
    const auto bytes = win::ReadFileBytes(file);
    if (!bytes) {
        read.problem = "cannot read " + file.string();
        return read;
    }
    std::string problem;
    read.device = DecodeDeviceState(*bytes, &problem);
    if (!read.device) {
        read.problem = file.string() + ": " + problem;
    } else if (read.device->identity.serial != serial) {
        read.problem = file.string() + ": it holds the state of \"" + read.device->identity.serial + "\"";
        read.device.reset();
    }
    return read;
}

bool WriteDeviceState(const std::filesystem::path& folder, const SavedDevice& device, std::string* error) {
    if (!IsStateSerial(device.identity.serial)) {
        if (error)
            *error = "\"" + device.identity.serial + "\" is not a plain name";
        return false;
    }
    std::error_code ec;
    // Folder creation errors are not reported here; the result returned is that of the write that
    // follows.
    std::filesystem::create_directories(folder, ec);
    return win::WriteFileAtomic(StateFileOf(folder, device.identity.serial), EncodeDeviceState(device), error,
                                win::Durability::Remade);
}

std::vector<std::string> StateSerials(const std::filesystem::path& folder) {
    std::vector<std::string> serials;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only names longer than the extension, ending in it and not starting with a dot count,
        // e.g. "ABC.state" gives "ABC".
        if (name.size() > kExtension.size() && name.ends_with(kExtension) && name.front() != '.')
            serials.push_back(name.substr(0, name.size() - kExtension.size()));
    }
    std::sort(serials.begin(), serials.end());
    return serials;
}
