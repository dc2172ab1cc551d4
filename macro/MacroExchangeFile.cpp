/*
 * Turns a macro group into the object an export writes, and reads back a parsed exchange file into
 * an ImportedGroup only when every member holds up. ReadImportedGroup names and counts the macros,
 * runs CheckStepNumbers on each raw macData, reads it with MacroStore::ReadStepJson, puts back the
 * file's own num and numXY, then runs CheckStepTable before recounting. The first failing check
 * ends the whole read, and its reason goes to *why. CountExchangeMacros walks the text with a SAX
 * handler, so a file's macros can be counted and capped before any document is built.
 */
#include "macro/MacroExchangeFile.h"

#include <cctype>

#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

namespace macroexchange {
namespace {

// Always returns false and writes the reason only when why is not null, so callers can write
// return Fail(...).
bool Fail(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return false;
}

// A number of the file that must fit a field of type T.
template <typename T> bool Fits(const nlohmann::json& value) {
    // A value passes only if CheckedJsonNumber gives a number that T can hold, so a 300 never
    // reaches a uint8_t field.
    return win::CheckedJsonNumber<T>(value).has_value();
}

// A name as code units: an array of numbers (or booleans) that are UTF-16
// code units.
std::optional<DuiLib::CDuiString> ReadName(const nlohmann::json& units) {
    // Any element that does not fit a 16-bit unit rejects the whole name rather than being
    // truncated.
    if (!units.is_array())
        return std::nullopt;
    for (const nlohmann::json& unit : units)
        if (!Fits<std::uint16_t>(unit))
            return std::nullopt;
    return JsonUnitsToText(units);
}

// Every number of a macData object fits its field, and every step array
// holds at least the table's entries (later ones are ignored).
bool CheckStepNumbers(const nlohmann::json& data, std::string* why) {
    // Checks the raw JSON before ReadStepJson reads it, so the reader never meets a missing key or
    // a value too large for its field.
    if (!data.is_object())
        return Fail(why, "macData is not an object");
    for (const char* key : {"rptType", "numLed", "YStepEn", "YStep"})
        if (!data.contains(key) || !Fits<std::uint8_t>(data.at(key)))
            return Fail(why, std::string("macData.") + key + " is missing or out of range");
    for (const char* key : {"macRpt", "num", "numXY", "numWhl", "numCpi", "numMedia"})
        if (!data.contains(key) || !Fits<std::uint16_t>(data.at(key)))
            return Fail(why, std::string("macData.") + key + " is missing or out of range");
    // Arrays longer than kMacroMaxSteps pass. Only their first kMacroMaxSteps entries are checked
    // here.
    const auto steps = [&](const char* key) -> const nlohmann::json* {
        const auto it = data.find(key);
        if (it == data.end() || !it->is_array() || it->size() < static_cast<std::size_t>(kMacroMaxSteps))
            return nullptr;
        return &*it;
    };
    const nlohmann::json* sta = steps("macSta");
    const nlohmann::json* val = steps("macVal");
    const nlohmann::json* ext = steps("extVal");
    const nlohmann::json* dly = steps("macDly");
    if (!sta || !val || !ext || !dly)
        return Fail(why, "a step array of macData is missing or short");
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMacroMaxSteps); ++i) {
        // Each extVal entry must be an array of at least two 16-bit numbers. CheckStepTable later
        // reads element 0 as a record index.
        const nlohmann::json& pair = ext->at(i);
        if (!Fits<std::uint8_t>(sta->at(i)) || !Fits<std::uint8_t>(val->at(i)) ||
            !Fits<std::uint16_t>(dly->at(i)) || !pair.is_array() || pair.size() < 2 ||
            !Fits<std::uint16_t>(pair.at(0)) || !Fits<std::uint16_t>(pair.at(1)))
            return Fail(why, "step " + std::to_string(i) + " of macData is out of range");
    }
    return true;
}

// Counts the objects of the top-level object's "MacroInfo" array.
class MacroCounter : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit MacroCounter(std::size_t enough) : enough_(enough) {}
    std::size_t count() const { return count_; }

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        // The test runs before Open, so depth_ is still that of the enclosing array. Example: with
        // enough 3, the fourth macro object makes count_ 4 and returns false, which stops the
        // parse with 4.
        if (InMacroList() && ++count_ > enough_)
            return false;
        return Open(false);
    }
    bool key(string_t& name) override {
        // Only keys of the top-level object matter, and each such key overwrites the flag. A
        // "MacroInfo" nested inside a macro leaves it alone.
        if (depth_ == 1)
            inMacroKey_ = name == "MacroInfo";
        return true;
    }
    bool end_object() override { return Close(); }
    // An array counts as the macro list only when it is the value of the top-level "MacroInfo"
    // key.
    bool start_array(std::size_t) override { return Open(depth_ == 1 && inMacroKey_); }
    bool end_array() override { return Close(); }
    // Returning false ends the parse, so count() keeps what was seen up to the error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Depth 2 means directly inside a top-level container, so objects nested deeper in a macro are
    // not counted.
    bool InMacroList() const { return depth_ == 2 && macroList_; }
    bool Value() { return true; }
    bool Open(bool macroList) {
        ++depth_;
        if (depth_ == 2)
            macroList_ = macroList;
        return true;
    }
    bool Close() {
        if (depth_ == 2)
            macroList_ = false;
        --depth_;
        return true;
    }

    std::size_t enough_;
    std::size_t count_ = 0;
    // Zero outside any container. It rises with every object or array opened and falls on its
    // close.
    int depth_ = 0;
    bool inMacroKey_ = false;
    bool macroList_ = false;
};

} // namespace

// The result of sax_parse is not used. The answer is whatever the handler counted before it
// finished or stopped, at most enough + 1.
std::size_t CountExchangeMacros(std::string_view text, std::size_t enough) {
    MacroCounter counter(enough);
    nlohmann::json::sax_parse(text.begin(), text.end(), &counter);
    return counter.count();
}

nlohmann::json ExportCopy(const nlohmann::json& groupEntry, bool encrypt) {
    // Works on a copy, so the store's own entry keeps its bindings.
    nlohmann::json copy = groupEntry;
    copy.at("GrpGuid"); // throws for anything but a group object
    if (copy.contains("MacroInfo"))
        for (nlohmann::json& macro : copy.at("MacroInfo")) {
            macro.at("macData"); // throws for anything but a macro object
            // Bindings are cleared on every macro. Each element must be an object holding macData,
            // or the at call throws.
            macro["BindKeys"] = 0;
            macro.erase("BindKeysInfo");
        }
    if (encrypt)
        copy["bEncrypt"] = 1;
    return copy;
}

// Works on a table already read into fields. ReadImportedGroup calls it with the file's raw num
// and numXY.
bool CheckStepTable(const MacroStepTable& table, const EditionProfile& profile, std::string* why,
                    bool limitMoves) {
    if (table.num > kMacroMaxSteps)
        return Fail(why, "more than 275 steps");
    // numXY is always limited. limitMoves only adds the count of move steps taken from the steps
    // themselves.
    if (table.numXY > kMacroMaxMoveSteps ||
        (limitMoves && CountMoveSteps(table, profile) > kMacroMaxMoveSteps))
        return Fail(why, "more than 50 moves");
    if (table.numLed > kMacroLedRecordCount)
        return Fail(why, "more than five lighting records");
    // Only the used steps are checked, and only lighting and record steps carry an index in
    // extVal[s][0].
    for (int s = 0; s < table.num; ++s) {
        const int index = table.extVal[s][0];
        if ((table.macVal[s] == kStepLed && index >= kMacroLedRecordCount) ||
            (table.macVal[s] == kStepExtRecord && index >= kMacroExtRecordCount))
            return Fail(why, "step " + std::to_string(s) + " names a record that does not exist");
    }
    return true;
}

std::optional<ImportedGroup> ReadImportedGroup(const nlohmann::json& document, const EditionProfile& profile,
                                               std::string* why) {
    const auto refuse = [&](std::string text) -> std::optional<ImportedGroup> {
        Fail(why, std::move(text));
        return std::nullopt;
    };
    if (!document.is_object() || !document.contains("GrpName"))
        return refuse("not a group object with GrpName");
    ImportedGroup group;
    // GrpName is required even when MacroInfo is absent.
    const std::optional<DuiLib::CDuiString> name = ReadName(document.at("GrpName"));
    if (!name)
        return refuse("GrpName is not an array of code units");
    group.name = *name;
    const auto macros = document.find("MacroInfo");
    // A file without MacroInfo is a valid group with no macros.
    if (macros == document.end())
        return group;
    if (!macros->is_array())
        return refuse("MacroInfo is not an array");
    for (const nlohmann::json& object : *macros) {
        // The number is the position in the file, since every earlier macro was pushed before this
        // one. The third macro reports "macro 2: ".
        const std::string which = "macro " + std::to_string(group.macros.size()) + ": ";
        if (!object.is_object() || !object.contains("macData"))
            return refuse(which + "not a macro object with macData");
        MacroInfo macro;
        if (object.contains("MacroName")) {
            const std::optional<DuiLib::CDuiString> macroName = ReadName(object.at("MacroName"));
            if (!macroName)
                return refuse(which + "MacroName is not an array of code units");
            macro.MacroName = *macroName;
        }
        // A missing or non-string MacroGuid leaves the GUID empty, for the importer to decide.
        if (const auto guid = object.find("MacroGuid"); guid != object.end() && guid->is_string())
            macro.MacroGuid = FromNarrow(guid->get<std::string>());
        std::string problem;
        if (!CheckStepNumbers(object.at("macData"), &problem))
            return refuse(which + problem);
        MacroStore::ReadStepJson(object.at("macData"), macro.MacData);
        // The raw counts, before the reader's own capping.
        macro.MacData.num = *win::CheckedJsonNumber<std::uint16_t>(object.at("macData").at("num"));
        macro.MacData.numXY = *win::CheckedJsonNumber<std::uint16_t>(object.at("macData").at("numXY"));
        if (!CheckStepTable(macro.MacData, profile, &problem))
            return refuse(which + problem);
        // The file's counters are checked as they stand; the macro takes
        // the counts of the steps it has.
        RecountSteps(macro.MacData, profile);
        group.macros.push_back(std::move(macro));
    }
    return group;
}

bool IsGuidText(std::string_view text) {
    // Accepts upper- or lower-case hexadecimal digits. Braces or any other length are refused:
    // "01234567-89ab-CDEF-0123-456789ABCDEF" passes, and the same text in braces does not.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace macroexchange
