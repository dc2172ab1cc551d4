// Group, macro and step operations of the store. Each changes the records,
// then writes the file from them.
#include <algorithm>
#include <charconv>
#include <cwchar>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "macro/MacroGuid.h"
#include "macro/MacroStepCounters.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/Debug.h"

namespace {

// Caption of the system boxes that DeleteMacro and PromptStepLimit show through Prompt.
const wchar_t kSystemBoxCaption[] = L"\u63d0\u793a\u6846";

// The sign is checked before the cast, so -1 cannot wrap to a huge size_t and pass the bound.
bool ValidIndex(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// The object of members kept from the file (see MacroInfo::UnknownMembers);
// an empty object when none were kept.
nlohmann::json KeptMembers(const std::string& text) {
    if (text.empty())
        return nlohmann::json::object();
    // Parsed without exceptions: text that does not parse gives a discarded value, which is not an
    // object, so it yields an empty object instead of throwing.
    nlohmann::json kept = nlohmann::json::parse(text, nullptr, false);
    return kept.is_object() ? kept : nlohmann::json::object();
}

// Stops at zero, so dropping a record from a table whose counter already reads 0 leaves it at 0.
template <typename T> void Lower(T& counter) {
    if (counter > 0)
        --counter;
}

// Removing a step that owns a record: later steps of the same code point one
// record lower, their records move down, and the freed record is cleared.
template <std::size_t Records, std::size_t Bytes, typename Counter>
void DropRecord(MacroStepTable& t, int position, int oldLast, std::uint8_t code, Counter& counter,
                std::array<std::array<std::uint8_t, Bytes>, Records>& records) {
    // Only this many leading bytes of a record are moved or cleared, whatever the record size
    // Bytes is.
    constexpr std::size_t kMovedBytes = kMacroLedRecordBytes; // 68 bytes of each record
    Lower(counter);
    // The lowered counter names the record that falls free. Example: counter 3 becomes 2; a later
    // step of the code holding 2 is lowered to 1 and record 1 takes record 2's bytes; then record
    // 2 is zeroed.
    const std::size_t freed = counter;
    for (int q = position + 1; q <= oldLast; ++q) {
        // Steps of another code, and steps of this code whose number is already 0, keep their
        // values.
        if (t.macVal[q] != code || t.extVal[q][0] == 0)
            continue;
        const std::size_t index = --t.extVal[q][0];
        if (index + 1 < Records)
            std::copy_n(records[index + 1].begin(), kMovedBytes, records[index].begin());
    }
    if (freed < Records)
        std::fill_n(records[freed].begin(), kMovedBytes, std::uint8_t{0});
}

} // namespace

// Builds the group record at its place and lets AddGroup, which finds it there by the same GUID,
// make the GUID unique and save.
bool MacroStore::NewGroup(int after, const DuiLib::CDuiString& name) {
    const DuiLib::CDuiString guid = FromNarrow(GenerateGuid());
    m_ScratchMacros.clear();
    MacroGroup group;
    group.GrpGuid = guid;
    group.GrpName = name;
    group.bEncrypt = m_Profile->protectedMacroGroups ? static_cast<std::int32_t>(m_DatMarker) : 0;
    int index = 0;
    // Example: with 3 groups, after = 1 inserts at 2, after = 10 appends at 3 and after = -5
    // inserts at 0; an empty list always takes index 0.
    if (!m_MacroGroups.empty())
        index = std::clamp(after + 1, 0, static_cast<int>(m_MacroGroups.size()));
    m_MacroGroups.insert(m_MacroGroups.begin() + index, std::move(group));
    return AddGroup(guid, name, index);
}

bool MacroStore::AddGroup(const DuiLib::CDuiString& guid, const DuiLib::CDuiString& name, int position) {
    // The record the caller put at that place, or a new one there.
    const int at = std::clamp(position, 0, static_cast<int>(m_MacroGroups.size()));
    // A record with another GUID at that place is pushed down by a new one, not overwritten; a
    // position past the end appends.
    if (!ValidIndex(at, m_MacroGroups.size()) ||
        m_MacroGroups[static_cast<std::size_t>(at)].GrpGuid != guid) {
        MacroGroup group;
        group.GrpGuid = guid;
        group.bEncrypt = m_Profile->protectedMacroGroups ? static_cast<std::int32_t>(m_DatMarker) : 0;
        m_MacroGroups.insert(m_MacroGroups.begin() + at, std::move(group));
    }
    MacroGroup& record = m_MacroGroups[static_cast<std::size_t>(at)];
    record.GrpName = name;
    // A group whose GUID another group has (an imported copy of a group of
    // ours) gets a new one, so GUIDs stay unique.
    const auto taken = [&](const DuiLib::CDuiString& candidate) {
        for (std::size_t g = 0; g < m_MacroGroups.size(); ++g)
            if (g != static_cast<std::size_t>(at) && m_MacroGroups[g].GrpGuid == candidate)
                return true;
        return false;
    };
    // The check skips the record itself, so only another group's GUID forces a new one; each new
    // GUID is tested again.
    while (taken(record.GrpGuid))
        record.GrpGuid = FromNarrow(GenerateGuid());
    return SaveMacroConfig();
}

// An index that names no group returns false without saving; the first argument is not used.
bool MacroStore::RenameGroup(const DuiLib::CDuiString& /*ignored*/, const DuiLib::CDuiString& name,
                             int group) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    m_MacroGroups[static_cast<std::size_t>(group)].GrpName = name;
    return SaveMacroConfig();
}

// Makes a fresh current macro, puts a copy of it into the group, then lets AddMacro, finding that
// copy by GUID, keep GUIDs unique and save.
bool MacroStore::NewMacro(int group, int after, const DuiLib::CDuiString& name, std::uint16_t repeatCount) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    // Every step, counter and rptType starts at zero; only macRpt takes the given repeat count.
    m_CurMacro.MacData = MacroStepTable{};
    m_CurMacro.MacData.macRpt = repeatCount;
    m_CurMacro.MacroGuid = FromNarrow(GenerateGuid());
    m_CurMacro.MacroName = name;
    m_CurMacro.BindKeys = 0;
    m_CurMacro.BindKeysInfo.clear();
    // Cleared so nothing of the previously selected macro's bindings or kept members carries into
    // the new one.
    m_CurMacro.UnknownMembers.clear();
    auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    // Same placement as NewGroup: after + 1 clamped to the list, 0 for an empty group.
    const int index = macros.empty() ? 0 : std::clamp(after + 1, 0, static_cast<int>(macros.size()));
    macros.insert(macros.begin() + index, m_CurMacro);
    const bool saved = AddMacro(group, m_CurMacro, index);
    // AddMacro may have replaced the record's GUID; the current macro takes it so a later
    // StoreCurrentMacro writes the same GUID back.
    m_CurMacro.MacroGuid = macros[static_cast<std::size_t>(index)].MacroGuid; // as AddMacro left it
    return saved;
}

bool MacroStore::AddMacro(int group, MacroInfo macro, int position) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    auto& records = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    // The record the caller put at that place, or a copy of the macro there;
    // a copy comes without key bindings and kept members.
    const int at = std::clamp(position, 0, static_cast<int>(records.size()));
    // A record at that place whose GUID matches is kept as it is, with its bindings and members;
    // otherwise the by-value copy is inserted before it.
    if (!ValidIndex(at, records.size()) ||
        records[static_cast<std::size_t>(at)].MacroGuid != macro.MacroGuid) {
        macro.BindKeysInfo.clear();
        macro.UnknownMembers.clear();
        records.insert(records.begin() + at, std::move(macro));
    }
    MacroInfo& record = records[static_cast<std::size_t>(at)];
    // A GUID another macro of any group has is replaced by a new one.
    const auto taken = [&](const DuiLib::CDuiString& candidate) {
        for (const MacroGroup& g : m_MacroGroups)
            for (const MacroInfo& m : g.Macros)
                if (&m != &record && m.MacroGuid == candidate)
                    return true;
        return false;
    };
    while (taken(record.MacroGuid))
        record.MacroGuid = FromNarrow(GenerateGuid());
    return SaveMacroConfig();
}

// Overwrites the whole record with the current macro (name, GUID, steps, bindings) except the
// members kept from the file, then SaveMacroSteps writes it out.
bool MacroStore::StoreCurrentMacro(int group, int macro) {
    if (!ValidIndex(group, m_MacroGroups.size()) ||
        !ValidIndex(macro, m_MacroGroups[static_cast<std::size_t>(group)].Macros.size()))
        return false;
    // The record keeps the members the file had for it.
    MacroInfo& record =
        m_MacroGroups[static_cast<std::size_t>(group)].Macros[static_cast<std::size_t>(macro)];
    std::string kept = std::move(record.UnknownMembers);
    record = m_CurMacro;
    record.UnknownMembers = std::move(kept);
    return SaveMacroSteps(group, macro);
}

bool MacroStore::RenameMacro(int group, int macro, const DuiLib::CDuiString& name) {
    if (!ValidIndex(group, m_MacroGroups.size()) ||
        !ValidIndex(macro, m_MacroGroups[static_cast<std::size_t>(group)].Macros.size()))
        return false;
    // Both the record and the current macro take the name; the record is then replaced by the
    // current macro, so the caller must have selected this macro first.
    m_MacroGroups[static_cast<std::size_t>(group)].Macros[static_cast<std::size_t>(macro)].MacroName = name;
    m_CurMacro.MacroName = name;
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::DeleteMacro(int group, int macro) {
    if (!ValidIndex(group, m_MacroGroups.size()))
        return false;
    auto& macros = m_MacroGroups[static_cast<std::size_t>(group)].Macros;
    if (macros.empty()) {
        MacroPrompt prompt;
        prompt.kind = MacroPromptKind::SystemBox;
        prompt.title = kSystemBoxCaption;
        prompt.text = m_Profile->fixedMacroPromptTexts ? L" DeleteMacro  !" : L"DeleteMacro  !";
        Prompt(prompt);
        return false;
    }
    if (!ValidIndex(macro, macros.size()))
        return false;
    macros.erase(macros.begin() + macro);
    // Marks the group so it still writes an empty MacroInfo array after its last macro is gone,
    // rather than dropping the member (see GroupTree).
    m_MacroGroups[static_cast<std::size_t>(group)].ListsNoMacros = true;
    return SaveMacroConfig();
}

// The current macro takes the mode and count even when the indexes name nothing; StoreCurrentMacro
// then returns false without saving.
bool MacroStore::SetLoopMode(int group, int macro, std::uint8_t mode, std::uint16_t count) {
    m_CurMacro.MacData.rptType = mode;
    m_CurMacro.MacData.macRpt = count;
    return StoreCurrentMacro(group, macro);
}

// Rewrites the low bits of the current rptType. Example with rptType 0x06: CycleUntilRelease gives
// (0x06 & 0xF8) | 2 = 0x02, CycleUntilClick gives 0x01, and any other option clears bits 0, 1 and
// 3 and keeps bit 2, giving 0x04.
bool MacroStore::SetLoopModeByOption(int group, int macro, const DuiLib::CDuiString& option,
                                     std::uint16_t count) {
    const std::uint8_t current = m_CurMacro.MacData.rptType;
    std::uint8_t mode = 0;
    if (option == L"opt_Macro_CycleUntilRelease")
        mode = static_cast<std::uint8_t>((current & 0xF8) | 2);
    else if (option == L"opt_Macro_CycleUntilClick")
        mode = static_cast<std::uint8_t>((current & 0xF8) | 1);
    else
        mode = static_cast<std::uint8_t>(current & 0xF4);
    return SetLoopMode(group, macro, mode, count);
}

// Profiles with fixed prompt texts get a system box with built-in texts; the others get a modal
// box built from the language texts the page set in the store.
void MacroStore::PromptStepLimit(const wchar_t* textKey) const {
    MacroPrompt limit;
    limit.textKey = textKey;
    const bool moves = std::wstring_view(textKey) == L"XYWarnStr";
    if (m_Profile->fixedMacroPromptTexts) {
        limit.kind = MacroPromptKind::SystemBox;
        limit.title = kSystemBoxCaption;
        limit.text = moves ? L"  MAC_XY_MAX -  More than limit!" : L" More than limit!";
    } else {
        limit.kind = MacroPromptKind::ModalBox;
        limit.title = m_strTip;
        limit.confirm = m_strMessageOK;
        limit.cancel = m_strMessageCancel;
        limit.text = moves ? m_strXYWarn : m_strExceed;
    }
    Prompt(limit);
}

namespace {

// Step `at` of the table takes the step: its state, code and delay, and for
// a move the amounts its text gives (a delay step has none).
void PutStep(MacroStepTable& t, int at, const MacroStepInput& step) {
    t.macSta[at] = step.state;
    t.macVal[at] = static_cast<std::uint8_t>(step.code);
    t.macDly[at] = step.delay;
    // A move step's x and y come from its text; a delay step's pair is zeroed; any other code
    // leaves extVal[at] as it was.
    if (step.code == kStepMove) {
        std::uint16_t x = 0, y = 0;
        ParseMoveText(TextView(step.text), x, y);
        t.extVal[at] = {x, y};
    } else if (step.code == kStepDelay) {
        t.extVal[at] = {0, 0};
    }
}

} // namespace

// Inserts into the current macro and stores it at (group, macro); while m_DatMarker is set by the
// last legacy file nothing happens and no box is shown.
bool MacroStore::InsertStep(int group, int macro, int position, const MacroStepInput& step) {
    if (m_DatMarker != 0)
        return false;
    MacroStepTable& t = m_CurMacro.MacData;
    const int n = t.num;
    if (n >= kMacroMaxSteps) {
        PromptStepLimit(L"Exceed");
        return false;
    }
    // The moves the macro has, not what its counter says: a counter from an
    // older file may count moves that are gone.
    if (CountsAsMove(static_cast<std::uint8_t>(step.code), *m_Profile) &&
        CountMoveSteps(t, *m_Profile) + 1 > kMacroMaxMoveSteps) {
        PromptStepLimit(L"XYWarnStr");
        return false;
    }

    // Positions past the end append: with 3 steps, position 9 inserts at 3.
    const int at = std::clamp(position, 0, n);
    // Shifting from the top down moves each step before the one below overwrites it. Example: 3
    // steps, at = 1: step 2 goes to 3, step 1 to 2, and the new step lands at 1.
    for (int i = n; i > at; --i) {
        t.macSta[i] = t.macSta[i - 1];
        t.macVal[i] = t.macVal[i - 1];
        t.extVal[i] = t.extVal[i - 1];
        t.macDly[i] = t.macDly[i - 1];
    }
    PutStep(t, at, step);
    t.num = static_cast<std::uint16_t>(n + 1);
    // Counters are rebuilt from the steps rather than adjusted, so they match the table whatever
    // it held before.
    RecountSteps(t, *m_Profile);
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::ReplaceStep(int group, int macro, int position, const MacroStepInput& step) {
    MacroStepTable& t = m_CurMacro.MacData;
    // Only a step in use can be replaced; a num above kMacroMaxSteps counts as kMacroMaxSteps.
    if (position < 0 || position >= std::min<int>(t.num, kMacroMaxSteps))
        return false;
    const auto code = static_cast<std::uint8_t>(step.code);
    // The move limit is checked only when a non-move becomes a move; move for move keeps the
    // count, and a move replaced by a non-move lowers it.
    if (CountsAsMove(code, *m_Profile) && !CountsAsMove(t.macVal[position], *m_Profile) &&
        CountMoveSteps(t, *m_Profile) + 1 > kMacroMaxMoveSteps) {
        PromptStepLimit(L"XYWarnStr");
        return false;
    }
    PutStep(t, position, step);
    RecountSteps(t, *m_Profile);
    return StoreCurrentMacro(group, macro);
}

bool MacroStore::RemoveStep(int group, int macro, int position) {
    MacroStepTable& t = m_CurMacro.MacData;
    const int n = std::min<int>(t.num, kMacroMaxSteps);
    // An out-of-range position or an empty macro removes nothing, yet the counters are still
    // rebuilt and the macro stored and saved.
    if (n > 0 && position >= 0 && position < n) {
        const int oldLast = n - 1;
        t.num = static_cast<std::uint16_t>(n - 1);
        // Records are dropped before the shift, while the later steps still sit at the old
        // positions DropRecord scans.
        switch (t.macVal[position]) {
        case kStepLed:
            DropRecord(t, position, oldLast, kStepLed, t.numLed, t.ledRecords);
            break;
        case kStepExtRecord:
            DropRecord(t, position, oldLast, kStepExtRecord, t.numExt, t.extRecords);
            break;
        default:
            break;
        }
        // Example: 4 steps, removing 1: steps 2 and 3 move to 1 and 2, and slot 3 is zeroed so
        // unused steps stay zeros.
        for (int i = position; i < oldLast; ++i) {
            t.macSta[i] = t.macSta[i + 1];
            t.macVal[i] = t.macVal[i + 1];
            t.extVal[i] = t.extVal[i + 1];
            t.macDly[i] = t.macDly[i + 1];
        }
        t.macSta[oldLast] = 0;
        t.macVal[oldLast] = 0;
        t.extVal[oldLast] = {0, 0};
        t.macDly[oldLast] = 0;
    }
    // The counters follow the steps that are left.
    RecountSteps(t, *m_Profile);
    return StoreCurrentMacro(group, macro);
}

// Starts from the members kept for the group, so known members of the same name overwrite them;
// bEncrypt is written only where the profile has protected groups.
nlohmann::json MacroStore::GroupObject(const MacroGroup& group) const {
    nlohmann::json object = KeptMembers(group.UnknownMembers);
    object["GrpName"] = TextToJsonUnits(group.GrpName);
    object["GrpGuid"] = ToNarrow(group.GrpGuid);
    if (m_Profile->protectedMacroGroups)
        object["bEncrypt"] = group.bEncrypt;
    return object;
}

nlohmann::json MacroStore::GroupTree(const MacroGroup& group) const {
    nlohmann::json object = GroupObject(group);
    // A group with no macros writes no MacroInfo member unless ListsNoMacros is set; then it
    // writes an empty array.
    if (group.Macros.empty() && !group.ListsNoMacros)
        return object;
    nlohmann::json macros = nlohmann::json::array();
    for (const MacroInfo& macro : group.Macros)
        macros.push_back(MacroObject(macro, true));
    object["MacroInfo"] = std::move(macros);
    return object;
}

namespace {

// One entry per device, each with its list of Config and KeyName pairs; the device name goes
// through TextToJsonUnits, the other texts as narrow text.
nlohmann::json BindingsJson(const MacroBindingMap& bindings) {
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& [device, pairs] : bindings) {
        nlohmann::json data = nlohmann::json::array();
        for (const auto& [config, keyName] : pairs)
            data.push_back({{"Config", ToNarrow(config)}, {"KeyName", ToNarrow(keyName)}});
        devices.push_back({{"BindDeviceName", TextToJsonUnits(device)}, {"BindKeysData", std::move(data)}});
    }
    return devices;
}

// Writes the number at `at` (room for its digits and sign) and returns
// its end. Most step values are single digits (unused steps are zeros).
template <typename T> char* PutNumber(char* at, T value) {
    if (static_cast<std::uint64_t>(value) < 10) { // negative values wrap to large ones
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    // digits10 + 2 covers the widest value and its sign: for int32, digits10 is 9 and -2147483648
    // takes 11 characters.
    return std::to_chars(at, at + std::numeric_limits<T>::digits10 + 2, value).ptr;
}

void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, PutNumber(digits, value));
}

// The room the numbers of an array of `count` values take at most.
template <typename Value> constexpr std::size_t NumbersRoom(std::size_t count) {
    // Example for uint8_t (digits10 2): 5 characters per value, so three values get 17, more than
    // the 13 of [255,255,255].
    return 2 + count * (std::numeric_limits<Value>::digits10 + 3); // brackets; digits, sign, comma
}

template <typename Array> char* PutNumbers(char* at, const Array& values) {
    *at++ = '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            *at++ = ',';
        at = PutNumber(at, values[i]);
    }
    *at++ = ']';
    return at;
}

// The numbers as a JSON array, written straight into the text: a macro's
// text holds some 1,400 numbers, and a first save makes thousands of them.
template <typename Array> void AppendNumbers(std::string& out, const Array& values) {
    using Value = std::decay_t<decltype(values[0])>;
    const std::size_t start = out.size();
    // Grows to the worst case first so the unchecked writes stay inside the string, then trims to
    // where they ended.
    out.resize(start + NumbersRoom<Value>(values.size()));
    char* end = PutNumbers(out.data() + start, values);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// The step table's pairs of extra values, as an array of arrays.
void AppendPairs(std::string& out, const decltype(MacroStepTable::extVal)& pairs) {
    using Value = std::decay_t<decltype(pairs[0][0])>;
    const std::size_t start = out.size();
    // Two outer brackets, plus for each pair the room of its inner array and one comma.
    out.resize(start + 2 + pairs.size() * (NumbersRoom<Value>(pairs[0].size()) + 1));
    char* at = out.data() + start;
    *at++ = '[';
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            *at++ = ',';
        at = PutNumbers(at, pairs[i]);
    }
    *at++ = ']';
    out.resize(static_cast<std::size_t>(at - out.data()));
}

} // namespace

std::string MacroStore::MacroText(const MacroInfo& macro) {
    // Members kept from the file mix with the known ones in the library's
    // order: such a macro is written through the library.
    if (!macro.UnknownMembers.empty())
        return MacroObject(macro, true).dump();
    // The members in the library's order (sorted by name), compact, as it
    // writes them.
    const MacroStepTable& t = macro.MacData;
    std::string out;
    out.reserve(4096);
    // Uppercase keys sort before lowercase ones, hence BindKeys before MacroGuid before macData,
    // and YStep before extVal inside macData.
    out += "{\"BindKeys\":";
    AppendNumber(out, macro.BindKeys);
    if (!macro.BindKeysInfo.empty()) {
        out += ",\"BindKeysInfo\":";
        out += BindingsJson(macro.BindKeysInfo).dump();
    }
    out += ",\"MacroGuid\":";
    // The GUID goes through the library so its quotes and escapes match the library's dump.
    out += nlohmann::json(ToNarrow(macro.MacroGuid)).dump();
    out += ",\"MacroName\":";
    AppendNumbers(out, TextToCodeUnits(macro.MacroName));
    out += ",\"macData\":{\"YStep\":";
    AppendNumber(out, t.YStep);
    out += ",\"YStepEn\":";
    AppendNumber(out, t.YStepEn);
    out += ",\"extVal\":";
    AppendPairs(out, t.extVal);
    out += ",\"macDly\":";
    AppendNumbers(out, t.macDly);
    out += ",\"macRpt\":";
    AppendNumber(out, t.macRpt);
    out += ",\"macSta\":";
    AppendNumbers(out, t.macSta);
    out += ",\"macVal\":";
    AppendNumbers(out, t.macVal);
    out += ",\"num\":";
    AppendNumber(out, t.num);
    out += ",\"numCpi\":";
    AppendNumber(out, t.numCpi);
    out += ",\"numLed\":";
    AppendNumber(out, t.numLed);
    out += ",\"numMedia\":";
    AppendNumber(out, t.numMedia);
    out += ",\"numWhl\":";
    AppendNumber(out, t.numWhl);
    out += ",\"numXY\":";
    AppendNumber(out, t.numXY);
    out += ",\"rptType\":";
    AppendNumber(out, t.rptType);
    out += "}}";
    out.shrink_to_fit(); // kept for as long as the macro stays unchanged
    return out;
}

// Kept members go in first and the known ones overwrite them; a kept macData object keeps its
// other members while WriteStepJson fills in the known ones, and a non-object macData is replaced.
nlohmann::json MacroStore::MacroObject(const MacroInfo& macro, bool withBindings) {
    nlohmann::json object = KeptMembers(macro.UnknownMembers);
    object["MacroGuid"] = ToNarrow(macro.MacroGuid);
    object["MacroName"] = TextToJsonUnits(macro.MacroName);
    object["BindKeys"] = macro.BindKeys;
    if (withBindings && !macro.BindKeysInfo.empty())
        object["BindKeysInfo"] = BindingsJson(macro.BindKeysInfo);
    nlohmann::json& data = object["macData"];
    if (!data.is_object())
        data = nlohmann::json::object();
    WriteStepJson(macro.MacData, data);
    return object;
}

// The groups in order, then the unread groups kept from the file after them; an unread text that
// does not parse as an array adds nothing.
nlohmann::json MacroStore::ConfigTreeOf(const std::vector<MacroGroup>& groups) const {
    nlohmann::json tree = KeptMembers(m_ConfigRest.unknownMembers);
    nlohmann::json list = nlohmann::json::array();
    for (const MacroGroup& group : groups)
        list.push_back(GroupTree(group));
    if (!m_ConfigRest.unreadGroups.empty()) {
        const nlohmann::json unread = nlohmann::json::parse(m_ConfigRest.unreadGroups, nullptr, false);
        if (unread.is_array())
            for (const nlohmann::json& entry : unread)
                list.push_back(entry);
    }
    tree["MacroGrpInfo"] = std::move(list);
    return tree;
}

// Builds the file's compact text as a list of shared pieces: glue strings for everything outside
// macros and one piece per macro from m_TextCache, which is handed MacroText to make a text it
// lacks.
MacroConfigPieces MacroStore::ConfigPieces() {
    MacroConfigPieces pieces;
    std::string glue;
    const auto flushGlue = [&] {
        if (!glue.empty())
            pieces.push_back(std::make_shared<const std::string>(std::exchange(glue, std::string())));
    };
    // An object's members in the library's order; the member `slot` (null
    // in the object) is written by `writeSlot`.
    const auto writeObject = [&](const nlohmann::json& object, const char* slot,
                                 const std::function<void()>& writeSlot) {
        // Walking the object in its iteration order keeps each member where the library's dump
        // would put it.
        glue += '{';
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                glue += ',';
            first = false;
            glue += nlohmann::json(it.key()).dump();
            glue += ':';
            if (slot && it.key() == slot)
                writeSlot();
            else
                glue += it.value().dump();
        }
        glue += '}';
    };

    // Every TextOf call of this save lies between BeginRound and EndRound.
    m_TextCache.BeginRound();
    nlohmann::json top = KeptMembers(m_ConfigRest.unknownMembers);
    // A null placeholder reserves MacroGrpInfo's place among the kept members; a kept member of
    // that name is replaced.
    top["MacroGrpInfo"] = nullptr;
    writeObject(top, "MacroGrpInfo", [&] {
        glue += '[';
        bool firstGroup = true;
        for (const MacroGroup& group : m_MacroGroups) {
            if (!firstGroup)
                glue += ',';
            firstGroup = false;
            nlohmann::json object = GroupObject(group);
            const bool listsMacros = !group.Macros.empty() || group.ListsNoMacros;
            if (listsMacros)
                object["MacroInfo"] = nullptr;
            writeObject(object, listsMacros ? "MacroInfo" : nullptr, [&] {
                glue += '[';
                for (std::size_t m = 0; m < group.Macros.size(); ++m) {
                    if (m > 0)
                        glue += ',';
                    // The opening bracket or comma is pushed as glue before the macro's piece,
                    // keeping the pieces in text order.
                    flushGlue();
                    const MacroInfo& macro = group.Macros[m];
                    pieces.push_back(m_TextCache.TextOf(macro, [&] { return MacroText(macro); }));
                }
                glue += ']';
            });
        }
        // Unread groups are copied as their own compact dumps after the read groups, with commas
        // as needed.
        if (!m_ConfigRest.unreadGroups.empty()) {
            const nlohmann::json unread = nlohmann::json::parse(m_ConfigRest.unreadGroups, nullptr, false);
            if (unread.is_array())
                for (const nlohmann::json& entry : unread) {
                    if (!firstGroup)
                        glue += ',';
                    firstGroup = false;
                    glue += entry.dump();
                }
        }
        glue += ']';
    });
    // The closing brackets after the last macro become the last piece.
    flushGlue();
    m_TextCache.EndRound();
    return pieces;
}
