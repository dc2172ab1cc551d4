/*
 * Turns the device catalogue JSON into a list of DevEntry records. ReadDeviceCatalogue reads the
 * file under a size cap and hands the bytes to ParseDeviceCatalogue. That function requires an
 * object whose "NDevice" is an array and reads each element over a default DevEntry through
 * ReadEntry. A type or range fault throws CatalogueError, which is caught at the parse level, so
 * one bad value rejects the whole catalogue with a message naming the element and key. An element
 * whose folder or image name is not a single path component is only left out, with a warning.
 */
#include "device/DeviceCatalogue.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/win/AtomicFile.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/JsonParse.h"
#include "platform/win/JsonText.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

using nlohmann::json;

// The shipped archive is made with this password (scripts/make-catalogue.sh);
// a setting may replace it.
constexpr const wchar_t* kShippedArchivePassword = L"UrruLwkjbvFknMoyw";

// Thrown from the element readers and caught in ParseDeviceCatalogue, which turns its message into
// the caller's error text.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives the prefix of every message, e.g. element 3 and key "Pid" give "NDevice[3].Pid".
std::string Where(std::size_t element, const char* key) {
    return "NDevice[" + std::to_string(element) + "]." + key;
}

int ReadInt(const json& value, std::size_t element, const char* key) {
    if (!value.is_number())
        throw CatalogueError(Where(element, key) + " must be a number");
    // An empty result means the JSON number does not fit an int, reported as out of range rather
    // than truncated.
    const auto number = win::CheckedJsonNumber<int>(value);
    if (!number)
        throw CatalogueError(Where(element, key) + " is out of range");
    return *number;
}

// A 16-bit id written as hexadecimal digits without prefix ("30FA").
int ReadHexId(const json& value, std::size_t element, const char* key) {
    if (!value.is_string())
        throw CatalogueError(Where(element, key) + " must be a string of hexadecimal digits");
    const std::string& text = value.get_ref<const std::string&>();
    unsigned id = 0;
    // Base 16 takes no "0x" prefix and, into an unsigned, no sign. "30FA" gives 12538, while
    // "1FFFF" exceeds 0xFFFF and "30FA " leaves end short of the text, so both are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id > 0xFFFF)
        throw CatalogueError(Where(element, key) + " is not a 16-bit hexadecimal id: \"" + text + "\"");
    return static_cast<int>(id);
}

DuiLib::CDuiString ReadText(const json& value, std::size_t element, const char* key) {
    if (!value.is_string())
        throw CatalogueError(Where(element, key) + " must be a string");
    return DuiLib::CDuiString(win::Utf8ToWide(value.get_ref<const std::string&>()));
}

// The plain keys of an element and the fields they fill.
template <class Field> struct KeyField {
    const char* key;
    // A pointer to member lets one loop in ReadEntry fill whichever field a key names.
    Field DevEntry::*field;
};

// Both programs read every key: the generation (IsStore) and the chip
// (ChipString) tell apart devices that share their ids and product string.
constexpr KeyField<int> kNumberKeys[] = {
    {"Width", &DevEntry::Width}, {"Height", &DevEntry::Height},   {"DevCmpStr", &DevEntry::DevCmpStr},
    {"DevNO", &DevEntry::DevNO}, {"IsStore", &DevEntry::IsStore}, {"StoreType", &DevEntry::StoreType},
};
constexpr KeyField<int> kHexIdKeys[] = {
    {"Pid", &DevEntry::Pid},
    {"Vid", &DevEntry::Vid},
};
constexpr KeyField<DuiLib::CDuiString> kTextKeys[] = {
    {"DevName", &DevEntry::DevName},       {"NormalImage", &DevEntry::NormalImage},
    {"HotImage", &DevEntry::HotImage},     {"PushedImage", &DevEntry::PushedImage},
    {"DevFolder", &DevEntry::DevFolder},   {"DevTypeString", &DevEntry::DevTypeString},
    {"ChipString", &DevEntry::ChipString}, {"NotDeviceImage", &DevEntry::NotDeviceImage},
};

// Linear, case-sensitive search of a key table. It returns the matching row, or null so ReadEntry
// can try the next table.
template <class Field, std::size_t N>
const KeyField<Field>* Find(const KeyField<Field> (&table)[N], const std::string& key) {
    for (const auto& k : table)
        if (key == k.key)
            return &k;
    return nullptr;
}

// Protocol generations the program can write: 0, 1, 2 and 3 take direct
// commands, 4 the register image.
constexpr int kGenerationCount = 5;
// Device buttons are laid out in a window: a size beyond this is no size.
constexpr int kMaxButtonSize = 4096;

// The numbers of an element checked against what they mean, not only
// against the int range.
void CheckMeanings(const DevEntry& entry, std::size_t index) {
    // Values are checked against their meaning: the generation must index the five known ones and
    // buttons must fit a window.
    if (entry.IsStore < 0 || entry.IsStore >= kGenerationCount)
        throw CatalogueError(Where(index, "IsStore") + " is no known protocol generation (0 to 4)");
    if (entry.Width < 1 || entry.Width > kMaxButtonSize)
        throw CatalogueError(Where(index, "Width") + " is no button width (1 to 4096)");
    if (entry.Height < 1 || entry.Height > kMaxButtonSize)
        throw CatalogueError(Where(index, "Height") + " is no button height (1 to 4096)");
}

// Reads one element over the defaults of a fresh entry. Returns false (with
// the reason) when a folder or image name would leave its folder.
bool ReadEntry(const json& element, std::size_t index, DevEntry& entry, std::string& refusal) {
    if (!element.is_object())
        throw CatalogueError("NDevice[" + std::to_string(index) + "] must be an object");
    // Only keys present in the element overwrite the defaults; unknown keys fall through every
    // branch and are ignored.
    for (const auto& [key, value] : element.items()) {
        if (key == "DevType") {
            // An empty optional from DeviceKindOfNumber means the number names no device kind.
            const auto kind = DeviceKindOfNumber(ReadInt(value, index, "DevType"));
            if (!kind)
                throw CatalogueError(Where(index, "DevType") +
                                     " is no device kind (1 mouse, 2 keyboard, 3 pad)");
            entry.DevType = *kind;
        } else if (const auto* k = Find(kNumberKeys, key)) {
            entry.*(k->field) = ReadInt(value, index, k->key);
        } else if (const auto* k = Find(kHexIdKeys, key)) {
            entry.*(k->field) = ReadHexId(value, index, k->key);
        } else if (const auto* k = Find(kTextKeys, key)) {
            entry.*(k->field) = ReadText(value, index, k->key);
        } else if (key == "UITextName") {
            if (!value.is_array())
                throw CatalogueError(Where(index, "UITextName") + " must be an array of UTF-16 code units");
            // The text arrives as an array of UTF-16 code units rather than a string.
            entry.UITextName = DuiLib::CDuiString(win::JsonUnitsToWide(value));
        } else if (key == "Padding") {
            // The array must have exactly as many items as entry.Padding, and every item must pass
            // as an int.
            if (!value.is_array() || value.size() != entry.Padding.size())
                throw CatalogueError(Where(index, "Padding") + " must be an array of four integers");
            for (std::size_t i = 0; i < entry.Padding.size(); ++i)
                entry.Padding[i] = ReadInt(value[i], index, "Padding");
        }
        // other keys are ignored
    }

    // Runs after all keys, so defaults of absent keys are checked too; the default 100 x 100
    // passes.
    CheckMeanings(entry, index);

    const std::pair<const char*, const DuiLib::CDuiString*> names[] = {
        {"DevFolder", &entry.DevFolder},
        {"NormalImage", &entry.NormalImage},
        {"HotImage", &entry.HotImage},
        {"PushedImage", &entry.PushedImage},
        {"NotDeviceImage", &entry.NotDeviceImage},
    };
    // Defaults are checked along with given names. A refusal here drops only this element, whereas
    // a thrown error drops the whole catalogue.
    for (const auto& [key, name] : names) {
        if (!IsSinglePathComponent(name->str())) {
            refusal = Where(index, key) + " is not a plain file name: \"" + win::WideToUtf8(name->str()) +
                      "\"; the device is left out";
            return false;
        }
    }
    return true;
}

} // namespace

// A password in the program folder's settings file wins; otherwise the built-in one is used,
// converted to UTF-8.
std::string CatalogueArchivePassword() {
    return win::WideToUtf8(win::GetPrivateProfileString(kCatalogueSettingsSection, kCataloguePasswordKey,
                                                        kShippedArchivePassword,
                                                        win::ProgramPath(kCatalogueSettingsFile)));
}

// Refuses "." and "..", anything with a drive letter such as "C:x", and any separator or embedded
// NUL. An empty name passes.
bool IsSinglePathComponent(std::wstring_view name) {
    if (name == L"." || name == L"..")
        return false;
    if (name.size() >= 2 && name[1] == L':')
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L'\0')
            return false;
    return true;
}

std::optional<std::vector<DevEntry>> ParseDeviceCatalogue(std::string_view text, std::string* error,
                                                          std::vector<std::string>* warnings) {
    try {
        std::string parseError;
        const auto parsed = win::ParseJsonText(text, &parseError);
        // A parse failure is thrown so it leaves through the same catch as every other fault.
        if (!parsed)
            throw CatalogueError(parseError);
        const json& root = *parsed;
        if (!root.is_object() || !root.contains("NDevice") || !root.at("NDevice").is_array())
            throw CatalogueError("the catalogue must be an object whose \"NDevice\" is an array");
        std::vector<DevEntry> entries;
        const json& list = root.at("NDevice");
        // The index in messages counts every element, dropped ones included, so it matches the
        // position in the file.
        for (std::size_t i = 0; i < list.size(); ++i) {
            DevEntry entry; // defaults: report word 255, DevCmpStr 1, 100 x 100, ...
            std::string refusal;
            // Kept entries stay in catalogue order.
            if (ReadEntry(list[i], i, entry, refusal))
                entries.push_back(std::move(entry));
            else if (warnings)
                warnings->push_back(std::move(refusal));
        }
        return entries;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::vector<DevEntry>> ReadDeviceCatalogue(const std::filesystem::path& file,
                                                         std::string* error,
                                                         std::vector<std::string>* warnings) {
    std::string readError;
    // kMaxCatalogueBytes caps the read.
    const auto bytes = win::ReadFileBytes(file, kMaxCatalogueBytes, &readError);
    if (!bytes) {
        if (error)
            *error = "cannot read " + readError;
        return std::nullopt;
    }
    return ParseDeviceCatalogue(*bytes, error, warnings);
}
