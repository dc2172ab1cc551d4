// The legacy macro record file: an INI file whose [Macros] section holds
// one record per macro as a text of three-character decimal fields, one
// byte each.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

namespace {

constexpr std::size_t kRecordChars = 26648;
constexpr int kFieldCount = 8883;
constexpr int kStepFieldBase = 81;
constexpr int kLedFieldBase = 2281;

// Field i: the decimal value of its three characters (leading blanks and a
// sign allowed; past the end of the text or without digits it is 0), kept
// to one byte.
std::uint8_t Field(std::wstring_view record, int index) {
    const std::size_t start = static_cast<std::size_t>(index) * 3;
    if (start >= record.size())
        return 0;
    const std::wstring_view field = record.substr(start, 3);
    std::size_t i = 0;
    while (i < field.size() && (field[i] == L' ' || field[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-'))
        negative = field[i++] == L'-';
    int value = 0;
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i)
        value = value * 10 + (field[i] - L'0');
    return static_cast<std::uint8_t>(negative ? -value : value);
}

std::uint16_t Word(std::wstring_view record, int lowIndex) {
    return static_cast<std::uint16_t>(Field(record, lowIndex) + 256 * Field(record, lowIndex + 1));
}

} // namespace

bool MacroStore::ParseDatMacros(const DuiLib::CDuiString& path) {
    // The file is read once; its records are looked up in that reading.
    const win::ProfileSnapshot file(std::filesystem::path(ToNarrow(path)));
    const auto macroNum = static_cast<std::int16_t>(file.GetInt(L"Macros", L"macroNum", 0));
    m_DatMarker = file.GetString(L"Init", L"MacMd5", L"") == L"MacMd5" ? 1 : 0;
    m_DatMacros.clear();
    if (!file.exists())
        return false;
    if (!file.readable()) {
        win::OutputDebugStringA("legacy macro file: " + file.error() + "\n");
        return false;
    }

    // The count comes from the file: never read more records than the
    // section holds record keys.
    const auto records = file.GetSectionValues(L"Macros");
    const int present = static_cast<int>(records.size()) - (records.contains(L"macronum") ? 1 : 0);
    const int count = std::min<int>(macroNum, present);

    m_DatMacros.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n) {
        const auto found = records.find(std::to_wstring(n));
        std::wstring_view record =
            found == records.end() ? std::wstring_view() : std::wstring_view(found->second);
        if (record.size() > kRecordChars)
            record = record.substr(0, kRecordChars);

        // Built in place; dropped again below when the record is not taken.
        MacroStepTable& table = m_DatMacros.emplace_back();
        for (int i = 0; i < kMacroHeadBytes; ++i)
            table.reservedHead[i] = Field(record, i);
        table.rptType = Field(record, 60);
        table.macRpt = Word(record, 61);
        table.num = std::min<std::uint16_t>(Word(record, 63), kMacroMaxSteps);
        // Fields 65 and 66 are not used: numXY stays 0.
        table.numWhl = Word(record, 67);
        table.numCpi = Word(record, 69);
        table.numMedia = Word(record, 71);
        table.numLed = Field(record, 73);
        table.numExt = Field(record, 74);
        table.YStepEn = Field(record, 75);
        table.YStep = Field(record, 76);
        for (int i = 0; i < 4; ++i)
            table.reservedTail[i] = Field(record, 77 + i);

        int moves = 0;
        for (int s = 0; s < kMacroMaxSteps; ++s) {
            const int base = kStepFieldBase + 8 * s;
            table.macSta[s] = Field(record, base);
            table.macVal[s] = VkToHidUsage(Field(record, base + 1));
            table.extVal[s][0] = Word(record, base + 2);
            table.extVal[s][1] = Word(record, base + 4);
            table.macDly[s] = Word(record, base + 6);
            if (table.macVal[s] == kStepMove)
                ++moves;
        }
        for (int r = 0; r < kMacroLedRecordCount; ++r)
            for (int b = 0; b < kMacroLedRecordBytes; ++b)
                table.ledRecords[r][b] = Field(record, kLedFieldBase + r * kMacroLedRecordBytes + b);
        static_assert(kLedFieldBase + kMacroLedRecordCount * kMacroLedRecordBytes <= kFieldCount);

        // A record with more than 50 move steps is not taken, unless the
        // profile keeps every record.
        if (moves > kMacroMaxMoveSteps && !m_Profile->keepsEveryLegacyRecord)
            m_DatMacros.pop_back();
    }
    return true;
}
