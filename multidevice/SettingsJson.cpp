#include "multidevice/SettingsJson.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"

namespace settingsjson {

namespace {

const nlohmann::json& Null() {
    static const nlohmann::json null;
    return null;
}

// Low 32 bits of a JSON number; throws the library's type error otherwise.
std::uint32_t LowBits(const nlohmann::json& value) {
    if (value.is_number_unsigned())
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    if (value.is_boolean())
        return value.get<bool>() ? 1u : 0u;
    return static_cast<std::uint32_t>(value.get<int>()); // throws for non-numbers
}

double Truncated(const nlohmann::json& value, double low, double high) {
    const double d = std::trunc(value.get<double>());
    if (d < low)
        return low;
    if (d > high)
        return high;
    return d;
}

std::string Narrow(const std::filesystem::path& file) {
    return file.string();
}

} // namespace

const nlohmann::json& Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return Null();
    const auto it = object.find(key);
    return it == object.end() ? Null() : *it;
}

const nlohmann::json& Element(const nlohmann::json& array, std::size_t i) {
    if (!array.is_array() || i >= array.size())
        return Null();
    return array[i];
}

int ToInt(const nlohmann::json& value) {
    if (value.is_number_float())
        return static_cast<int>(
            Truncated(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return static_cast<int>(LowBits(value));
}

std::uint32_t ToUInt32(const nlohmann::json& value) {
    if (value.is_number_float())
        return static_cast<std::uint32_t>(Truncated(value, 0.0, std::numeric_limits<std::uint32_t>::max()));
    return LowBits(value);
}

bool ToBool(const nlohmann::json& value) {
    return value.get<bool>();
}

std::filesystem::path FactoryFileFor(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name.empty() || name.rfind("Reset", 0) == 0)
        return {};
    return file.parent_path() / ("Reset" + name);
}

bool WriteSettingsFile(const std::filesystem::path& file, const nlohmann::json& document) {
    std::string error;
    if (win::WriteFileAtomic(file, document.dump(4), &error))
        return true;
    win::OutputDebugStringA("settings file " + Narrow(file) + " not written: " + error + "\n");
    return false;
}

namespace {

enum class FileState { Read, Missing, Unreadable };

FileState ReadBytes(const std::filesystem::path& file, std::string& bytes) {
    if (auto content = win::ReadFileBytes(file)) {
        bytes = std::move(*content);
        return FileState::Read;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    return exists || ec ? FileState::Unreadable : FileState::Missing;
}

// Renames an invalid file to a free "<name>.invalid[.n]"; false when no
// name was free or the rename failed (the file then stays where it is).
bool KeepAside(const std::filesystem::path& file) {
    for (int n = 1; n <= 100; ++n) {
        auto aside = file;
        aside += n == 1 ? std::string(".invalid") : ".invalid." + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec)
            continue;
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            win::OutputDebugStringA("settings file " + Narrow(file) +
                                    " could not be moved aside: " + ec.message() + "\n");
            return false;
        }
        win::OutputDebugStringA("settings file " + Narrow(file) + " is not valid JSON; kept as " +
                                Narrow(aside) + "\n");
        return true;
    }
    return false;
}

std::optional<nlohmann::json> Parse(const std::string& bytes) {
    auto document = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace

void LoadOrCreate(const std::filesystem::path& file, const RecordOps& ops) {
    std::string bytes;
    switch (ReadBytes(file, bytes)) {
    case FileState::Missing:
        ops.setDefaults();
        WriteSettingsFile(file, ops.write());
        return;
    case FileState::Unreadable:
        win::OutputDebugStringA("settings file " + Narrow(file) + " cannot be read; defaults used\n");
        ops.setDefaults();
        return;
    case FileState::Read:
        break;
    }
    if (auto document = Parse(bytes)) {
        ops.read(*document);
        return;
    }
    ops.setDefaults();
    const auto factory = FactoryFileFor(file);
    std::string factoryBytes;
    if (!factory.empty() && ReadBytes(factory, factoryBytes) == FileState::Read) {
        if (auto factoryDocument = Parse(factoryBytes))
            ops.read(*factoryDocument);
    }
    if (KeepAside(file))
        WriteSettingsFile(file, ops.write());
}

} // namespace settingsjson
